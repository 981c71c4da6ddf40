// The library's settings: values of HKEY_LOCAL_MACHINE\SOFTWARE\Orvela in the registry's 32-bit
// view, read alike by the 32-bit and the 64-bit library.
#pragma once

#include <cstdint>
#include <string>

// The value when the key opens, the value exists and it is a 4-byte REG_DWORD; else the default.
uint32_t ReadRegistryDword(const wchar_t* valueName, uint32_t defaultValue);

// The value when it is a REG_SZ that fits a 2048-byte buffer (cut to 1023 characters when it
// fills it); else the default.
std::wstring ReadRegistryString(const wchar_t* valueName, const std::wstring& defaultValue);
