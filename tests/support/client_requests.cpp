#include "tests/support/client_requests.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace qor::test {
namespace {

// A release that never comes ends the wait all the same: the command then runs late.
constexpr DWORD kReleaseWait = 60000;

// OrvEventEx's key layout, as an application of this bitness builds it: mode, identifier, a
// pointer-sized value, then the key's own text fields.
struct CallerKey {
    std::int32_t mode;
    std::int32_t identifier;
    std::uintptr_t value;
    char empty[4];
    char* text;
    std::uint32_t textSize;
};
#if defined(_WIN64)
static_assert(sizeof(CallerKey) == 40 && offsetof(CallerKey, empty) == 16 && offsetof(CallerKey, text) == 24);
#else
static_assert(sizeof(CallerKey) == 24 && offsetof(CallerKey, empty) == 12 && offsetof(CallerKey, text) == 16);
#endif

}  // namespace

int ServeCommandLines(std::string (*run)(const std::string& line))
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("after ", 0) == 0) {
            const std::size_t nameEnd = line.find(' ', 6);
            const std::string name = line.substr(6, nameEnd == std::string::npos ? std::string::npos : nameEnd - 6);
            // Made here if the test has not made it yet: manual reset, so that it releases everyone.
            const HANDLE release = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
            WaitForSingleObject(release, kReleaseWait);
            CloseHandle(release);
            line = nameEnd == std::string::npos ? "" : line.substr(nameEnd + 1);
        }
        std::printf("%s\n", run(line).c_str());
        std::fflush(stdout);
    }
    return 0;
}

std::string LoadWintabLibrary(HMODULE& library)
{
    library = LoadLibraryW(L"Qor_Tablet.dll");
    return library ? "ok" : "error " + std::to_string(GetLastError());
}

std::string MessageText(const MSG& message)
{
    char text[64];
    std::snprintf(text, sizeof text, "%u:%llu:%lld", message.message, static_cast<unsigned long long>(message.wParam),
                  static_cast<long long>(message.lParam));
    return text;
}

std::string Hex(const void* bytes, std::size_t size)
{
    std::string text;
    char pair[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", static_cast<const unsigned char*>(bytes)[i]);
        text += pair;
    }
    return text.empty() ? "-" : text;
}

std::vector<unsigned char> FromHex(const std::string& text)
{
    std::vector<unsigned char> bytes;
    // An odd last digit is ignored.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string CallOrvEventEx(HMODULE library, std::istream& words)
{
    unsigned command = 0, size = 0;
    std::string data, key;
    words >> command >> size >> data;
    std::vector<CallerKey> keys;
    while (words >> key) {
        CallerKey k = {};
        unsigned value = 0;
        std::sscanf(key.c_str(), "%d:%d:%u", &k.identifier, &k.mode, &value);
        k.value = value;
        keys.push_back(k);
    }
    keys.push_back(CallerKey{});
    std::vector<unsigned char> buffer(size, 0);
    const auto bytes = FromHex(data == "-" ? "" : data);
    std::memcpy(buffer.data(), bytes.data(), std::min<std::size_t>(bytes.size(), size));
    using OrvEventEx = UINT(WINAPI*)(UINT, const void*, UINT, void*);
    const auto call = reinterpret_cast<OrvEventEx>(reinterpret_cast<void*>(GetProcAddress(library, "OrvEventEx")));
    const UINT result = call(command, keys.data(), size, buffer.data());
    return std::to_string(result) + " " + Hex(buffer.data(), std::min<std::size_t>(buffer.size(), result > size ? size : result));
}

}  // namespace qor::test
