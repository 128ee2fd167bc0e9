#include "examine/examination/report.h"

#include <cstring>

namespace {

// The texts in code page 936.
constexpr char kCannotOpen[] = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE";  // 无法打开文件
constexpr char kOpened[] = "\xD2\xD1\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE: ";             // 已打开文件: 
constexpr char kCount[] = "\xBF\xEC\xC3\xC5\xCA\xB9\xD3\xC3\xB4\xCE\xCA\xFD: ";      // 快门使用次数: 

void Put(std::ostream& report, const char* text) { report.write(text, static_cast<std::streamsize>(std::strlen(text))); }

}  // namespace

void WriteCannotOpenLine(std::ostream& report) {
    Put(report, kCannotOpen);
    Put(report, "\r\n");
}

void WriteOpenedLine(std::ostream& report, const char* path) {
    Put(report, kOpened);
    Put(report, path);
    Put(report, "\r\n");
}

void WriteCountLine(std::ostream& report, std::uint64_t count) {
    // Digits by hand: a stream's locale could otherwise add grouping separators.
    char digits[20];
    int n = 0;
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    Put(report, kCount);
    report.write(digits + sizeof digits - n, n);
    Put(report, "\r\n");
}

void WriteReport(std::ostream& report, const char* path, const Examination& examination) {
    switch (examination.status) {
    case ExamineStatus::kCannotOpen: WriteCannotOpenLine(report); break;
    case ExamineStatus::kEmpty: break;
    case ExamineStatus::kCount:
    case ExamineStatus::kNoCount:
        WriteOpenedLine(report, path);
        // The line says "shutter count": an image count that can be set back is not one.
        if (examination.status == ExamineStatus::kCount && !examination.countResets)
            WriteCountLine(report, examination.count);
        break;
    }
}
