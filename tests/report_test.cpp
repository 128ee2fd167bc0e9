#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>

#include "examine/report.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace {

// Groups thousands with a comma, as many user locales do.
struct GroupingPunct : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(Report, LinesAreTheDialogsBytes) {
    std::ostringstream report;
    WriteCannotOpenLine(report, ReportStyle::kDialog);
    WriteOpenedLine(report, "C:\\a b\\\xD5\xD5.jpg", ReportStyle::kDialog);
    WriteCountLine(report, 1234, ReportStyle::kDialog);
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
    WriteCountLine(report, 65535, ReportStyle::kHuman);
    WriteCountLine(report, 0, ReportStyle::kHuman);
    WriteCountLine(report, 4294967295u, ReportStyle::kHuman);
    std::locale::global(previous);
    EXPECT_EQ(report.str(),
              "\xE5\xBF\xAB\xE9\x97\xA8\xE4\xBD\xBF\xE7\x94\xA8\xE6\xAC\xA1\xE6\x95\xB0: 65535\n"
              "\xE5\xBF\xAB\xE9\x97\xA8\xE4\xBD\xBF\xE7\x94\xA8\xE6\xAC\xA1\xE6\x95\xB0: 0\n"
              "\xE5\xBF\xAB\xE9\x97\xA8\xE4\xBD\xBF\xE7\x94\xA8\xE6\xAC\xA1\xE6\x95\xB0: 4294967295\n");
}

// Only the human form says that the count came from the structure: the
// dialog's bytes stay the dialog's.
TEST(Report, StructuredCountIsMarkedForAPersonOnly) {
    std::ostringstream dialog, human;
    WriteCountLine(dialog, 68622, ReportStyle::kDialog, CountMethod::kStructured);
    WriteCountLine(human, 68622, ReportStyle::kHuman, CountMethod::kStructured);
    EXPECT_EQ(dialog.str(), "\xBF\xEC\xC3\xC5\xCA\xB9\xD3\xC3\xB4\xCE\xCA\xFD: 68622\r\n");
    EXPECT_EQ(human.str(), "\xE5\xBF\xAB\xE9\x97\xA8\xE4\xBD\xBF\xE7\x94\xA8\xE6\xAC\xA1\xE6\x95\xB0: 68622 (exif)\n");
}

#ifndef _WIN32
std::string Cp936ToUtf8(const std::string& text) {
    iconv_t converter = iconv_open("UTF-8", "CP936");
    if (converter == reinterpret_cast<iconv_t>(-1)) return "<no converter>";
    std::string in = text, out(text.size() * 4, '\0');
    char* inPointer = in.data();
    char* outPointer = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const std::size_t converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1)) return "<invalid>";
    out.resize(out.size() - outLeft);
    return out;
}

TEST(Report, HumanTextsAreTheDialogTextsInUtf8) {
    std::ostringstream dialog, human;
    for (const ReportStyle style : {ReportStyle::kDialog, ReportStyle::kHuman}) {
        std::ostringstream& report = style == ReportStyle::kDialog ? dialog : human;
        WriteCannotOpenLine(report, style);
        WriteOpenedLine(report, "a.jpg", style);
        WriteCountLine(report, 7, style);
    }
    std::string expected = Cp936ToUtf8(dialog.str());
    for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.erase(at, 1);
    EXPECT_EQ(human.str(), expected);
}
#endif

}  // namespace
