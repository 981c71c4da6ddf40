// The few Win32 types include/wintab.h declares its records with, for the host build of the
// service's tablet model, which reads only the Wintab constants. Sizes as on 32-bit Windows.
#pragma once

#include <cstdint>

typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef unsigned int UINT;
typedef int BOOL;
typedef char16_t WCHAR;
typedef std::intptr_t LPARAM;
#define WINAPI
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LRESULT;
typedef void* LPVOID;
typedef int* LPINT;
typedef BYTE* LPBYTE;
typedef char* LPSTR;
typedef WCHAR* LPWSTR;
typedef struct HWND__* HWND;
