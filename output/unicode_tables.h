// What a terminal does with each Unicode character, as sets of code points
// (output/unicode_tables.cpp, written by tools/make-unicode-tables).
#pragma once

#include <cstddef>
#include <cstdint>

struct CodePointRange {
    std::uint32_t first, last;
};

// Ranges sorted and apart.
struct CodePointSet {
    const CodePointRange* ranges;
    std::size_t count;
    bool Contains(std::uint32_t codePoint) const;
};

// Controls, invisible format characters (bidirectional controls, zero-width
// spaces and joiners, tags...) and line and paragraph separators: shown
// escaped, never written as they are.
extern const CodePointSet kShownEscaped;
// Characters drawn in no column of their own: combining marks, format
// characters, Hangul vowels and final consonants.
extern const CodePointSet kZeroWidth;
// Characters drawn in two columns (East Asian Wide and Fullwidth).
extern const CodePointSet kWide;
