/*
 * Draws line segments with GDI+ into a bitmap held in memory, copies that bitmap to a window's
 * device context and writes it to a file as PNG. Segment and Paint each make a Graphics for the
 * one call, so the bitmap is the only state that lasts between calls, and a repaint needs no
 * record of the strokes.
 */
#include "tools/canvas/ink.h"

#include <vector>

#include "tools/canvas/gdiplus_headers.h"

namespace qor::canvas {
namespace {

bool PngEncoder(CLSID& clsid)
{
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
        return false;
    // The size in bytes is more than count entries take, because the strings they point to lie in
    // the same block. The storage must therefore outlive each use of the entries; the CLSID is
    // copied out.
    std::vector<unsigned char> storage(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
    if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(encoders[i].MimeType) == L"image/png") {
            clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

Ink::Ink(int width, int height) : m_bitmap(std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB))
{
    Gdiplus::Graphics graphics(m_bitmap.get());
    graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
}

// Defined here because deleting the bitmap needs its complete type, which the header only
// declares. It must run before GDI+ is shut down.
Ink::~Ink() = default;

void Ink::Segment(float x0, float y0, float x1, float y1, float width, bool eraser)
{
    Gdiplus::Graphics graphics(m_bitmap.get());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // Pen ink is a dark blue; the eraser end shows in red, so that it is seen, not hidden.
    const Gdiplus::Color colour = eraser ? Gdiplus::Color(255, 200, 30, 30) : Gdiplus::Color(255, 20, 30, 90);
    Gdiplus::Pen pen(colour, width);
    // Round ends join the segments of one stroke without gaps as the width changes.
    pen.SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapRound);
    graphics.DrawLine(&pen, x0, y0, x1, y1);
}

void Ink::Paint(HDC dc)
{
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(m_bitmap.get(), 0, 0);
}

std::string Ink::SavePng(const std::wstring& path)
{
    CLSID png;
    if (!PngEncoder(png))
        return "GDI+ has no PNG encoder";
    const Gdiplus::Status status = m_bitmap->Save(path.c_str(), &png, nullptr);
    return status == Gdiplus::Ok ? "" : "GDI+ could not save it (status " + std::to_string(status) + ")";
}

}  // namespace qor::canvas
