// The WTInfo tests' two processes: tablet-sim.exe with a set-up from its configs folder, and
// info_client.exe, which loads the DLL and calls WTInfoA and WTInfoW over a guarded output.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/integration/link_processes.h"

namespace qor::test {

using Bytes = std::vector<std::uint8_t>;

// What one call answered: its result and the first `result` bytes of the output; `overrun` when
// a byte after them changed as well.
struct InfoAnswer {
    unsigned result = 0;
    Bytes bytes;
    bool overrun = false;

    friend bool operator==(const InfoAnswer&, const InfoAnswer&) = default;
};
void PrintTo(const InfoAnswer& answer, std::ostream* out);

// The answer of an item that wrote `bytes` and nothing else; Failed() writes nothing.
InfoAnswer Wrote(const Bytes& bytes);
InfoAnswer Failed();

// tablet-sim with "configs\NAME" ("" for the built-in set-up).
std::wstring SetupOption(const std::wstring& name);

class InfoClient {
public:
    InfoClient();
    InfoAnswer A(unsigned category, unsigned index) { return Call("A", category, index); }
    InfoAnswer W(unsigned category, unsigned index) { return Call("W", category, index); }
    unsigned NullA(unsigned category, unsigned index) { return NullCall("A", category, index); }
    unsigned NullW(unsigned category, unsigned index) { return NullCall("W", category, index); }
    // OrvEventEx, as link_client's eventex command.
    std::string EventEx(const std::string& words) { return m_client.Command("eventex " + words); }
    std::vector<std::string> TakeDebugStrings() { return m_client.TakeDebugStrings(); }

private:
    InfoAnswer Call(const char* entry, unsigned category, unsigned index);
    unsigned NullCall(const char* entry, unsigned category, unsigned index);
    LinkClient m_client;
};

// The byte forms of the items.
Bytes Le16(std::uint16_t value);
Bytes Le32(std::uint32_t value);
Bytes Text(const std::string& text);  // with its terminator
Bytes Wide(const std::string& text);  // ASCII as UTF-16, with its terminator
Bytes Axis(std::int32_t min, std::int32_t max, std::uint32_t units, std::uint32_t resolution);
Bytes Join(std::initializer_list<Bytes> parts);

// The logged requests' "cmd=… keys=… data=…" parts, without the process id and status.
std::vector<std::string> Wire(const TabletSim& sim);

bool Contains(const std::vector<std::string>& lines, const std::string& line);

}  // namespace qor::test
