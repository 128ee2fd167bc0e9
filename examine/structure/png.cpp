// PNG: after the 8-byte signature, chunks of a 4-byte big-endian length (at
// most 2^31 - 1), a 4-letter type, the data and a CRC-32 of type and data;
// IEND ends them. Two places hold a camera's Exif:
//   - eXIf (PNG's third edition; before or after the image data, libpng
//     writes either): the TIFF itself, sometimes behind "Exif\0\0";
//   - a text chunk named "Raw profile type exif" or "Raw profile type APP1",
//     as ImageMagick and Exiv2 write it from a JPEG's Exif segment: tEXt
//     (keyword, NUL, text), zTXt (keyword, NUL, method 0, zlib stream) or
//     iTXt (keyword, NUL, compression flag and method, language, NUL,
//     translated keyword, NUL, text), whose text is "\n", the profile's
//     name, "\n", its length in bytes as decimal digits after spaces ("%8lu"),
//     "\n", then two hex digits per byte in lines of 72; the bytes may begin
//     with "Exif\0\0".
// Text chunks may lie anywhere between IHDR and IEND, so the walk goes to
// IEND. Each block is offered in file order; a chunk whose CRC does not
// match is damaged and skipped, as PNG decoders skip damaged ancillary
// chunks.
//
// Compressed text is inflated by zlib into buffers on this reading's stack
// (the raw profile's bytes, zlib's own state and window), so a reading owns
// nothing to free (fault_guard.h). The work is bounded: a profile of at most
// kMaxProfileBytes bytes in at most kMaxProfileText bytes of text, at most
// kMaxInflatedPerFile bytes inflated for one file, and the decoded Exif's
// directory entries counted against the file's bound (span.h).
#include "examine/structure/containers.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#define ZLIB_CONST
#include <zlib.h>

namespace {

constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;
// A JPEG's Exif segment holds at most 65533 bytes; twice that leaves room
// for profiles other writers make.
constexpr std::uint32_t kMaxProfileBytes = 128 * 1024;
// Two digits a byte, a line end every 36 bytes: 2.06 characters a byte in
// ImageMagick's layout, four leave room for other spacing.
constexpr std::uint64_t kMaxProfileText = 4 * std::uint64_t{kMaxProfileBytes};
constexpr std::uint64_t kMaxInflatedPerFile = 2 * kMaxProfileText;
// What zlib allocates for inflating one stream: its state (about 7 KiB)
// and a window of up to 32 KiB.
constexpr std::size_t kInflateArenaBytes = 48 * 1024;

constexpr char kExifKeyword[] = "Raw profile type exif";
constexpr char kApp1Keyword[] = "Raw profile type APP1";
constexpr std::size_t kKeywordLength = sizeof kExifKeyword - 1;
static_assert(sizeof kApp1Keyword == sizeof kExifKeyword, "both keywords are read with one length");

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a raw profile, decoded from its text as the pieces of the
// text come in. Any text that is not the layout above, or not all of it,
// leaves no bytes.
class RawProfile {
public:
    // Takes the next piece of the text; false once the text cannot be a
    // raw profile (the rest need not be read).
    bool Take(const unsigned char* text, std::size_t length) {
        if (text_ + length > kMaxProfileText) bad_ = true;
        text_ += length;
        for (std::size_t i = 0; i < length && !bad_; ++i) TakeChar(text[i]);
        return !bad_;
    }
    bool Take(std::string_view text) { return Take(reinterpret_cast<const unsigned char*>(text.data()), text.size()); }

    // After the last piece: the profile's bytes when the text held all of them.
    bool Complete() const { return !bad_ && part_ == Part::kAfter; }
    const unsigned char* bytes() const { return bytes_; }
    std::size_t size() const { return size_; }

private:
    enum class Part { kStart, kName, kLengthSpaces, kLength, kDigits, kAfter };

    void TakeChar(unsigned char c) {
        switch (part_) {
        case Part::kStart:
            if (c == '\n') part_ = Part::kName;
            else bad_ = true;
            return;
        case Part::kName:  // the profile's name, up to a PNG keyword's length
            if (c == '\n') part_ = Part::kLengthSpaces;
            else if (++nameLength_ > 79) bad_ = true;
            return;
        case Part::kLengthSpaces:
            if (c == ' ') return;
            part_ = Part::kLength;
            [[fallthrough]];
        case Part::kLength:
            if (c >= '0' && c <= '9') {
                size_ = size_ * 10 + (c - '0');
                if (size_ > kMaxProfileBytes) bad_ = true;
            } else if (c == '\n' && lengthDigits_ > 0) {
                // A TIFF header's 8 bytes at least; the digits are then
                // decoded up to the length and no further.
                if (size_ < 8) bad_ = true;
                part_ = Part::kDigits;
                return;
            } else {
                bad_ = true;
            }
            ++lengthDigits_;
            return;
        case Part::kDigits: {
            if (IsSpace(c)) return;
            const int value = HexValue(c);
            if (value < 0) {
                bad_ = true;
                return;
            }
            if (highNibble_ < 0) {
                highNibble_ = value;
                return;
            }
            bytes_[decoded_++] = static_cast<unsigned char>(highNibble_ << 4 | value);
            highNibble_ = -1;
            if (decoded_ == size_) part_ = Part::kAfter;
            return;
        }
        case Part::kAfter:  // the digits and the length agree: nothing but spacing after them
            if (!IsSpace(c)) bad_ = true;
            return;
        }
    }

    Part part_ = Part::kStart;
    bool bad_ = false;
    std::uint64_t text_ = 0;  // characters taken
    unsigned nameLength_ = 0;
    unsigned lengthDigits_ = 0;
    std::size_t size_ = 0;     // the length the text gives
    std::size_t decoded_ = 0;  // bytes decoded so far
    int highNibble_ = -1;      // the first digit of a byte, until its second comes
    unsigned char bytes_[kMaxProfileBytes];
};

// zlib's allocations for one stream, from a buffer of the reading's own;
// freeing is a no-op, the buffer goes with the reading.
class InflateArena {
public:
    static voidpf Allocate(voidpf opaque, uInt items, uInt size) {
        auto* arena = static_cast<InflateArena*>(opaque);
        const std::size_t start = (arena->used_ + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                  alignof(std::max_align_t);
        if (start > sizeof arena->bytes_ || (size != 0 && items > (sizeof arena->bytes_ - start) / size)) return Z_NULL;
        arena->used_ = start + std::size_t{items} * size;
        return arena->bytes_ + start;
    }
    static void Free(voidpf, voidpf) {}

private:
    alignas(std::max_align_t) unsigned char bytes_[kInflateArenaBytes];
    std::size_t used_ = 0;
};

// Inflates the zlib stream `compressed` into `profile`, a window at a time,
// while the profile takes it, counting what comes out against `*budget`.
// False when the stream is damaged or cut short, or gives more than the
// budget or the profile allows.
bool InflateInto(std::string_view compressed, std::uint64_t* budget, RawProfile* profile) {
    InflateArena arena;
    z_stream stream{};
    stream.zalloc = InflateArena::Allocate;
    stream.zfree = InflateArena::Free;
    stream.opaque = &arena;
    stream.next_in = reinterpret_cast<const Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());  // a chunk's length fits
    if (inflateInit(&stream) != Z_OK) return false;
    unsigned char window[4096];
    bool ended = false, taken = true;
    while (taken) {
        stream.next_out = window;
        stream.avail_out = sizeof window;
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;  // damaged, cut short, or no memory
        const std::size_t produced = sizeof window - stream.avail_out;
        if (produced > *budget) break;
        *budget -= produced;
        taken = profile->Take(window, produced);
        if (status == Z_STREAM_END) {
            ended = true;
            break;
        }
    }
    inflateEnd(&stream);
    return ended && taken;
}

// Whether the chunk's CRC, after its data, is that of its type and data.
bool CrcHolds(Span file, std::uint64_t chunkAt, std::string_view data) {
    const std::optional<std::string_view> type = file.Slice(chunkAt + 4, 4).Chars();
    const std::optional<std::uint32_t> stored = file.U32(chunkAt + 8 + data.size(), false);
    if (!type || !stored) return false;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type->data()), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    return crc == *stored;
}

// The Exif block of the profile's bytes, its directory entries counted
// against the file's bound.
Block ReadProfileBlock(Span file, const RawProfile& profile) {
    const std::uint64_t before = file.EntriesVisited();
    BytesInHand decoded{profile.bytes(), profile.size(), 0, before};
    const Block block = ReadExifBlock(Span{profile.bytes(), profile.size(), &decoded});
    file.Visit(decoded.entriesVisited - before);
    return block;
}

// The raw profile of Exif in the text chunk of `type` (tEXt, zTXt or
// iTXt), all in hand, after its keyword and the keyword's NUL; false when
// it holds none.
bool ReadRawProfile(const char* type, std::string_view rest, std::uint64_t* budget, RawProfile* profile) {
    if (std::memcmp(type, "tEXt", 4) == 0) return profile->Take(rest) && profile->Complete();
    if (std::memcmp(type, "zTXt", 4) == 0)
        return !rest.empty() && rest[0] == 0 && InflateInto(rest.substr(1), budget, profile) && profile->Complete();
    // iTXt: the flag and the method, then the language tag and the translated keyword, each ending in NUL.
    if (rest.size() < 2) return false;
    const char flag = rest[0], method = rest[1];
    rest.remove_prefix(2);
    for (int field = 0; field < 2; ++field) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) return false;
        rest.remove_prefix(end + 1);
    }
    if (flag == 0) return profile->Take(rest) && profile->Complete();
    return flag == 1 && method == 0 && InflateInto(rest, budget, profile) && profile->Complete();
}

bool IsTextChunk(const char* type) {
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 || std::memcmp(type, "iTXt", 4) == 0;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool HasPngSignature(Span file) { return file.Holds(0, "\x89PNG\r\n\x1A\n", 8); }

void ReadPng(Span file, BlockChoice* choice) {
    std::uint64_t budget = kMaxInflatedPerFile;
    std::uint64_t offset = 8;
    while (file.Has(offset, 8)) {
        const std::uint32_t length = *file.U32(offset, false);
        char type[4];
        for (int i = 0; i < 4; ++i) type[i] = static_cast<char>(*file.U8(offset + 4 + i));
        if (length > kMaxChunkLength || !IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) ||
            !IsLetter(type[3]))
            return;  // lost the chunk chain: damaged
        if (std::memcmp(type, "IEND", 4) == 0) return;
        const Span data = file.Slice(offset + 8, length);
        if (data.Missing()) return;  // past the end: cut short
        if (std::memcmp(type, "eXIf", 4) == 0) {
            const std::optional<std::string_view> bytes = data.Chars();
            if (bytes && CrcHolds(file, offset, *bytes) && choice->Offer(ReadExifBlock(data))) return;
        } else if (IsTextChunk(type) && (data.Holds(0, kExifKeyword, kKeywordLength + 1) ||
                                         data.Holds(0, kApp1Keyword, kKeywordLength + 1))) {
            const std::optional<std::string_view> text = data.Chars();
            if (text && CrcHolds(file, offset, *text)) {
                RawProfile profile;
                if (ReadRawProfile(type, text->substr(kKeywordLength + 1), &budget, &profile) &&
                    choice->Offer(ReadProfileBlock(file, profile)))
                    return;
            }
        }
        offset += 12 + std::uint64_t{length};
    }
}
