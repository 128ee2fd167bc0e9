// The report lines, in the two forms the programs write them.
#pragma once

#include <cstdint>
#include <ostream>

#include "examine/count_method.h"

enum class ReportStyle {
    kDialog,  // code page 936 texts, CR LF: the bytes the dialog's report box shows
    kHuman,   // the same texts in UTF-8, LF: for a terminal
};

// "无法打开文件"
void WriteCannotOpenLine(std::ostream& report, ReportStyle style);
// "已打开文件: " followed by the path bytes exactly as given.
void WriteOpenedLine(std::ostream& report, const char* path, ReportStyle style);
// "快门使用次数: " followed by the count in ASCII decimal, whatever the stream's
// locale. In the human style a count read from the structure ends in " (exif)";
// the dialog's style is never marked.
void WriteCountLine(std::ostream& report, std::uint64_t count, ReportStyle style,
                    CountMethod method = CountMethod::kRule);
