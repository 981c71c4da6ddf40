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

private:
    std::vector<std::uint32_t> m_values;  // sorted
};

enum class HandleKind { Event, Section };

// Whether `handle` is a live handle of this process to an object of that kind.
bool IsHandleOfKind(HANDLE handle, HandleKind kind);

// How many handles, in every process, name the object that `handle` names; nothing when the
// system does not say.
std::optional<std::uint32_t> HandleCount(HANDLE handle);
