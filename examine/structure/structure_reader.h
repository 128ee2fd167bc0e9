// The reading loop of the structured reading, for whoever brings a file's
// bytes in: the command line (pread, and a mapping for what lies far), the
// page (Blob reads). It holds the file's first bytes, runs a pass over them
// and says which bytes the next pass needs, until a pass answers or a bound
// is reached. The bounds are here and nowhere else.
//
//     StructureReader reader(fileSize, canMapWholeFile);
//     for (;;) {
//         switch (reader.Next()) {
//         case StructureReader::Ask::kBytes:       // file bytes [reader.offset(), + reader.length())
//             read them into reader.Space(); reader.Gave(complete); break;
//         case StructureReader::Ask::kWholeFile:   // a view of the whole file
//             reader.ReadWhole(view) or reader.NoWholeFile(); break;
//         case StructureReader::Ask::kNothing:     // reader.result()
//         }
//     }
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "examine/structure/structure.h"

class StructureReader {
public:
    // Passes after which a reading that still needs more is given up or, where
    // the file can be mapped, read from a view of the whole file.
    static constexpr int kMaxPasses = 8;
    // The most bytes of one file held at once when it cannot be mapped.
    static constexpr std::uint64_t kMaxHeld = 64 * 1024 * 1024;
    // Where the file can be mapped, bytes needed this far past those held
    // are reached through a view: a raw file may keep its maker note far on,
    // and reading all the bytes up to it costs more than mapping the file
    // and touching its pages there.
    static constexpr std::uint64_t kFarAway = 256 * 1024;

    // `reads`: how the first bytes are brought in (structure.h).
    StructureReader(std::uint64_t fileSize, bool canMapWholeFile, StructureReads reads = kFewStructureReads);
    ~StructureReader();
    StructureReader(const StructureReader&) = delete;
    StructureReader& operator=(const StructureReader&) = delete;

    enum class Ask {
        kNothing,    // the reading is over: result()
        kBytes,      // the file's bytes [offset(), offset() + length()), into Space(), then Gave()
        kWholeFile,  // a view of the whole file: ReadWhole() or NoWholeFile()
    };
    Ask Next();

    std::uint64_t offset() const { return loaded_; }
    std::uint64_t length() const { return wanted_ - loaded_; }
    // Where the bytes asked for go; null when there is no memory for them
    // (the reading is then over, with no answer).
    unsigned char* Space();
    // Whether all the bytes asked for were written (fewer: the file shrank
    // or could not be read, and the reading is over, with no answer).
    void Gave(bool complete);
    // The most bytes the reader holds while it takes the bytes asked for:
    // those it holds, and while Space() makes room for more, that room too.
    // Whoever reads many files at once can keep their sum in bounds.
    std::uint64_t peakHeld() const { return heldSize_ != wanted_ ? heldSize_ + wanted_ : heldSize_; }

    // The reading over a view of all `size` bytes of the file. A mapped
    // file's bytes can fault when read: the caller guards this call
    // (fault_guard.h), which allocates nothing and may be left by a jump.
    void ReadWhole(const unsigned char* data, std::size_t size);
    // No view can be had: the rest of the file is asked for as bytes.
    void NoWholeFile();

    // After kNothing: the reading, or nothing when the bytes it needed could
    // not be had (a structure given up at a bound keeps its container and
    // holds no count, as a damaged one: kDamaged).
    const std::optional<StructuredReading>& result() const { return result_; }
    // Whether the reading ended at a bound (passes, bytes held) rather than
    // with an answer: its result then holds no count.
    bool givenUp() const { return givenUp_; }
    // The bytes brought in, or viewed (a view counts as all of its length).
    std::uint64_t bytesBroughtIn() const { return bytesBroughtIn_; }

private:
    void Finish(std::optional<StructuredReading> result);

    void ReleaseRoom();

    std::uint64_t fileSize_;
    bool canMapWholeFile_;
    StructureReads reads_;
    // Room for heldSize_ bytes, not cleared first and perhaps left over from
    // another file's reading on this thread: only the bytes [0, loaded_) are
    // read, and those were all written for this file.
    std::unique_ptr<unsigned char[]> held_;
    std::size_t heldSize_ = 0;
    std::uint64_t loaded_ = 0;  // the file's bytes [0, loaded_) are in held_
    std::uint64_t wanted_ = 0;  // the bytes [0, wanted_) the next pass needs
    bool spaceGiven_ = false;   // Space() has given room for the bytes up to wanted_
    int passes_ = 0;
    bool allOfIt_ = false;  // no view could be had: the whole file is brought in
    bool done_ = false;
    bool knownContainer_ = false;
    bool givenUp_ = false;
    std::optional<StructuredReading> result_;
    std::uint64_t bytesBroughtIn_ = 0;
};
