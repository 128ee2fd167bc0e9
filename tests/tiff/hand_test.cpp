// Whose hand a file shows, from its texts alone: a text for the program that
// wrote the file names the body's own firmware or another program, dates as
// digits that compare as the moments do, and XMP's creator tool.
#include <gtest/gtest.h>

#include <string>

#include "base/span.h"
#include "examine/tiff/hand.h"
#include "tests/support/tiff_bytes.h"

namespace {

using tiff_bytes::Xmp;

TEST(Hand, FirmwareOrProgram) {
    const struct {
        const char* text;
        const char* make;
        const char* model;
        bool firmware;
    } cases[] = {
        // As bodies write their firmware (the samples' texts).
        {"Ver.1.00 ", "MAKER CORPORATION", "MAKER D70", true},
        {"Ver.01.00", "MAKER CORPORATION", "MAKER Z 6", true},
        {"E5700v1.0", "MAKER", "E5700", true},
        {"v981-79", "MAKER", "E950", true},
        {"COOLPIX S570V1.0", "MAKER", "COOLPIX S570", true},
        {"K10D Ver 1.30          ", "PENTAX Corporation", "PENTAX K10D", true},
        {"Optio 750Z Ver 1.01", "PENTAX Corporation", "PENTAX Optio 750Z", true},
        {"GR Firmware Ver 01.10          ", "PENTAX RICOH IMAGING", "GR", true},
        {"Digital Camera X-T3 Ver3.01", "FUJIFILM", "X-T3", true},
        {"Digital Camera FinePix S5Pro   Ver1.06", "FUJIFILM", "FinePix S5Pro", true},
        {"ILCE-7CM2 v2.01", "SONY", "ILCE-7CM2", true},
        {"Version 1.3                    ", "OLYMPUS CORPORATION", "E-1", true},
        {"Version F.0", "OLYMPUS IMAGING CORP.", "STYLUS1", true},
        {"Firmware Version 1.1.1", "Canon", "Canon EOS DIGITAL REBEL", true},
        {"fw 05.15 prm 07.53 ", "SAMSUNG", "GT-I9000", true},
        {"1.00                 ", "CASIO COMPUTER CO.,LTD", "EX-Z3", true},
        {"10.0.2", "Apple", "iPhone 7", true},
        {"MAKER D850 Ver.1.20     ", "MAKER CORPORATION", "MAKER D850", true},
        // Programs.
        {"GIMP 2.4.5", "Canon", "Canon EOS 40D", false},
        {"Adobe Photoshop Lightroom 6.9 (Windows)", "MAKER CORPORATION", "MAKER D700", false},
        {"darktable 0.9.3", "PENTAX", "PENTAX K-x", false},
        {"Shotwell 0.12.3", "PENTAX Corporation", "PENTAX *ist DL", false},
        {"Windows Photo Editor 10.0.10011.16384", "MAKER CORPORATION", "MAKER D60", false},
        {"Maker Transfer 1.1 W", "MAKER", "COOLPIX P6000", false},
        {"OLYMPUS Master 2.04W", "OLYMPUS IMAGING CORP.", "E-420", false},
        {"SIGMA Photo Pro 5.4.1.0000", "SIGMA", "SIGMA DP3 Merrill", false},
        {"Vertex 2.0", "Canon", "Canon EOS 40D", false},
        {"ViewNX 2.1", "MAKER", "MAKER D90", false},
        {"MAKER D850 GIMP 2.10", "MAKER CORPORATION", "MAKER D850", false},
        {"", "Canon", "Canon EOS 40D", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NamesBodyFirmware(c.text, c.make, c.model), c.firmware) << c.text;
}

TEST(Hand, DatesAsDigits) {
    const struct {
        const char* text;
        const char* digits;  // null: not a date
    } cases[] = {
        {"2021:03:04 10:11:12", "20210304101112"},
        {"2021-03-04T10:11:12+01:00", "20210304101112"},
        {"2021:03:04 10:11", nullptr},
        {"2021/03/04 10:11:12", nullptr},
        {"0000:00:00 00:00:00", nullptr},
        {"    :  :     :  :  ", nullptr},
        {"0000:00:00 00:00:01", "00000000000001"},
        {"2021-03-04 10:11:12", "20210304101112"},
        {"2021:03:04T10:11:12", "20210304101112"},
        {"2021-03-04T10-11-12", nullptr},
        {"2021:03:04 10:11:1x", nullptr},
        {"x021:03:04 10:11:12", nullptr},
        {"2021:03:04_10:11:12", nullptr},
        {"2021:03:04 10:11:12 and more", "20210304101112"},
        {"2021:03:04 10:11:1", nullptr},
    };
    for (const auto& c : cases) {
        char digits[15];
        const bool date = DateDigits(c.text, digits);
        EXPECT_EQ(date, c.digits != nullptr) << c.text;
        if (date) {
            EXPECT_STREQ(digits, c.digits) << c.text;
        }
    }
}

TEST(Hand, XmpCreatorTool) {
    const struct {
        const char* name;
        std::string packet;
        const char* tool;
    } cases[] = {
        {"attribute", Xmp("Adobe Photoshop CS2 Windows"), "Adobe Photoshop CS2 Windows"},
        {"attribute in single quotes", "<rdf:Description xmp:CreatorTool = 'GIMP 2.10'/>", "GIMP 2.10"},
        {"element", "<xmp:CreatorTool>\n  Adobe Bridge CS5 \n</xmp:CreatorTool>", "Adobe Bridge CS5"},
        {"closing tag first", "</xmp:CreatorTool><xmp:CreatorTool>darktable</xmp:CreatorTool>", "darktable"},
        {"empty, then named", "<xmp:CreatorTool> </xmp:CreatorTool> xmp:CreatorTool=\"Photos\"", "Photos"},
        {"no creator tool", "<rdf:Description xmp:ModifyDate=\"2021\"/>", ""},
        {"unclosed value", "xmp:CreatorTool=\"GIMP", ""},
        {"name at the end", "xmp:CreatorTool", ""},
    };
    for (const auto& c : cases) {
        const Span packet{reinterpret_cast<const unsigned char*>(c.packet.data()), c.packet.size()};
        const Span tool = XmpCreatorTool(packet);
        EXPECT_EQ(std::string(tool.Chars().value_or("")), c.tool) << c.name;
    }
}

}  // namespace
