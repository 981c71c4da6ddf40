#include "link/registry.h"

#include <windows.h>

namespace {

constexpr const wchar_t* kSettingsKey = L"SOFTWARE\\Orvela";
constexpr DWORD kStringBufferBytes = 2048;
constexpr size_t kStringMaxChars = 1023;

class RegistryKey {
public:
    RegistryKey()
    {
        // One set of values for both bitnesses: the 32-bit view, where the 32-bit library has
        // always read them (under Wow6432Node for a 64-bit reader).
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ | KEY_WOW64_32KEY, &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~RegistryKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

}  // namespace

uint32_t ReadRegistryDword(const wchar_t* valueName, uint32_t defaultValue)
{
    RegistryKey key;
    if (!key.get())
        return defaultValue;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // size goes in as the room and comes back as the stored length; a value longer than 4 bytes
    // already makes the query fail.
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return defaultValue;
    return value;
}

std::wstring ReadRegistryString(const wchar_t* valueName, const std::wstring& defaultValue)
{
    RegistryKey key;
    if (!key.get())
        return defaultValue;
    wchar_t buffer[kStringBufferBytes / sizeof(wchar_t)] = {};
    DWORD type = 0;
    DWORD size = kStringBufferBytes;
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                         &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return defaultValue;
    // The stored bytes need not end in a terminator: stop at the first one, or at the cut.
    size_t length = 0;
    // size counts bytes: "abc" with its terminator is 8, so stored is 4 and length ends at 3. A
    // full buffer of 1024 characters without a terminator gives 1023.
    const size_t stored = size / sizeof(wchar_t);
    while (length < stored && length < kStringMaxChars && buffer[length] != L'\0')
        ++length;
    return std::wstring(buffer, length);
}
