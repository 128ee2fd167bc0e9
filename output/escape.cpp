#include "output/escape.h"

#include <algorithm>
#include <cstdio>

#include "base/wtf8.h"
#include "output/unicode_tables.h"

bool CodePointSet::Contains(std::uint32_t codePoint) const {
    const CodePointRange* end = ranges + count;
    const CodePointRange* range =
        std::upper_bound(ranges, end, codePoint, [](std::uint32_t c, const CodePointRange& r) { return c < r.first; });
    return range != ranges && codePoint <= range[-1].last;
}

namespace {

// Printable ASCII but the backslash: one column each, in none of the tables,
// never escaped.
bool IsPlainAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F && byte != '\\'; }

}  // namespace

std::size_t Utf8SequenceLength(const unsigned char* text, std::size_t available, std::uint32_t* codePoint) {
    std::uint32_t decoded = 0;
    const std::size_t length = Wtf8SequenceLength(text, available, &decoded);
    if (length == 0 || IsSurrogate(decoded)) return 0;  // a surrogate alone is WTF-8, not UTF-8
    if (codePoint) *codePoint = decoded;
    return length;
}

std::string EscapedForDisplay(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Most names are printable ASCII, shown as they are.
        std::size_t plain = i;
        while (plain < text.size() && IsPlainAscii(bytes[plain])) ++plain;
        if (plain != i) {
            out.append(text, i, plain - i);
            i = plain;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t decoded = Utf8SequenceLength(bytes + i, text.size() - i, &codePoint);
        const std::size_t length = decoded == 0 ? 1 : decoded;  // a byte that is not UTF-8 stands alone
        if (decoded == 0 || kShownEscaped.Contains(codePoint)) {
            if (codePoint == '\n') {
                out += "\\n";
            } else if (codePoint == '\r') {
                out += "\\r";
            } else if (codePoint == '\t') {
                out += "\\t";
            } else {
                // Every byte of the character, so that the name's bytes can
                // be read back from what is shown.
                for (std::size_t k = 0; k < length; ++k) {
                    out += "\\x";
                    out.push_back(kHex[bytes[i + k] >> 4]);
                    out.push_back(kHex[bytes[i + k] & 15]);
                }
            }
        } else if (codePoint == '\\') {
            out += "\\\\";
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

std::string EscapedWindowsPath(const std::string& path) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(path.data());
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = Wtf8SequenceLength(bytes + i, path.size() - i, &codePoint);
        char shown[16];
        if (length == 0) {
            std::snprintf(shown, sizeof shown, "<x%02X>", static_cast<unsigned>(bytes[i]));
            out += shown;
            ++i;
            continue;
        }
        if (codePoint == '<' || IsSurrogate(codePoint) || kShownEscaped.Contains(codePoint)) {
            std::snprintf(shown, sizeof shown, "<U+%04X>", static_cast<unsigned>(codePoint));
            out += shown;
        } else {
            out.append(path, i, length);
        }
        i += length;
    }
    return out;
}

std::size_t DisplayWidth(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (IsPlainAscii(bytes[i])) {
            ++width;
            ++i;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8SequenceLength(bytes + i, text.size() - i, &codePoint);
        if (length == 0) {
            ++width;
            ++i;
            continue;
        }
        width += kZeroWidth.Contains(codePoint) ? 0 : kWide.Contains(codePoint) ? 2 : 1;
        i += length;
    }
    return width;
}
