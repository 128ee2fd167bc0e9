#include "output/escape.h"

#include <algorithm>

#include "output/unicode_tables.h"

bool CodePointSet::Contains(std::uint32_t codePoint) const {
    const CodePointRange* end = ranges + count;
    const CodePointRange* range =
        std::upper_bound(ranges, end, codePoint, [](std::uint32_t c, const CodePointRange& r) { return c < r.first; });
    return range != ranges && codePoint <= range[-1].last;
}

std::size_t Utf8SequenceLength(const unsigned char* text, std::size_t available, std::uint32_t* codePoint) {
    const unsigned char lead = text[0];
    std::size_t length;
    std::uint32_t minimum;
    if (lead < 0x80) {
        if (codePoint) *codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; minimum = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; minimum = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; minimum = 0x10000; }
    else return 0;
    if (available < length) return 0;
    std::uint32_t decoded = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) return 0;
        decoded = (decoded << 6) | (text[i] & 0x3F);
    }
    if (decoded < minimum || decoded > 0x10FFFF || (decoded >= 0xD800 && decoded <= 0xDFFF)) return 0;
    if (codePoint) *codePoint = decoded;
    return length;
}

std::string EscapedForDisplay(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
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

std::size_t DisplayWidth(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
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
