// Builders of the bytes the structure tests plant: numbers in either byte
// order, TIFF directories, JPEG segments, ISOBMFF boxes and XMP packets, so
// that each test shows where its field lies.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "examine/structure/structure.h"

namespace tiff_bytes {

inline std::string U16(std::uint32_t v, bool little) {
    const char a = static_cast<char>(v >> 8), b = static_cast<char>(v);
    return little ? std::string{b, a} : std::string{a, b};
}

inline std::string U32(std::uint32_t v, bool little) {
    return little ? U16(v & 0xFFFF, true) + U16(v >> 16, true) : U16(v >> 16, false) + U16(v & 0xFFFF, false);
}

inline std::string Bytes(std::initializer_list<unsigned> bytes) {
    std::string s;
    for (const unsigned b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// A directory entry whose 4 value-or-offset bytes are given as stored.
struct Field {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::string value;
};

// An IFD holding `fields`, then the next IFD's offset (none by default).
inline std::string Ifd(const std::vector<Field>& fields, bool little, std::uint32_t next = 0) {
    std::string ifd = U16(static_cast<std::uint32_t>(fields.size()), little);
    for (const Field& f : fields) ifd += U16(f.tag, little) + U16(f.type, little) + U32(f.count, little) + f.value;
    return ifd + U32(next, little);
}

// The bytes an IFD of `entries` entries takes.
constexpr std::uint32_t IfdSize(std::size_t entries) { return static_cast<std::uint32_t>(2 + 12 * entries + 4); }

inline std::string TiffHeader(bool little, std::uint32_t ifd0 = 8) {
    return (little ? "II" : "MM") + U16(42, little) + U32(ifd0, little);
}

inline std::string Segment(unsigned char marker, const std::string& body) {
    return std::string{'\xFF', static_cast<char>(marker)} + U16(static_cast<std::uint32_t>(body.size() + 2), false) + body;
}

inline std::string Box(const char* type, const std::string& content) {
    return U32(static_cast<std::uint32_t>(content.size() + 8), false) + type + content;
}

inline std::string FullBox(const char* type, unsigned version, const std::string& content) {
    return Box(type, std::string{static_cast<char>(version), 0, 0, 0} + content);
}

// A HEIF file whose item 7 of type 'Exif' is `item`, either in mdat (iloc
// version 0, an offset in the file) or in the meta box's idat (version 1).
// With mdat, `metaCopies` meta boxes all place the item there.
inline std::string Heif(const std::string& item, bool inIdat, std::size_t metaCopies = 1) {
    const std::string ftyp = Box("ftyp", "heic" + std::string(4, '\0') + "mif1heic");
    const std::string iinf = FullBox("iinf", 0, U16(2, false) + FullBox("infe", 2, U16(1, false) + U16(0, false) + "hvc1" + '\0') +
                                                    FullBox("infe", 2, U16(7, false) + U16(0, false) + "Exif" + '\0'));
    const auto meta = [&](std::uint32_t itemOffset) {
        std::string iloc;
        if (inIdat) {
            iloc = FullBox("iloc", 1, std::string("\x44\x00", 2) + U16(1, false) + U16(7, false) + U16(1, false) + U16(0, false) +
                                          U16(1, false) + U32(0, false) + U32(static_cast<std::uint32_t>(item.size()), false));
            return FullBox("meta", 0, iinf + iloc + Box("idat", item));
        }
        iloc = FullBox("iloc", 0, std::string("\x44\x00", 2) + U16(1, false) + U16(7, false) + U16(0, false) + U16(1, false) +
                                      U32(itemOffset, false) + U32(static_cast<std::uint32_t>(item.size()), false));
        return FullBox("meta", 0, iinf + iloc);
    };
    if (inIdat) return ftyp + meta(0);
    std::string metas;
    const std::uint32_t itemOffset = static_cast<std::uint32_t>(ftyp.size() + metaCopies * meta(0).size() + 8);
    for (std::size_t i = 0; i < metaCopies; ++i) metas += meta(itemOffset);
    return ftyp + metas + Box("mdat", item);
}

// A JPEG whose one Exif segment holds `tiff`.
inline std::string ExifJpeg(const std::string& tiff) {
    return "\xFF\xD8" + Segment(0xE1, std::string("Exif\0\0", 6) + tiff) + Segment(0xDA, std::string(4, '\0'));
}

inline StructuredReading ReadBytes(const std::string& file) {
    return ReadStructure(reinterpret_cast<const unsigned char*>(file.data()), file.size());
}

// A TIFF whose IFD0 names `make` and `model` and leads to an Exif IFD whose
// maker note is `note(at)`: the note built for the offset it lands at, since
// many notes' own offsets count from the TIFF's start.
template <typename NoteAt>
std::string CameraTiff(bool little, const std::string& make, const std::string& model, const NoteAt& note) {
    const std::string makeText = make + '\0', modelText = model + '\0';
    const std::uint32_t makeAt = 8 + IfdSize(3);
    const std::uint32_t modelAt = makeAt + static_cast<std::uint32_t>(makeText.size());
    const std::uint32_t exifAt = modelAt + static_cast<std::uint32_t>(modelText.size());
    const std::uint32_t noteAt = exifAt + IfdSize(1);
    const std::string body = note(noteAt);
    return TiffHeader(little) +
           Ifd({{0x010F, 2, static_cast<std::uint32_t>(makeText.size()), U32(makeAt, little)},
                {0x0110, 2, static_cast<std::uint32_t>(modelText.size()), U32(modelAt, little)},
                {0x8769, 4, 1, U32(exifAt, little)}},
               little) +
           makeText + modelText + Ifd({{0x927C, 7, static_cast<std::uint32_t>(body.size()), U32(noteAt, little)}}, little) +
           body;
}

// An XMP packet naming `tool` as its creator tool, as an attribute.
inline std::string Xmp(const std::string& tool) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
           "xmp:CreatorTool=\"" +
           tool + "\" xmp:ModifyDate=\"2021-03-05T10:00:00\"/></rdf:RDF></x:xmpmeta>";
}

}  // namespace tiff_bytes
