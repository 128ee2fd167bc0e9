// How an examination looks for the count.
#pragma once

enum class CountMethod {
    kRule,         // the byte rule: the first big-endian count entry anywhere in the bytes (examine.h)
    kStructured,   // the file's Exif structure, down to the maker note's entry (exif.h)
    kBest,         // the structure when the file is in a container it knows, else the byte rule
    kBodyCounter,  // no file: the counter a camera body reports over USB (camera/camera.h)
};
