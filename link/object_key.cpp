/*
 * Manages a key whose value is either a plain number or the address of text. Text is copied into a
 * heap buffer the key owns, and Value then points at that buffer or, for null text passed to Set,
 * at the key's own EmptyString. FreeText releases the buffer but leaves Value alone, so code that
 * goes on using the key must set Value afterwards, as Set, Clear and the move assignment do.
 */
#include "link/object_key.h"

#include <cstring>
#include <limits>
#include <new>

#include "diag/trace.h"
#include "link/vocabulary.h"

namespace {

std::uintptr_t AddressOf(const char* text) { return reinterpret_cast<std::uintptr_t>(text); }

}  // namespace

OBJECT_KEY::~OBJECT_KEY() { FreeText(); }

OBJECT_KEY& OBJECT_KEY::operator=(OBJECT_KEY&& other) noexcept
{
    if (this == &other)
        return *this;
    FreeText();
    AddressingMode = other.AddressingMode;
    Identifier = other.Identifier;
    std::memcpy(EmptyString, other.EmptyString, sizeof EmptyString);
    TextBuffer = other.TextBuffer;
    TextSize = other.TextSize;
    // A pointer to the other key's own empty string must become one to ours; a pointer to its
    // buffer stays right, the buffer moves with it.
    Value = other.Value == AddressOf(other.EmptyString) ? AddressOf(EmptyString) : other.Value;
    // The buffer now belongs to this key; without these two lines Clear would free it and leave
    // Value dangling.
    other.TextBuffer = nullptr;
    other.TextSize = 0;
    other.Clear();
    return *this;
}

void OBJECT_KEY::Set(std::int32_t addressingMode, std::int32_t identifier, std::uintptr_t value)
{
    if (addressingMode == qor::kAddressByText) {
        if (value != 0) {
            CopyText(reinterpret_cast<const char*>(value));
        } else {
            FreeText();
            Value = AddressOf(EmptyString);
        }
    } else {
        FreeText();
        Value = value;
    }
    // Mode and identifier change last, so a failed allocation in CopyText leaves the old key
    // whole.
    AddressingMode = addressingMode;
    Identifier = identifier;
}

void OBJECT_KEY::SetText(std::int32_t identifier, std::string_view text)
{
    CopyText(text);
    AddressingMode = qor::kAddressByText;
    Identifier = identifier;
}

void OBJECT_KEY::Clear()
{
    FreeText();
    AddressingMode = 0;
    Identifier = 0;
    Value = 0;
}

const char* OBJECT_KEY::Text() const
{
    return Value != 0 ? reinterpret_cast<const char*>(Value) : EmptyString;
}

std::uint16_t OBJECT_KEY::IsValid() const
{
    // The cast makes a negative mode a large unsigned number (-1 becomes 0xFFFFFFFF), so one
    // comparison covers both ends.
    if (static_cast<std::uint32_t>(AddressingMode) >= qor::kAddressingModeLimit) {
        TRACE_DEBUG("OBJECT_KEY::IsValid: AddressingMode invalid\r\n");
        return qor::kStatusInvalid;
    }
    if (static_cast<std::uint32_t>(Identifier) >= qor::kIdentifierLimit) {
        TRACE_DEBUG("OBJECT_KEY::IsValid: Identifier invalid\r\n");
        return qor::kStatusInvalid;
    }
    if (TextSize != 0 && TextBuffer == nullptr) {
        TRACE_DEBUG("OBJECT_KEY::IsValid: claims a string size with no buffer\r\n");
        return qor::kStatusInvalid;
    }
    if (TextBuffer != nullptr && TextSize == 0) {
        TRACE_DEBUG("OBJECT_KEY::IsValid: has string buffer with no size\r\n");
        return qor::kStatusInvalid;
    }
    if (EmptyString[0] != 0) {
        TRACE_DEBUG("OBJECT_KEY::IsValid: The empty string is not empty\r\n");
        return qor::kStatusInvalid;
    }
    return qor::kStatusSuccess;
}

void OBJECT_KEY::CopyText(std::string_view text)
{
    // Length plus terminator must fit 32 bits: 0xFFFFFFFE characters need 0xFFFFFFFF bytes, and
    // one more would wrap to 0.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    const auto needed = static_cast<std::uint32_t>(text.size() + 1);
    // TextSize is the buffer's capacity, not the text's length: storing "pen" after "tablet"
    // reuses the 7 bytes and TextSize stays 7.
    if (TextBuffer == nullptr || TextSize < needed) {
        // The text may be our own: copy it before the old buffer goes.
        char* fresh = new char[needed];
        std::memcpy(fresh, text.data(), text.size());
        fresh[text.size()] = 0;
        delete[] TextBuffer;
        TextBuffer = fresh;
        TextSize = needed;
    } else {
        // The text may lie inside this same buffer, so the copy must allow overlap.
        std::memmove(TextBuffer, text.data(), text.size());
        TextBuffer[text.size()] = 0;
    }
    Value = AddressOf(TextBuffer);
}

void OBJECT_KEY::FreeText()
{
    delete[] TextBuffer;
    TextBuffer = nullptr;
    TextSize = 0;
}
