// The input is a settings archive as another process wrote it.
//
// Each tree has one archive form: whatever the reader accepts must be written back to exactly the
// bytes it was read from.
#include <cstdint>
#include <vector>

#include "diag/trace.h"
#include "settings/settings_archive.h"
#include "settings/settings_containers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qor::SetDebugTraceOn(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::shared_ptr<CSettingsObject> tree = qor::ReadFromASN1Binary({data, size});
    if (!tree)
        return 0;

    std::vector<std::uint8_t> again;
    tree->WriteToASN1Binary(again);
    if (again != std::vector<std::uint8_t>(data, data + size))
        __builtin_trap();

    std::vector<std::uint8_t> cloned;
    tree->Clone()->WriteToASN1Binary(cloned);
    if (cloned != again)
        __builtin_trap();
    (void)tree->Describe();
    if (const auto map = CSettingsMap::CastToMap(tree)) {
        for (const char* key : {"HWND", "MSG", "WPARAM", "LPARAM"})
            (void)IntegerForKey(*map, key, 0);
    }
    return 0;
}
