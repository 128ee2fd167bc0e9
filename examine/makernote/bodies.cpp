// What the readers know of bodies beyond their notes' layouts: the makers
// none of whose bodies writes a count that public documentation decodes,
// and the bodies that tell their count over USB instead. docs/bodies.md
// gives the same facts for a person, with their sources.
#include "examine/makernote/bodies.h"

#include <string>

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

// A text in lower case: the Make is looked at for every photo without a
// count, and compared with each word of a list. In a room of its own where
// it fits, as a Make does (CameraFacts holds 63 bytes of it).
class LowerCase {
public:
    explicit LowerCase(std::string_view text) {
        char* lowered = room_;
        if (text.size() > sizeof room_) {
            longer_.resize(text.size());
            lowered = longer_.data();
        }
        for (std::size_t i = 0; i < text.size(); ++i) lowered[i] = Lower(text[i]);
        text_ = std::string_view(lowered, text.size());
    }
    LowerCase(const LowerCase&) = delete;
    LowerCase& operator=(const LowerCase&) = delete;

    // Whether the text holds `word`, compared without regard to case.
    bool Contains(std::string_view word) const {
        if (word.empty()) return true;
        const char first = Lower(word[0]);
        for (std::size_t at = text_.find(first); at != std::string_view::npos && word.size() <= text_.size() - at;
             at = text_.find(first, at + 1)) {
            std::size_t i = 1;
            while (i < word.size() && text_[at + i] == Lower(word[i])) ++i;
            if (i == word.size()) return true;
        }
        return false;
    }

private:
    char room_[64];
    std::string longer_;
    std::string_view text_;
};

// The Canon EOS bodies (IFD0's Model) that tell their count over USB:
// libgphoto2's own camera dumps (camlibs/ptp2/cameras/*.txt in its public
// repository, gphoto/libgphoto2) show each body's configuration, where
// /main/status/shuttercounter holds the counter, the EOS property 0xD1AC,
// or its event decode shows that property, with a value. The dumps, by
// file: canon-eos-1100d-rebelt3, canon-eos-1dx, canon-eos-700d,
// canon-eos100d, canon-eos1200d, canon-eos2000d, canon-eos500d (the REBEL
// T1i), canon-eos550d (the REBEL T2i), canon-eos5dmark3, canon-eos60d,
// canon-eos6d, canon-eos70d, canon-eos7d-mark2, canon-eos7d; by the event
// decode canon-eos-rebel-t6, canon-eos1300d, canon-eos1500d,
// canon-eos600d, canon-eos-1000d. Where a dump names a body by one of its
// regional names, the other name it gives is listed too. (canon-eos650d
// shows the property holding 0, which is no count: not listed.)
constexpr std::string_view kUsbCounterBodies[] = {
    "Canon EOS REBEL T3",   "Canon EOS 1100D",       "Canon EOS-1D X",      "Canon EOS 700D",  "Canon EOS 100D",
    "Canon EOS 1200D",      "Canon EOS 2000D",       "Canon EOS REBEL T1i", "Canon EOS 500D",  "Canon EOS REBEL T2i",
    "Canon EOS 550D",       "Canon EOS 5D Mark III", "Canon EOS 60D",       "Canon EOS 6D",    "Canon EOS 70D",
    "Canon EOS 7D Mark II", "Canon EOS 7D",          "Canon EOS Rebel T6",  "Canon EOS 1300D", "Canon EOS 1500D",
    "Canon EOS 600D",       "Canon EOS 1000D",
};

// libgphoto2 (2.5.30, camlibs/ptp2/config.c) offers its shutter counter for
// two properties only, Canon EOS bodies' 0xD1AC and Fujifilm's 0xD310: no
// other maker's body tells its count through it.
bool UsbCounterMaker(std::string_view make) {
    const LowerCase lowered(make);
    return lowered.Contains("Canon") || lowered.Contains("FUJIFILM");
}

}  // namespace

bool MakerRecordsNone(std::string_view make) {
    const LowerCase lowered(make);
    for (const std::string_view word : kMakersRecordingNone)
        if (lowered.Contains(word)) return true;
    return false;
}

std::optional<bool> UsbCounterOf(std::string_view make, std::string_view model) {
    if (make.empty()) return std::nullopt;
    if (!UsbCounterMaker(make)) return false;
    if (make.substr(0, 5) == "Canon")
        for (const std::string_view body : kUsbCounterBodies)
            if (model == body) return true;
    // A body of these makers whose dump shows no counter may answer with a
    // newer library: not known.
    return std::nullopt;
}
