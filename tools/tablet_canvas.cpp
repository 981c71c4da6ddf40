// tablet_canvas: a small Wintab drawing program. Opens a digitizing context on its window through
// Qor_Tablet.dll (or the Wintab library --library names), draws each stroke it is told of with a
// width that follows the pressure, and can save the picture as PNG.
//
//   tablet_canvas [--save FILE.png] [--exit-after N | --exit-after Ns] [--library NAME]
//
// It prints "context open" once packets can come, and when it ends the packets received and
// lost, the pressure range seen, the picture's path and where the library was loaded from. Exit codes: 0 done, 1 a failure (the
// line says which), 2 bad usage.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "tools/canvas/gdiplus_headers.h"
#include "tools/canvas/ink.h"
#include "tools/canvas/strokes.h"
#include "tools/canvas/tablet.h"

namespace {

constexpr int kWidth = 640, kHeight = 400;  // the tablet's 8:5, a pixel per 70 lines
constexpr UINT_PTR kTimer = 1;

struct Options {
    std::wstring save;
    std::wstring library;  // empty: Qor_Tablet.dll beside the program
    unsigned strokes = 0;  // 0: no stroke count ends it
    unsigned seconds = 0;  // 0: no time ends it
};

bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring word = argv[i];
        if (i + 1 == argc)
            return false;
        const std::wstring value = argv[++i];
        if (word == L"--save" || word == L"--library") {
            (word == L"--save" ? options.save : options.library) = value;
            continue;
        }
        if (word != L"--exit-after")
            return false;
        wchar_t* end = nullptr;
        const unsigned long number = std::wcstoul(value.c_str(), &end, 10);
        if (end == value.c_str() || number == 0 || (*end != 0 && std::wcscmp(end, L"s") != 0))
            return false;
        (*end == 0 ? options.strokes : options.seconds) = static_cast<unsigned>(number);
    }
    return true;
}

struct Canvas {
    qor::canvas::Tablet tablet;
    std::unique_ptr<qor::canvas::Ink> ink;
    std::unique_ptr<qor::canvas::Strokes> strokes;
    unsigned exitAfter = 0;
    bool done = false;
};
Canvas* g_canvas = nullptr;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Canvas& canvas = *g_canvas;
    if (canvas.strokes && message == canvas.tablet.PacketMessage()) {
        qor::canvas::Packet packet;
        // Once done, packets still queued are left unread: the figures are those of the strokes drawn.
        if (!canvas.done && canvas.tablet.Read(static_cast<UINT>(wParam), packet) && canvas.strokes->Take(packet)) {
            InvalidateRect(window, nullptr, FALSE);
            if (canvas.exitAfter != 0 && canvas.strokes->Seen().strokes >= canvas.exitAfter) {
                canvas.done = true;
                PostQuitMessage(0);
            }
        }
        return 0;
    }
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        if (canvas.ink)
            canvas.ink->Paint(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_TIMER:
        canvas.done = true;
        PostQuitMessage(0);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND MakeWindow()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_CROSS));
    windowClass.lpszClassName = L"QorTabletCanvas";
    RegisterClassW(&windowClass);
    RECT frame = {0, 0, kWidth, kHeight};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRect(&frame, style, FALSE);
    return CreateWindowW(L"QorTabletCanvas", L"tablet_canvas", style, CW_USEDEFAULT, CW_USEDEFAULT,
                         frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                         windowClass.hInstance, nullptr);
}

void PrintFigures(const qor::canvas::Figures& figures)
{
    std::printf("packets received: %u\n", figures.received);
    std::printf("packets lost: %u\n", figures.lost);
    if (figures.lowestPressure)
        std::printf("pressure range: %u to %u\n", *figures.lowestPressure, *figures.highestPressure);
    else
        std::printf("pressure range: none seen\n");
}

int Run(const Options& options)
{
    Canvas canvas;
    canvas.exitAfter = options.strokes;
    g_canvas = &canvas;
    const HWND window = MakeWindow();
    if (!window) {
        std::printf("tablet_canvas: no window (error %lu)\n", GetLastError());
        return 1;
    }
    canvas.ink = std::make_unique<qor::canvas::Ink>(kWidth, kHeight);
    if (const std::string failed = canvas.tablet.Open(window, options.library); !failed.empty()) {
        std::printf("tablet_canvas: %s\n", failed.c_str());
        return 1;
    }
    canvas.strokes = std::make_unique<qor::canvas::Strokes>(*canvas.ink, canvas.tablet.Context(),
                                                            canvas.tablet.MaximumPressure(), kWidth, kHeight);
    if (const std::string failed = canvas.tablet.Enable(); !failed.empty()) {
        std::printf("tablet_canvas: %s\n", failed.c_str());
        return 1;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    if (options.seconds != 0)
        SetTimer(window, kTimer, options.seconds * 1000, nullptr);
    std::printf("context open\n");
    std::fflush(stdout);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    PrintFigures(canvas.strokes->Seen());
    int status = 0;
    if (!options.save.empty()) {
        wchar_t full[MAX_PATH] = {};
        GetFullPathNameW(options.save.c_str(), MAX_PATH, full, nullptr);
        if (const std::string failed = canvas.ink->SavePng(full); failed.empty()) {
            std::printf("png: %ls\n", full);
        } else {
            std::printf("tablet_canvas: %ls not saved: %s\n", full, failed.c_str());
            status = 1;
        }
    }
    std::printf("library: %ls\n", canvas.tablet.LibraryPath().c_str());
    DestroyWindow(window);
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::printf("usage: tablet_canvas [--save FILE.png] [--exit-after N | --exit-after Ns] [--library NAME]\n");
        return 2;
    }
    Gdiplus::GdiplusStartupInput startup;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &startup, nullptr) != Gdiplus::Ok) {
        std::printf("tablet_canvas: GDI+ did not start\n");
        return 1;
    }
    const int status = Run(options);
    Gdiplus::GdiplusShutdown(token);
    return status;
}
