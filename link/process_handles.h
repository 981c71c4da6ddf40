// What the connect knows of handle values without trusting the service: the values this process
// held before it asked to connect, and what kind of object a value names.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

class CHeldHandles {
public:
    // The values this process holds now, as the system lists them (the process's own handle
    // snapshot, or its entries in the system's handle table); nothing when it cannot list them.
    static std::optional<CHeldHandles> List();

    bool Holds(std::uint32_t value) const;
    // The handles of this list that `later` still lists with the same kind of object and the same
    // access: a value whose entry changed was closed in between and now names something else.
    // Nothing when there is no memory for it.
    std::optional<CHeldHandles> StillHeldIn(const CHeldHandles& later) const;

    struct Entry {
        std::uint32_t value = 0;
        std::uint32_t type = 0;  // the system's object type index
        std::uint32_t access = 0;
        bool operator==(const Entry&) const = default;
    };

private:
    std::vector<Entry> m_entries;  // sorted by value
};

enum class HandleKind { Event, Section };

// Whether `handle` is a live handle of this process to an object of that kind.
bool IsHandleOfKind(HANDLE handle, HandleKind kind);

// How many handles, in every process, name the object that `handle` names; nothing when the
// system does not say.
std::optional<std::uint32_t> HandleCount(HANDLE handle);
