// The library's registry values for one test: written under HKLM\SOFTWARE\Orvela in the 32-bit
// view (the one both libraries read), or for a test of that in the 64-bit view, and removed
// again from both when the scope ends. The library reads them at load, so a test runs a fresh
// child process after setting them.
#pragma once

#include <cstdint>
#include <string>

namespace qor::test {

enum class RegistryView { ThirtyTwoBit, SixtyFourBit };

class ScopedSettings {
public:
    ScopedSettings();  // starts from an empty key in both views
    ~ScopedSettings();
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    ScopedSettings& Dword(const wchar_t* name, uint32_t value, RegistryView view = RegistryView::ThirtyTwoBit);
    ScopedSettings& String(const wchar_t* name, const std::wstring& value,
                           RegistryView view = RegistryView::ThirtyTwoBit);
};

}  // namespace qor::test
