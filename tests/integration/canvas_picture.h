// A PNG the canvas saved, decoded with GDI+: its size and how much ink each pixel holds.
#pragma once

#include <string>
#include <vector>

namespace qor::test {

struct Picture {
    int width = 0, height = 0;
    std::vector<float> ink;  // per pixel, row by row: 0 white, 1 as dark as the pen's ink

    float At(int x, int y) const { return ink[static_cast<size_t>(y) * width + x]; }
};

// The width and height its IHDR chunk gives, after the PNG signature; {0, 0} when it has none.
std::pair<int, int> PngHeaderSize(const std::string& bytes);

// Decoded through GDI+; darkness is measured against the canvas's pen colour, so a pixel the pen
// covers wholly counts 1. Empty when GDI+ cannot read it.
Picture DecodePicture(const std::wstring& path);

}  // namespace qor::test
