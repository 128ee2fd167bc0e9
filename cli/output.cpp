#include "cli/output.h"

#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at `text`, or 0 when it is not one.
std::size_t Utf8SequenceLength(const unsigned char* text, std::size_t available) {
    const unsigned char lead = text[0];
    std::size_t length;
    std::uint32_t minimum;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; minimum = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; minimum = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; minimum = 0x10000; }
    else return 0;
    if (available < length) return 0;
    std::uint32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

const char* StatusName(ExamineStatus status) {
    switch (status) {
    case ExamineStatus::kCount: return "count";
    case ExamineStatus::kNoCount: return "no-count";
    case ExamineStatus::kNotMapped: return "empty";
    case ExamineStatus::kCannotOpen: return "cannot-open";
    }
    return "cannot-open";
}

void AppendJsonPath(std::string* out, const std::string& path) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(path.data());
    bool valid = true;
    out->append("\"path\":\"");
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t length = Utf8SequenceLength(bytes + i, path.size() - i);
        if (length == 0) {
            out->append("\xEF\xBF\xBD");
            valid = false;
            ++i;
            continue;
        }
        const unsigned char c = bytes[i];
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(static_cast<char>(c));
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out->append(escape);
        } else {
            out->append(path, i, length);
        }
        i += length;
    }
    out->push_back('"');
    if (!valid) {
        static const char kHex[] = "0123456789abcdef";
        out->append(",\"path_hex\":\"");
        for (const unsigned char c : path) {
            out->push_back(kHex[c >> 4]);
            out->push_back(kHex[c & 15]);
        }
        out->push_back('"');
    }
}

void AppendJsonLine(std::string* out, const std::string& path, const Examination& examination) {
    out->push_back('{');
    AppendJsonPath(out, path);
    out->append(",\"status\":\"");
    out->append(StatusName(examination.status));
    out->append("\",\"count\":");
    out->append(examination.status == ExamineStatus::kCount ? std::to_string(examination.count) : "null");
    out->append(examination.method == CountMethod::kStructured ? ",\"method\":\"exif\"}\n" : ",\"method\":\"rule\"}\n");
}
