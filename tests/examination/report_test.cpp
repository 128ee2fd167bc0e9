#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>

#include "examine/examination/report.h"

namespace {

// Groups thousands with a comma, as many user locales do.
struct GroupingPunct : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(Report, LinesAreTheDialogsBytes) {
    std::ostringstream report;
    WriteCannotOpenLine(report);
    WriteOpenedLine(report, "C:\\a b\\\xD5\xD5.jpg");
    WriteCountLine(report, 1234);
    EXPECT_EQ(report.str(),
              "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\r\n"
              "\xD2\xD1\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\x3A\x20"
              "C:\\a b\\\xD5\xD5.jpg\r\n"
              "\xBF\xEC\xC3\xC5\xCA\xB9\xD3\xC3\xB4\xCE\xCA\xFD\x3A\x20"
              "1234\r\n");
}

TEST(Report, CountDigitsIgnoreTheStreamsLocale) {
    std::ostringstream report;
    report.imbue(std::locale(std::locale::classic(), new GroupingPunct));
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
    WriteCountLine(report, 65535);
    WriteCountLine(report, 0);
    WriteCountLine(report, 4294967295u);
    std::locale::global(previous);
    EXPECT_EQ(report.str(),
              "\xBF\xEC\xC3\xC5\xCA\xB9\xD3\xC3\xB4\xCE\xCA\xFD: 65535\r\n"
              "\xBF\xEC\xC3\xC5\xCA\xB9\xD3\xC3\xB4\xCE\xCA\xFD: 0\r\n"
              "\xBF\xEC\xC3\xC5\xCA\xB9\xD3\xC3\xB4\xCE\xCA\xFD: 4294967295\r\n");
}

}  // namespace
