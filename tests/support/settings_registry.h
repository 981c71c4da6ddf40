// The library's registry values for one test: written under HKLM\SOFTWARE\Orvela in the 32-bit
// view (the one a 32-bit library reads), removed again when the scope ends. The library reads
// them at load, so a test runs a fresh child process after setting them.
#pragma once

#include <cstdint>
#include <string>

namespace qor::test {

class ScopedSettings {
public:
    ScopedSettings();  // starts from an empty key
    ~ScopedSettings();
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    ScopedSettings& Dword(const wchar_t* name, uint32_t value);
    ScopedSettings& String(const wchar_t* name, const std::wstring& value);
};

}  // namespace qor::test
