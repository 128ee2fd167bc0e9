// The encodings every output form shares: UTF-8 checks, JSON strings and
// values, CSV fields and records, padding. Internal to output/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// `path` as UTF-8 text, each byte that is not part of a valid sequence as
// U+FFFD; false when there was such a byte.
bool AsUtf8(const std::string& path, std::string* text);
// The bytes as lower-case hex digits.
void AppendHex(std::string* out, const std::string& bytes);

// A JSON string of UTF-8 text.
void AppendJsonString(std::string* out, const std::string& text);
// ,"name":"text", or null when the text is empty.
void AppendJsonText(std::string* out, const char* name, const std::string& text);
// ,"name":number, or null.
void AppendJsonNumber(std::string* out, const char* name, std::optional<std::uint32_t> number);
// ,"name":true or false, or null.
void AppendJsonBool(std::string* out, const char* name, std::optional<bool> value);

// A record of fields (RFC 4180: CR LF; fields quoted where they hold a comma,
// a quote or a line end). A field a spreadsheet would take for a formula
// (one that begins with =, +, -, @, tab or carriage return) gets an
// apostrophe first, which keeps it text.
void AppendCsvRecord(std::string* out, const std::vector<std::string>& fields);
std::string NumberText(std::optional<std::uint32_t> number);
// "true", "false", or empty for none.
std::string BoolText(std::optional<bool> value);

// Spaces up to `width` columns after `used`.
void Pad(std::string* out, std::size_t width, std::size_t used);
