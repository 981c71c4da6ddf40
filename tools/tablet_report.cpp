// tablet_report: what a Wintab application learns through Qor_Tablet.dll, for whoever supports
// it: the library and service versions, then every WTInfo category. Loads the library beside
// itself, as an application would. Exit codes: 0 done, 1 no service answered, 2 bad usage.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "tools/json_writer.h"
#include "tools/report_reader.h"
#include "tools/text_writer.h"

namespace {

constexpr int kDone = 0, kNoService = 1, kBadUsage = 2;

int Fail(int code, const char* reason)
{
    std::fprintf(stderr, "tablet_report: %s\n", reason);
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") != 0)
            return Fail(kBadUsage, "unknown argument; usage: tablet_report [--json]");
        json = true;
    }
    HMODULE library = LoadLibraryW(L"Qor_Tablet.dll");
    if (!library)
        return Fail(kNoService, "Qor_Tablet.dll could not be loaded");
    using VersionFunction = BOOL(WINAPI*)(int kind, void* version);
    const auto orvelaVersion =
        reinterpret_cast<VersionFunction>(reinterpret_cast<void*>(GetProcAddress(library, "OrvelaVersion")));
    // Kind 512 only looks for the service's channel: no wait, no message box.
    if (!orvelaVersion || !orvelaVersion(512, nullptr)) {
        FreeLibrary(library);
        return Fail(kNoService, "no tablet service answered");
    }
    qor::report::Report report;
    const bool read = qor::report::ReadReport(library, report);
    FreeLibrary(library);
    if (!read || report.interface.items.empty())
        return Fail(kNoService, "the tablet service gave no interface information");
    if (json)
        std::printf("%s\n", qor::report::ToJson(report).dump(2).c_str());
    else
        qor::report::WriteText(report, stdout);
    return kDone;
}
