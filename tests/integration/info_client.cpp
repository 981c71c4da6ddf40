// An application for the WTInfo tests: loads Qor_Tablet.dll and carries out one command per line
// of its standard input, answering each with one line.
//
//   info A|W CATEGORY INDEX        "RESULT HEX": the first RESULT bytes of a guarded output,
//                                  then " overrun" when a byte after them changed too
//   info A|W CATEGORY INDEX null   "RESULT": the call with a null output
//   eventex ...                    as link_client's
#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/client_requests.h"

namespace {

constexpr unsigned char kGuard = 0xEE;
constexpr size_t kOutputSize = 16384;

HMODULE g_library = nullptr;

std::string Info(std::istream& words)
{
    std::string entry, output;
    long long category = 0, index = 0;
    words >> entry >> category >> index >> output;
    using WTInfo = UINT(WINAPI*)(UINT, UINT, LPVOID);
    const auto call = reinterpret_cast<WTInfo>(
        reinterpret_cast<void*>(GetProcAddress(g_library, entry == "W" ? "WTInfoW" : "WTInfoA")));
    if (output == "null")
        return std::to_string(call(static_cast<UINT>(category), static_cast<UINT>(index), nullptr));
    std::vector<unsigned char> buffer(kOutputSize, kGuard);
    const UINT result = call(static_cast<UINT>(category), static_cast<UINT>(index), buffer.data());
    const size_t shown = result < buffer.size() ? result : buffer.size();
    std::string reply = std::to_string(result) + " " + qor::test::Hex(buffer.data(), shown);
    for (size_t i = shown; i < buffer.size(); ++i) {
        if (buffer[i] != kGuard)
            return reply + " overrun";
    }
    return reply;
}

std::string Run(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "load")
        return qor::test::LoadWintabLibrary(g_library);
    if (!g_library)
        return "error not loaded";
    if (verb == "info")
        return Info(in);
    if (verb == "eventex")
        return qor::test::CallOrvEventEx(g_library, in);
    return "unknown " + verb;
}

}  // namespace

int main()
{
    return qor::test::ServeCommandLines(Run);
}
