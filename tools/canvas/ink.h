// The canvas's picture: strokes drawn with GDI+ into an off-screen bitmap, saved as PNG.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace Gdiplus {
class Bitmap;
}

namespace qor::canvas {

// Line width in pixels for a pressure out of `maximum`: a light touch still leaves a hairline.
// The canvas test computes the ink it expects from this same rule.
constexpr float kThinnest = 1.0f;
constexpr float kThickest = 12.0f;
constexpr float LineWidth(unsigned pressure, unsigned maximum)
{
    return kThinnest + (kThickest - kThinnest) * static_cast<float>(pressure) / static_cast<float>(maximum ? maximum : 1);
}

class Ink {
public:
    Ink(int width, int height);  // white; GDI+ must be started
    ~Ink();
    Ink(const Ink&) = delete;
    Ink& operator=(const Ink&) = delete;

    void Segment(float x0, float y0, float x1, float y1, float width, bool eraser);
    void Paint(HDC dc);
    // Empty when saved, else what failed.
    std::string SavePng(const std::wstring& path);

private:
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};

}  // namespace qor::canvas
