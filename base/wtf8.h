// WTF-8: UTF-8 widened to carry UTF-16's unpaired surrogates, each as the
// three bytes UTF-8's pattern would give it (ED A0..BF 80..BF). It holds
// any UTF-16 text exactly, so a Windows name of any kind survives the trip
// through the program's byte strings, and it is plain UTF-8 wherever the
// UTF-16 is valid. Pure, on every platform; `Unit` is wchar_t on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The length of the WTF-8 sequence at `text` (`available` bytes may be
// read): a UTF-8 character, or a surrogate alone; 0 when there is none.
// What it encodes goes to `codePoint` when one is given.
inline std::size_t Wtf8SequenceLength(const unsigned char* text, std::size_t available,
                                      std::uint32_t* codePoint = nullptr) {
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        if (codePoint) *codePoint = lead;
        return 1;
    }
    std::size_t length;
    std::uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (available < length) return 0;
    std::uint32_t decoded = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) return 0;
        decoded = (decoded << 6) | (text[i] & 0x3F);
    }
    if (decoded < minimum || decoded > 0x10FFFF) return 0;
    if (codePoint) *codePoint = decoded;
    return length;
}

inline bool IsSurrogate(std::uint32_t codePoint) { return codePoint >= 0xD800 && codePoint <= 0xDFFF; }

// `count` UTF-16 code units as WTF-8: pairs as one character, every
// surrogate without its partner as itself.
template <typename Unit>
std::string Wtf8FromUtf16(const Unit* units, std::size_t count) {
    std::string bytes;
    bytes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = static_cast<std::uint16_t>(units[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
            const std::uint32_t next = static_cast<std::uint16_t>(units[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | c >> 6));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            bytes.push_back(static_cast<char>(0xE0 | c >> 12));
            bytes.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | c >> 18));
            bytes.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return bytes;
}

// `bytes` as UTF-16 code units in `units`. False when they are not WTF-8
// as Wtf8FromUtf16 writes it (a byte outside any sequence, or a lead
// surrogate followed by a trail one, which is a pair's 4-byte form spelled
// otherwise); each such byte is then U+FFFD in `units`.
template <typename Unit>
bool Utf16FromWtf8(const std::string& bytes, std::basic_string<Unit>* units) {
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
    units->clear();
    units->reserve(bytes.size());
    bool valid = true;
    bool afterLeadSurrogate = false;
    for (std::size_t i = 0; i < bytes.size();) {
        std::uint32_t c = 0;
        const std::size_t length = Wtf8SequenceLength(text + i, bytes.size() - i, &c);
        const bool trail = length != 0 && c >= 0xDC00 && c <= 0xDFFF;
        if (length == 0 || (trail && afterLeadSurrogate)) {
            units->push_back(static_cast<Unit>(0xFFFD));
            valid = false;
            afterLeadSurrogate = false;
            ++i;
            continue;
        }
        afterLeadSurrogate = c >= 0xD800 && c <= 0xDBFF;
        if (c < 0x10000) {
            units->push_back(static_cast<Unit>(c));
        } else {
            units->push_back(static_cast<Unit>(0xD800 + ((c - 0x10000) >> 10)));
            units->push_back(static_cast<Unit>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        i += length;
    }
    return valid;
}
