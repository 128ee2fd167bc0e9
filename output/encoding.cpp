#include "output/encoding.h"

#include <cstdio>
#include <string_view>

#include "output/escape.h"

bool AsUtf8(const std::string& path, std::string* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(path.data());
    bool valid = true;
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t length = Utf8SequenceLength(bytes + i, path.size() - i);
        if (length == 0) {
            text->append("\xEF\xBF\xBD");
            valid = false;
            ++i;
            continue;
        }
        text->append(path, i, length);
        i += length;
    }
    return valid;
}

void AppendHex(std::string* out, const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    for (const unsigned char c : bytes) {
        out->push_back(kHex[c >> 4]);
        out->push_back(kHex[c & 15]);
    }
}

void AppendJsonString(std::string* out, const std::string& text) {
    out->push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out->append(escape);
        } else {
            out->push_back(c);
        }
    }
    out->push_back('"');
}

void AppendJsonText(std::string* out, const char* name, const std::string& text) {
    out->append(",\"").append(name).append("\":");
    if (text.empty()) out->append("null");
    else AppendJsonString(out, text);
}

void AppendJsonNumber(std::string* out, const char* name, std::optional<std::uint32_t> number) {
    out->append(",\"").append(name).append("\":");
    out->append(number ? std::to_string(*number) : "null");
}

void AppendJsonBool(std::string* out, const char* name, std::optional<bool> value) {
    out->append(",\"").append(name).append("\":");
    out->append(value ? (*value ? "true" : "false") : "null");
}

namespace {

// A field of a record (AppendCsvRecord).
void AppendCsvField(std::string* out, const std::string& text) {
    const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
    const std::string field = formula ? "'" + text : text;
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out->append(field);
        return;
    }
    out->push_back('"');
    for (const char c : field) {
        if (c == '"') out->push_back('"');
        out->push_back(c);
    }
    out->push_back('"');
}

}  // namespace

void AppendCsvRecord(std::string* out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) out->push_back(',');
        AppendCsvField(out, fields[i]);
    }
    out->append("\r\n");
}

std::string NumberText(std::optional<std::uint32_t> number) { return number ? std::to_string(*number) : std::string(); }

std::string BoolText(std::optional<bool> value) { return value ? (*value ? "true" : "false") : ""; }

void Pad(std::string* out, std::size_t width, std::size_t used) {
    if (used < width) out->append(width - used, ' ');
}

