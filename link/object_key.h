// One element of a key chain: which object (or, last in the chain, which parameter) a request
// addresses and the value that selects its instance.
//
// The layout is an interface of its own: OrvEventEx and OrvEvent receive keys built by the
// caller's code, in the layout asserted below: 24 bytes in a 32-bit process, 40 in a 64-bit one,
// where Value and the text buffer are 8 bytes wide and aligned to 8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class OBJECT_KEY {
public:
    OBJECT_KEY() = default;
    ~OBJECT_KEY();
    OBJECT_KEY(const OBJECT_KEY&) = delete;
    OBJECT_KEY& operator=(const OBJECT_KEY&) = delete;
    // Takes the other key's text along; Value follows it.
    OBJECT_KEY& operator=(OBJECT_KEY&& other) noexcept;

    // Stores mode, identifier and value. For mode 6 `value` is the address of a zero-terminated
    // text (null: the empty text) that the key copies; any other mode drops an earlier copy.
    void Set(std::int32_t addressingMode, std::int32_t identifier, std::uintptr_t value);
    // Mode 6 from a text of known length that need not be terminated (an image from outside).
    void SetText(std::int32_t identifier, std::string_view text);
    void Clear();

    // The text of a mode-6 key: the one Value points to.
    const char* Text() const;

    // 0, or the status value of the first check that fails (with its trace line).
    std::uint16_t IsValid() const;

    std::int32_t AddressingMode = 0;
    std::int32_t Identifier = 0;  // 0 ends a chain
    std::uintptr_t Value = 0;     // the selector; for mode 6 the address of the text
    char EmptyString[4] = {};     // the text of a mode-6 key that has none of its own
    char* TextBuffer = nullptr;   // the key's own copy of its text
    std::uint32_t TextSize = 0;   // bytes in TextBuffer, terminator included; 0 without one

private:
    void CopyText(std::string_view text);
    void FreeText();
};

#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(OBJECT_KEY) == 24);
static_assert(offsetof(OBJECT_KEY, AddressingMode) == 0);
static_assert(offsetof(OBJECT_KEY, Identifier) == 4);
static_assert(offsetof(OBJECT_KEY, Value) == 8);
static_assert(offsetof(OBJECT_KEY, EmptyString) == 12);
static_assert(offsetof(OBJECT_KEY, TextBuffer) == 16);
static_assert(offsetof(OBJECT_KEY, TextSize) == 20);
#else
static_assert(sizeof(OBJECT_KEY) == 40);
static_assert(offsetof(OBJECT_KEY, AddressingMode) == 0);
static_assert(offsetof(OBJECT_KEY, Identifier) == 4);
static_assert(offsetof(OBJECT_KEY, Value) == 8);
static_assert(offsetof(OBJECT_KEY, EmptyString) == 16);
static_assert(offsetof(OBJECT_KEY, TextBuffer) == 24);
static_assert(offsetof(OBJECT_KEY, TextSize) == 32);
#endif
