#include "tests/integration/info_processes.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "tests/support/client_requests.h"

namespace qor::test {

void PrintTo(const InfoAnswer& answer, std::ostream* out)
{
    *out << answer.result << " " << Hex(answer.bytes.data(), answer.bytes.size()) << (answer.overrun ? " overrun" : "");
}

// The result has to equal the byte count: Wrote(Le16(5)) expects result 2 and bytes 05 00.
InfoAnswer Wrote(const Bytes& bytes) { return {static_cast<unsigned>(bytes.size()), bytes, false}; }

InfoAnswer Failed() { return {}; }

std::wstring SetupOption(const std::wstring& name)
{
    return name.empty() ? L"" : L"--config \"" + ServiceDirectory() + L"\\configs\\" + name + L"\"";
}

InfoClient::InfoClient() : m_client(ProgramDirectory(), L"info_client.exe")
{
    if (m_client.Command("load") != "ok")
        throw std::runtime_error("info_client could not load the library");
}

InfoAnswer InfoClient::Call(const char* entry, unsigned category, unsigned index)
{
    std::istringstream reply(
        m_client.Command("info " + std::string(entry) + " " + std::to_string(category) + " " + std::to_string(index)));
    InfoAnswer answer;
    std::string hex, overrun;
    reply >> answer.result >> hex >> overrun;
    // A "-" stands for no bytes, so the overrun word keeps its place as the third field.
    answer.bytes = FromHex(hex == "-" ? "" : hex);
    answer.overrun = overrun == "overrun";
    return answer;
}

unsigned InfoClient::NullCall(const char* entry, unsigned category, unsigned index)
{
    // std::stoul throws when the reply does not begin with a number, so an error text cannot pass
    // for a result.
    return static_cast<unsigned>(std::stoul(m_client.Command("info " + std::string(entry) + " " +
                                                             std::to_string(category) + " " + std::to_string(index) +
                                                             " null")));
}

Bytes Le16(std::uint16_t value) { return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}; }

Bytes Le32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

Bytes Text(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

Bytes Wide(const std::string& text)
{
    Bytes bytes;
    for (const char c : text) {
        // The zero high byte is right for ASCII only: "A" gives 41 00 00 00, terminator included.
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(0);
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

Bytes Axis(std::int32_t min, std::int32_t max, std::uint32_t units, std::uint32_t resolution)
{
    // Negative limits wrap modulo 2^32, so -1 is written as FF FF FF FF.
    return Join({Le32(static_cast<std::uint32_t>(min)), Le32(static_cast<std::uint32_t>(max)), Le32(units),
                 Le32(resolution)});
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

std::vector<std::string> Wire(const TabletSim& sim)
{
    std::vector<std::string> wire;
    for (const std::string& line : sim.Requests()) {
        const auto command = line.find("cmd=");
        const auto status = line.find(" status=");
        // Cuts just before " status="; a line without "cmd=" makes substr throw.
        wire.push_back(line.substr(command, status - command));
    }
    return wire;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace qor::test
