#include "tools/tablet_ids.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace qor::report {
namespace {

// OrvEventEx takes a command, a key chain in the library's key layout, and a buffer that takes
// the answer. The key's value is pointer-sized: 24 bytes a key in a 32-bit process, 40 in a
// 64-bit one.
struct ChainKey {
    std::int32_t mode;
    std::int32_t identifier;
    std::uintptr_t value;
    char emptyText[4];
    char* text;
    std::uint32_t textSize;
};
#if defined(_WIN64)
static_assert(sizeof(ChainKey) == 40 && offsetof(ChainKey, emptyText) == 16 && offsetof(ChainKey, text) == 24);
#else
static_assert(sizeof(ChainKey) == 24 && offsetof(ChainKey, emptyText) == 12 && offsetof(ChainKey, text) == 16);
#endif

using EventExFunction = UINT(WINAPI*)(UINT command, const void* keys, UINT size, void* buffer);

constexpr UINT kGet = 1;
constexpr std::int32_t kByValue = 0, kByPosition = 3;
// Object and parameter ids of the service's vocabulary.
constexpr std::int32_t kSystem = 1, kTablet = 2, kCount = 28, kTabletSystemId = 275;

struct Key {
    std::int32_t identifier;
    std::uint32_t value = 0;
    std::int32_t mode = kByValue;
};

// A 16-bit answer, or nothing when the service answered anything else.
bool AskWord(EventExFunction eventEx, std::initializer_list<Key> chain, unsigned& value)
{
    // A chain ends at a key of identifier 0.
    ChainKey keys[3] = {};
    std::size_t i = 0;
    for (const Key& key : chain)
        keys[i++] = {key.mode, key.identifier, key.value, {}, nullptr, 0};
    unsigned char answer[2] = {};
    if (eventEx(kGet, keys, sizeof answer, answer) != sizeof answer)
        return false;
    value = answer[0] | answer[1] << 8;
    return true;
}

}  // namespace

std::vector<unsigned> TabletSystemIds(HMODULE library)
{
    const auto eventEx =
        reinterpret_cast<EventExFunction>(reinterpret_cast<void*>(GetProcAddress(library, "OrvEventEx")));
    std::vector<unsigned> ids;
    unsigned count = 0;
    if (!eventEx || !AskWord(eventEx, {{kSystem}, {kCount, kTablet}}, count))
        return ids;
    for (unsigned position = 0; position < count; ++position) {
        unsigned id = 0;
        if (AskWord(eventEx, {{kTablet, position, kByPosition}, {kTabletSystemId}}, id))
            ids.push_back(id);
    }
    return ids;
}

}  // namespace qor::report
