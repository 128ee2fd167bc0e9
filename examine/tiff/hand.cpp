#include "examine/tiff/hand.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string_view TrimmedLeft(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view Trimmed(std::string_view text) {
    text = TrimmedLeft(text.substr(0, text.find('\0')));
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A version as bodies write their firmware's: "Firmware" perhaps, then
// "Version ", "Ver.", "Ver ", "Ver1", "fw ", "v1", "V1" or a digit, then
// letters, digits and . - _ ( ) / and spaces only, with a digit among them.
bool IsFirmwareVersion(std::string_view text) {
    if (StartsWith(text, "Firmware")) text = TrimmedLeft(text.substr(8));
    std::string_view rest;
    if (StartsWith(text, "Version") && text.size() > 7 && (text[7] == ' ' || text[7] == '.')) rest = text.substr(8);
    else if (StartsWith(text, "Ver") && text.size() > 3 && (text[3] == ' ' || text[3] == '.' || IsDigit(text[3])))
        rest = text.substr(3);
    else if (StartsWith(text, "fw") && text.size() > 2 && (text[2] == ' ' || IsDigit(text[2]))) rest = text.substr(2);
    else if (text.size() > 1 && (text[0] == 'v' || text[0] == 'V') && IsDigit(text[1])) rest = text.substr(1);
    else if (!text.empty() && IsDigit(text[0])) rest = text;
    else return false;
    while (!rest.empty() && (rest.front() == '.' || rest.front() == ' ')) rest.remove_prefix(1);
    if (rest.empty() || !IsLetterOrDigit(rest.front())) return false;
    bool digit = false;
    for (const char c : rest) {
        if (!IsLetterOrDigit(c) && c != '.' && c != '-' && c != '_' && c != '(' && c != ')' && c != '/' && c != ' ')
            return false;
        digit = digit || IsDigit(c);
    }
    return digit;
}

}  // namespace

bool NamesBodyFirmware(std::string_view text, std::string_view make, std::string_view model) {
    text = Trimmed(text);
    model = Trimmed(model);
    if (text.empty()) return false;
    if (IsFirmwareVersion(text)) return true;
    const std::string_view makeWord = Trimmed(make).substr(0, Trimmed(make).find(' '));
    std::string_view shortModel;
    if (!makeWord.empty() && StartsWith(model, makeWord) && model.size() > makeWord.size() &&
        model[makeWord.size()] == ' ')
        shortModel = TrimmedLeft(model.substr(makeWord.size()));
    constexpr std::string_view kDigitalCamera = "Digital Camera ";
    if (StartsWith(text, kDigitalCamera)) text = TrimmedLeft(text.substr(kDigitalCamera.size()));
    for (const std::string_view name : {model, shortModel}) {
        if (!name.empty() && StartsWith(text, name) && IsFirmwareVersion(TrimmedLeft(text.substr(name.size()))))
            return true;
    }
    return false;
}

bool DateDigits(std::string_view text, char (&digits)[15]) {
    if (text.size() < 19) return false;
    const char* const date = text.data();
    if ((date[4] != ':' && date[4] != '-') || (date[7] != ':' && date[7] != '-') ||
        (date[10] != ' ' && date[10] != 'T') || date[13] != ':' || date[16] != ':')
        return false;
    constexpr unsigned char kDigitsAt[14] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    bool nonZero = false;
    for (std::size_t i = 0; i < 14; ++i) {
        const char c = date[kDigitsAt[i]];
        if (!IsDigit(c)) return false;
        nonZero = nonZero || c != '0';
        digits[i] = c;
    }
    digits[14] = 0;
    return nonZero;
}

Span XmpCreatorTool(Span packet) {
    const std::optional<std::string_view> chars = packet.Chars();
    if (!chars) return Span();
    const std::string_view text = *chars;
    constexpr std::string_view kName = "xmp:CreatorTool";
    for (std::size_t at = text.find(kName); at != std::string_view::npos; at = text.find(kName, at + 1)) {
        if (at > 0 && text[at - 1] == '/') continue;  // a closing tag
        std::size_t from = at + kName.size();
        while (from < text.size() && IsSpace(text[from])) ++from;
        if (from >= text.size()) break;
        char end = '<';
        if (text[from] == '=') {
            ++from;
            while (from < text.size() && IsSpace(text[from])) ++from;
            if (from >= text.size() || (text[from] != '"' && text[from] != '\'')) continue;
            end = text[from];
        } else if (text[from] != '>') {
            continue;
        }
        ++from;
        const std::size_t to = text.find(end, from);
        if (to == std::string_view::npos) break;
        std::size_t first = from, last = to;
        while (first < last && IsSpace(text[first])) ++first;
        while (last > first && IsSpace(text[last - 1])) --last;
        if (first < last) return packet.Slice(first, last - first);
    }
    return Span();
}
