#!/usr/bin/env bash
# Real keystrokes (xdotool) into Pelquaro.exe on Wine's X server: Alt+Space,
# Up, Enter picks the system menu's last item, the About item; Enter closes the
# About box; after a click into the dialog, Esc then ends the program.
#   system_menu_test.sh PELQUARO.EXE
# Needs PELQUARO_WINE_RUNDIR, a tools/wine-env run directory set up with --x11.
# (Wine's system menu has an "About Wine" item of its own with the same
# mnemonic, so the item is reached with the arrow key.)
set -euo pipefail
program=$1
wine_env=$(cd "$(dirname "$0")/../.." && pwd)/tools/wine-env
eval "$("$wine_env" env "$PELQUARO_WINE_RUNDIR")"

"$wine_env" run "$PELQUARO_WINE_RUNDIR" "$program" </dev/null >/dev/null 2>&1 &
program_pid=$!
trap 'kill $program_pid 2>/dev/null || true' EXIT
fail() { echo "system_menu_test: $*" >&2; exit 1; }

main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Pelquaro$' | head -n1)
[ -n "$main" ] || fail "the dialog did not appear"
xdotool windowfocus --sync "$main"
xdotool key alt+space
sleep 0.3
xdotool key Up Return
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^关于 Pelquaro$' | head -n1)
[ -n "$about" ] || fail "the About box did not open"

xdotool key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^关于 Pelquaro$' >/dev/null || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^关于 Pelquaro$' >/dev/null && fail "Enter did not close the About box"

# The closed box's X input focus reverts to the root window, and on a busy
# machine Wine's request to give it to the dialog can come before that and
# be passed over: the Esc would then go nowhere. A person clicks into the
# dialog; so does this, on an empty spot (below the buttons, right of the
# report box), and waits for the focus.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" $((WIDTH - 20)) $((HEIGHT - 20)) click 1
for _ in $(seq 50); do
  [ "$(xdotool getwindowfocus)" = "$main" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowfocus)" = "$main" ] || fail "a click into the dialog did not give it the focus"

xdotool key Escape
for _ in $(seq 100); do
  kill -0 $program_pid 2>/dev/null || break
  sleep 0.1
done
kill -0 $program_pid 2>/dev/null && fail "Esc did not end the program"
wait $program_pid
trap - EXIT
echo "About box opened from the system menu, closed with Enter; Esc ended the program"
