// How an examination looks for the count, and which reading answers a file:
// decided here for every front end (the command line, the page). The
// reading of a file's structure is the Exif reading everywhere: kExif here,
// --exif and "exif" on the command line, "Exif" on the page.
#pragma once

enum class CountMethod {
    kRule,         // the byte rule: the first big-endian count entry anywhere in the bytes (examine.h)
    kExif,         // the Exif reading: the file's structure, down to the maker note's entry (structure.h)
    kBest,         // the structure when the file is in a container it knows, else the byte rule
    kBodyCounter,  // no file: the counter a camera body reports over USB (camera/camera.h)
};

// The reading that answers a file looked at by `method`, kRule or kExif:
// kBest gives the Exif reading for a file in a container the structure
// reader knows (where a match of the rule in image data or in a damaged
// file's loose bytes is not a count) and for one whose structure could not
// be read to its end, the rule for any other.
constexpr CountMethod AnsweringReading(CountMethod method, bool structureRead, bool knownContainer) {
    if (method != CountMethod::kBest) return method;
    return !structureRead || knownContainer ? CountMethod::kExif : CountMethod::kRule;
}

// The reading a file that was not read is said to have had: the one tried first.
constexpr CountMethod FirstReading(CountMethod method) {
    return method == CountMethod::kBest ? CountMethod::kExif : method;
}

// How the outputs name a reading: "rule", "exif", or "camera" for a body's own counter.
constexpr const char* ReadingName(CountMethod reading) {
    return reading == CountMethod::kRule ? "rule" : reading == CountMethod::kBodyCounter ? "camera" : "exif";
}
