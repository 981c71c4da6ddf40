#include "tests/support/settings_registry.h"

#include <windows.h>

#include <stdexcept>

namespace qor::test {
namespace {

constexpr const wchar_t* kKey = L"SOFTWARE\\Orvela";

REGSAM ViewFlag(RegistryView view) { return view == RegistryView::ThirtyTwoBit ? KEY_WOW64_32KEY : KEY_WOW64_64KEY; }

HKEY OpenKey(RegistryView view)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE | ViewFlag(view), nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot open the settings key");
    return key;
}

void SetValue(RegistryView view, const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = OpenKey(view);
    const LONG status = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        throw std::runtime_error("cannot write a setting");
}

void DeleteKey()
{
    for (const RegistryView view : {RegistryView::ThirtyTwoBit, RegistryView::SixtyFourBit})
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, ViewFlag(view), 0);
}

}  // namespace

ScopedSettings::ScopedSettings() { DeleteKey(); }
ScopedSettings::~ScopedSettings() { DeleteKey(); }

ScopedSettings& ScopedSettings::Dword(const wchar_t* name, uint32_t value, RegistryView view)
{
    const DWORD data = value;
    SetValue(view, name, REG_DWORD, &data, sizeof data);
    return *this;
}

ScopedSettings& ScopedSettings::String(const wchar_t* name, const std::wstring& value, RegistryView view)
{
    SetValue(view, name, REG_SZ, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    return *this;
}

}  // namespace qor::test
