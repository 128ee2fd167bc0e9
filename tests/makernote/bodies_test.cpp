// What is known of bodies beyond their notes (bodies.cpp): the makers that
// record no count, found by a word of the Make in any case and anywhere in
// it, and the bodies that tell their count over USB.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "examine/makernote/bodies.h"

TEST(Bodies, MakersThatRecordNone) {
    const struct {
        std::string make;
        bool recordsNone;
    } cases[] = {
        {"OLYMPUS IMAGING CORP.", true},
        {"OM Digital Solutions", true},
        {"om digital solutions", true},
        {"Panasonic", true},
        {"PANASONIC", true},
        {"LEICA CAMERA AG", true},
        {"EASTMAN KODAK COMPANY", true},
        {"Apple", true},
        {"Google", true},
        {"SAMSUNG TECHWIN", true},
        {"The SIGMA", true},                     // a word after others
        {std::string(80, ' ') + "Casio", true},  // past the first 64 bytes
        {std::string(80, 'x') + "casi", false},  // the word cut by the end
        {"Canon", false},
        {"MAKER CORPORATION", false},
        {"", false},
        {"Pan", false},
        {"OM", false},
        {"O", false},
        {"PanasonicX", true},  // a word, not a whole name
        {std::string("OLYMP\0US", 8), false},
        {"gooGLE", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MakerRecordsNone(c.make), c.recordsNone) << c.make;
}

TEST(Bodies, CountersOverUsb) {
    const struct {
        const char* make;
        const char* model;
        std::optional<bool> usb;
    } cases[] = {
        {"Canon", "Canon EOS 5D Mark III", true},
        {"Canon", "Canon EOS R5", std::nullopt},
        {"FUJIFILM", "X-T3", std::nullopt},
        {"fujifilm", "X-T3", std::nullopt},
        {"  canon", "Canon EOS 5D Mark III", std::nullopt},  // a Canon, but not as listed bodies' Make begins
        {"SONY", "ILCE-1", false},
        {"", "Canon EOS 5D Mark III", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(UsbCounterOf(c.make, c.model), c.usb) << c.make << " / " << c.model;
}
