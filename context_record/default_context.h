// One item of a context template: device −1 for the default templates, flavour 1 digitizing and 0
// system. Answers the item's bytes (its size for a null output), 0 for a failure.
#pragma once

#include <windows.h>

#include <cstdint>

// The template frame: one item, or for index 0 the whole record. `device` −1 for the two default
// categories; flavour 1 digitizing, 0 system.
UINT GetWTDefaultContext(std::int32_t device, int flavour, UINT nIndex, LPVOID lpOutput, int wide);

UINT WTDefaultContext(std::int32_t device, int flavour, UINT nIndex, LPVOID lpOutput, int wide);
