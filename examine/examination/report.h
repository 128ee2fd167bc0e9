// The report lines the dialog shows, and `--raw` writes: code page 936
// texts, CR LF.
#pragma once

#include <cstdint>
#include <ostream>

#include "examine/examination/examination.h"

// "无法打开文件"
void WriteCannotOpenLine(std::ostream& report);
// "已打开文件: " followed by the path bytes exactly as given.
void WriteOpenedLine(std::ostream& report, const char* path);
// "快门使用次数: " followed by the count in ASCII decimal, whatever the
// stream's locale.
void WriteCountLine(std::ostream& report, std::uint64_t count);

// The lines of one examination of `path`: the cannot-open line; or the
// opened-file line and, with a count of releases, the count line; or none
// for a file that opened with nothing to read.
void WriteReport(std::ostream& report, const char* path, const Examination& examination);
