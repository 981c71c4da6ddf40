/*
 * Keeps the newest requests in memory and can pass them on as lines of text. Add formats the
 * record for the sink, makes room and stores it, all under one lock, so the lines come out in the
 * order of the records.
 */
#include "service/request_log.h"

#include <cstdio>
#include <string_view>

namespace qor::service {
namespace {

struct CommandName {
    ECommand command;
    std::string_view name;
};

constexpr CommandName kCommandNames[] = {
    {ECommand::Get, "Get"},       {ECommand::Set, "Set"},     {ECommand::Create, "Create"},
    {ECommand::Destroy, "Destroy"}, {ECommand::Flush, "Flush"}, {ECommand::Query, "Query"},
    {ECommand::Listen, "Listen"},
};

std::string CommandText(ECommand command)
{
    for (const CommandName& entry : kCommandNames) {
        if (entry.command == command)
            return std::string(entry.name);
    }
    // A command outside the table is still logged, as its number.
    return std::to_string(static_cast<std::uint32_t>(command));
}

// The identifier is written first although Key holds the mode first: identifier 2, mode 0, value 1
// gives 2/0/1.
std::string KeyText(const Key& key)
{
    std::string text = std::to_string(key.identifier) + "/" + std::to_string(key.mode) + "/";
    if (key.mode == kAddressByText)
        return text + "\"" + key.text + "\"";
    return text + std::to_string(key.value);
}

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string StatusText(std::uint16_t status)
{
    // Prefix, four digits and the terminator need 7 of the 8 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(status));
    return text;
}

}  // namespace

std::string FormatRecord(const RequestRecord& record)
{
    std::string line = "pid=" + std::to_string(record.request.client);
    if (record.refused)
        return line + " refused status=" + StatusText(record.status);
    line += " cmd=" + CommandText(record.request.command) + " keys=";
    for (std::size_t i = 0; i < record.request.chain.size(); ++i)
        line += (i == 0 ? "" : ",") + KeyText(record.request.chain[i]);
    return line + " data=" + Hex(record.request.data) + " status=" + StatusText(record.status);
}

void RequestLog::Add(RequestRecord record)
{
    const std::scoped_lock guard(m_lock);
    // The sink runs while m_lock is held, so it must not call back into this log: the mutex is not
    // recursive. The line also has to be made before the record is moved from below.
    if (m_sink)
        m_sink(FormatRecord(record));
    // Dropping the oldest before adding keeps the count from passing kKeptRecords.
    if (m_records.size() == kKeptRecords)
        m_records.pop_front();
    m_records.push_back(std::move(record));
}

std::vector<RequestRecord> RequestLog::Records() const
{
    const std::scoped_lock guard(m_lock);
    return {m_records.begin(), m_records.end()};
}

void RequestLog::Clear()
{
    const std::scoped_lock guard(m_lock);
    m_records.clear();
}

void RequestLog::SetLineSink(std::function<void(const std::string&)> sink)
{
    // Records already kept are not replayed to a new sink; an empty function turns the lines off.
    const std::scoped_lock guard(m_lock);
    m_sink = std::move(sink);
}

}  // namespace qor::service
