/*
 * Reads a PNG in two independent ways: its size straight from the header bytes, and its pixels
 * through GDI+, scaled to ink relative to the pen's darkness. A failure in either gives a zero
 * size, so callers check the size before they use the ink.
 */
#include "tests/integration/canvas_picture.h"

#include <algorithm>
#include <cstdint>

#include "tools/canvas/gdiplus_headers.h"

namespace qor::test {
namespace {

float Darkness(BYTE red, BYTE green, BYTE blue) { return 1.0f - (0.299f * red + 0.587f * green + 0.114f * blue) / 255.0f; }

// The canvas's pen ink, tools/canvas/ink.cpp.
const float kPenDarkness = Darkness(20, 30, 90);

std::uint32_t BigEndian(const std::string& bytes, size_t at)
{
    // The first byte is widened before its shift: promoted to int, a value of 0x80 or more would
    // reach the sign bit. Bytes 00 00 03 20 give 800.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<unsigned char>(bytes[at + 1]) << 16 | static_cast<unsigned char>(bytes[at + 2]) << 8 |
           static_cast<unsigned char>(bytes[at + 3]);
}

}  // namespace

std::pair<int, int> PngHeaderSize(const std::string& bytes)
{
    static const char kSignature[] = "\x89PNG\r\n\x1A\n";
    // 33 bytes hold the signature (8), the chunk's length and type (8), its data (13) and checksum
    // (4), so the reads at 16 and 20 stay in range.
    if (bytes.size() < 33 || bytes.compare(0, 8, kSignature, 8) != 0 || BigEndian(bytes, 8) != 13 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    return {static_cast<int>(BigEndian(bytes, 16)), static_cast<int>(BigEndian(bytes, 20))};
}

Picture DecodePicture(const std::wstring& path)
{
    Gdiplus::GdiplusStartupInput startup;
    ULONG_PTR token = 0;
    Picture picture;
    if (Gdiplus::GdiplusStartup(&token, &startup, nullptr) != Gdiplus::Ok)
        return picture;
    {
        // The enclosing block destroys the bitmap before GdiplusShutdown, which must come after
        // every GDI+ object is gone.
        Gdiplus::Bitmap bitmap(path.c_str());
        Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
        Gdiplus::BitmapData data;
        if (bitmap.GetLastStatus() == Gdiplus::Ok &&
            bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
            picture.width = all.Width;
            picture.height = all.Height;
            for (int y = 0; y < all.Height; ++y) {
                const auto* row = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
                for (int x = 0; x < all.Width; ++x) {
                    const BYTE* pixel = row + 4 * x;  // blue, green, red, alpha
                    // Black has darkness 1 against the pen's 0.87 or so, a ratio of about 1.15
                    // that is capped at 1.
                    picture.ink.push_back(std::min(1.0f, Darkness(pixel[2], pixel[1], pixel[0]) / kPenDarkness));
                }
            }
            bitmap.UnlockBits(&data);
        }
    }
    Gdiplus::GdiplusShutdown(token);
    return picture;
}

}  // namespace qor::test
