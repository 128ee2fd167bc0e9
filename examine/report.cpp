#include "examine/report.h"

#include <cstring>

namespace {

struct Text {
    const char* dialog;  // code page 936
    const char* human;   // UTF-8
};

// 无法打开文件
constexpr Text kCannotOpen = {"\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE",
                              "\xE6\x97\xA0\xE6\xB3\x95\xE6\x89\x93\xE5\xBC\x80\xE6\x96\x87\xE4\xBB\xB6"};
// 已打开文件: 
constexpr Text kOpened = {"\xD2\xD1\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE: ",
                          "\xE5\xB7\xB2\xE6\x89\x93\xE5\xBC\x80\xE6\x96\x87\xE4\xBB\xB6: "};
// 快门使用次数: 
constexpr Text kCount = {"\xBF\xEC\xC3\xC5\xCA\xB9\xD3\xC3\xB4\xCE\xCA\xFD: ",
                         "\xE5\xBF\xAB\xE9\x97\xA8\xE4\xBD\xBF\xE7\x94\xA8\xE6\xAC\xA1\xE6\x95\xB0: "};

void Put(std::ostream& report, const char* text) { report.write(text, static_cast<std::streamsize>(std::strlen(text))); }

void Put(std::ostream& report, const Text& text, ReportStyle style) {
    Put(report, style == ReportStyle::kDialog ? text.dialog : text.human);
}

void EndLine(std::ostream& report, ReportStyle style) { Put(report, style == ReportStyle::kDialog ? "\r\n" : "\n"); }

}  // namespace

void WriteCannotOpenLine(std::ostream& report, ReportStyle style) {
    Put(report, kCannotOpen, style);
    EndLine(report, style);
}

void WriteOpenedLine(std::ostream& report, const char* path, ReportStyle style) {
    Put(report, kOpened, style);
    Put(report, path);
    EndLine(report, style);
}

void WriteCountLine(std::ostream& report, std::uint64_t count, ReportStyle style, CountMethod method) {
    // Digits by hand: a stream's locale could otherwise add grouping separators.
    char digits[20];
    int n = 0;
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    Put(report, kCount, style);
    report.write(digits + sizeof digits - n, n);
    if (style == ReportStyle::kHuman && method == CountMethod::kStructured) Put(report, " (exif)");
    EndLine(report, style);
}
