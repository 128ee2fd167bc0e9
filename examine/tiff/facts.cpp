#include "examine/tiff/facts.h"

#include <cstring>

namespace {

constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int DaysInMonth(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool IsRealDate(int year, int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

std::optional<std::uint32_t> RecordedCount(std::uint32_t value, std::uint32_t allOnes, ShutterCounts* counts) {
    if (value == 0 || value == allOnes) {
        counts->why = value == 0 ? NoCountReason::kRecordedZero : NoCountReason::kRecordedUnset;
        return std::nullopt;
    }
    return value;
}

bool CameraFacts::operator==(const CameraFacts& other) const {
    return std::strcmp(make, other.make) == 0 && std::strcmp(model, other.model) == 0 &&
           std::strcmp(serial, other.serial) == 0 && std::strcmp(taken, other.taken) == 0 &&
           std::strcmp(firmware, other.firmware) == 0;
}

void SetFactText(char* fact, std::size_t capacity, Span text) {
    if (fact[0] != 0) return;
    const std::optional<std::string_view> chars = text.Chars();
    if (!chars) return;
    std::string_view value = chars->substr(0, chars->find('\0'));
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return;
    value = value.substr(0, capacity - 1);
    value.copy(fact, value.size());
    fact[value.size()] = 0;
}

void SetTaken(Span dateText, Span offsetText, CameraFacts* facts) {
    if (facts->taken[0] != 0) return;
    const std::optional<std::string_view> date = dateText.Chars();
    if (!date || date->size() < 19) return;
    const std::string_view d = *date;
    for (std::size_t i = 0; i < 19; ++i) {
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (separator ? d[i] != (i == 10 ? ' ' : ':') : (d[i] < '0' || d[i] > '9')) return;
    }
    const auto number = [d](std::size_t at) { return (d[at] - '0') * 10 + (d[at + 1] - '0'); };
    const int year = number(0) * 100 + number(2), month = number(5), day = number(8);
    if (year == 0 || !IsRealDate(year, month, day) || number(11) > 23 || number(14) > 59 || number(17) > 59)
        return;
    char* out = facts->taken;
    std::memcpy(out, d.data(), 19);
    out[4] = out[7] = '-';
    out[10] = 'T';
    const std::optional<std::string_view> offset = offsetText.Chars();
    if (!offset || offset->size() < 6) return;
    const std::string_view o = *offset;
    if ((o[0] != '+' && o[0] != '-') || o[3] != ':') return;
    for (const std::size_t i : {1, 2, 4, 5})
        if (o[i] < '0' || o[i] > '9') return;
    if ((o[1] - '0') * 10 + (o[2] - '0') <= 14 && (o[4] - '0') * 10 + (o[5] - '0') <= 59) std::memcpy(out + 19, o.data(), 6);
}
