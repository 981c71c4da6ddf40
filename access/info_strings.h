// The string items of WTInfo. Every string is narrow at its source. The narrow entry copies it
// with its terminator, cut to the item's field; the wide entry converts it in the ANSI code page
// into at most the field's UTF-16 units, and a conversion that does not fit is a failure (0).
// Neither ever writes more than the item's null-output size.
#pragma once

#include <windows.h>

#include <cstddef>

// Null-output size of a string field of `units` characters.
constexpr UINT StringFieldSize(UINT units, int wide) { return wide ? 2 * units : units; }

// `text` is terminated within `capacity` bytes. Answers the bytes written.
UINT PutInfoString(const char* text, std::size_t capacity, LPVOID output, int wide, UINT units);

// A list of terminated names ended by an empty one, `length` bytes in all (at most 4096): copied
// as it is, or converted as a whole into at most 4096 UTF-16 units. Answers the bytes written.
UINT PutInfoStringList(const char* list, std::size_t length, LPVOID output, int wide);

// A string item read from the service into a zeroed local of `readSize` + 1 bytes. When the read
// fails the output gets an empty string, so that it is never left unterminated, and the item
// still answers its field size.
template <class Read>
UINT ServiceStringItem(UINT readSize, UINT units, LPVOID output, int wide, Read&& read)
{
    const UINT fieldSize = StringFieldSize(units, wide);
    if (output == nullptr)
        return fieldSize;
    char text[257] = {};  // the longest read is the plug-and-play id's 256 bytes
    if (readSize >= sizeof text || read(readSize, text) == 0) {
        PutInfoString("", 1, output, wide, units);
        return fieldSize;
    }
    text[readSize] = 0;
    return PutInfoString(text, readSize + 1, output, wide, units);
}
