// What the readers know of bodies beyond their notes' layouts: the makers
// none of whose bodies writes a count that public documentation decodes,
// and the bodies that tell their count over USB instead. docs/bodies.md
// gives the same facts for a person, with their sources.
#include "examine/makernote/makernote.h"

namespace {

// Words of IFD0's Make, compared without regard to case: Olympus and OM
// System (OM Digital Solutions), Panasonic, Leica, Kodak, Casio, Sigma,
// Samsung, and the phone makers Apple and Google. No public documentation
// this program draws on decodes a shutter count in any of their bodies'
// files (docs/bodies.md).
constexpr std::string_view kMakersRecordingNone[] = {
    "OLYMPUS", "OM Digital", "Panasonic", "Leica", "Kodak", "Casio", "Sigma", "Samsung", "Apple", "Google",
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ContainsWord(std::string_view text, std::string_view word) {
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < word.size() && Lower(text[at + i]) == Lower(word[i])) ++i;
        if (i == word.size()) return true;
    }
    return false;
}

// Canon bodies (IFD0's Model) and whether they tell their count over USB:
// libgphoto2's own camera dumps (camlibs/ptp2/cameras/*.txt in its public
// repository, gphoto/libgphoto2) show each body's configuration, where
// /main/status/shuttercounter holds the counter (the EOS property 0xD1AC)
// when the body answers it. true: a dump shows the counter with a value;
// false: a dump lists the body's status without one.
struct UsbCounterBody {
    const char* model;
    bool answers;
};

constexpr UsbCounterBody kUsbCounterBodies[] = {
    {"Canon EOS 7D", true},
    {"Canon EOS 5D Mark III", true},
};

}  // namespace

bool MakerRecordsNone(std::string_view make) {
    for (const std::string_view word : kMakersRecordingNone)
        if (ContainsWord(make, word)) return true;
    return false;
}

std::optional<bool> UsbCounterOf(std::string_view make, std::string_view model) {
    if (make.substr(0, 5) != "Canon") return std::nullopt;
    for (const UsbCounterBody& body : kUsbCounterBodies)
        if (model == body.model) return body.answers;
    return std::nullopt;
}
