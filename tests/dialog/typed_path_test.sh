#!/usr/bin/env bash
# Real keystrokes (xdotool) into Pelquaro.exe on Wine's X server: every
# character typed appends the report of the path so far.
#   typed_path_test.sh PELQUARO.EXE REPORT_TEXT.EXE WORKDIR
# Needs PELQUARO_WINE_RUNDIR, a tools/wine-env run directory set up with --x11.
set -euo pipefail
program=$1 report_text=$2 workdir=$3
here=$(cd "$(dirname "$0")" && pwd)
eval "$("$here/../../tools/wine-env" env "$PELQUARO_WINE_RUNDIR")"
# The example on a drive of its own (T:, a folder holding nothing else), so
# that no path typed on the way to it names a file: through Z: the prefixes
# run through the whole host (Z:\tmp\t is /tmp/t, a file on some machines).
drive="$workdir/typed-drive"
rm -rf "$drive"
"$here/../../tools/make-example" "$drive/typed example.jpg"
ln -sfn "$drive" "$WINEPREFIX/dosdevices/t:"
path='T:\typed example.jpg'

actual=$("$here/type-into-dialog" "$PELQUARO_WINE_RUNDIR" "$program" "$report_text" "$path" "$workdir/typed.png")

# One cannot-open line per prefix, then the whole path's two lines.
expected=$(for _ in $(seq $((${#path} - 1))); do echo "无法打开文件"; done
           echo "已打开文件: $path"
           echo "快门使用次数: 12345")
if [ "$actual" != "$expected" ]; then
  echo "report box after typing $path:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
[ -s "$workdir/typed.png" ] || { echo "no screenshot" >&2; exit 1; }
echo "typed ${#path} characters, ${#path} reports"
