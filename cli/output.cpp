#include "cli/output.h"

#include <cstdio>

#include "cli/escape.h"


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
