// Bytes the tests plant in files and expect in reports. The report texts are
// spelled out here rather than taken from the program, so that a changed text
// fails the tests.
#pragma once

#include <sstream>
#include <string>

#include "examine/examination/examination.h"
#include "examine/examination/report.h"
#include "examine/examine.h"

// The dialog's form: code page 936, CR LF.
inline const std::string kCannotOpenLine = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\r\n";  // 无法打开文件
inline const std::string kOpenedLabel = "\xD2\xD1\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE: ";             // 已打开文件:
inline const std::string kCountLabel = "\xBF\xEC\xC3\xC5\xCA\xB9\xD3\xC3\xB4\xCE\xCA\xFD: ";      // 快门使用次数:

inline std::string OpenedLine(const std::string& path) { return kOpenedLabel + path + "\r\n"; }
inline std::string CountLine(unsigned count) { return kCountLabel + std::to_string(count) + "\r\n"; }

// The command line's form for a person: UTF-8, LF.
inline const std::string kCannotOpenHumanLine =
    "\xE6\x97\xA0\xE6\xB3\x95\xE6\x89\x93\xE5\xBC\x80\xE6\x96\x87\xE4\xBB\xB6\n";
inline const std::string kOpenedHumanLabel = "\xE5\xB7\xB2\xE6\x89\x93\xE5\xBC\x80\xE6\x96\x87\xE4\xBB\xB6: ";
inline const std::string kCountHumanLabel =
    "\xE5\xBF\xAB\xE9\x97\xA8\xE4\xBD\xBF\xE7\x94\xA8\xE6\xAC\xA1\xE6\x95\xB0: ";

// A complete big-endian count entry: tag 0x00A7, LONG, count 1, and `count`
// as the low half of the value.
inline std::string CountEntry(unsigned count) {
    std::string entry("\x00\xA7\x00\x04\x00\x00\x00\x01\x00\x00", 10);
    entry.push_back(static_cast<char>(count >> 8));
    entry.push_back(static_cast<char>(count & 0xFF));
    return entry;
}

// What ExamineFile returns and writes for `path`.
struct Outcome {
    bool result;
    std::string report;
};

inline Outcome ExamineReport(const std::string& path) {
    std::ostringstream report;
    const bool result = ExamineFile(path.c_str(), kCountEntryPattern, kCountEntryPatternLength, report);
    return {result, report.str()};
}

// Examines `path` by `method` as the command line's --raw does (the
// dialog's path limit) and writes the dialog's report lines of it to `report`.
inline Examination ExamineWithReport(std::ostream& report, const char* path, CountMethod method) {
    const Examination examination = Examine(path, {PathPolicy::kDialog, method, Facts::kCountOnly});
    WriteReport(report, path, examination);
    return examination;
}
