#include "tests/integration/context_processes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace qor::test {
namespace {

constexpr unsigned kMarker = WM_USER + 7;

}  // namespace

std::vector<Message> ParseMessages(const std::string& text)
{
    std::vector<Message> messages;
    // A lone "-" is the reply for no messages.
    std::istringstream words(text == "-" ? "" : text);
    for (std::string word; words >> word;) {
        Message message;
        std::sscanf(word.c_str(), "%u:%lu:%ld", &message.number, &message.wparam, &message.lparam);
        messages.push_back(message);
    }
    return messages;
}

std::vector<Message> Only(const std::vector<Message>& messages, unsigned number)
{
    std::vector<Message> found;
    for (const Message& message : messages) {
        if (message.number == number)
            found.push_back(message);
    }
    return found;
}

ContextClient::ContextClient(bool underDebugger) : m_client(ProgramDirectory(), L"context_client.exe", underDebugger)
{
    if (m_client.Command("load") != "ok")
        throw std::runtime_error("context_client could not load the library");
    m_window = m_client.Command("window");
    m_pid = m_client.Command("pid");
}

unsigned ContextClient::Open(const std::string& fields, const std::string& entry)
{
    return static_cast<unsigned>(std::stoul(Command("open " + entry + " 1 " + fields)));
}

void ContextClient::Await(unsigned number, unsigned count)
{
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(Command("wait " + std::to_string(number) + " " + std::to_string(count)), "ok") << number;
}

std::vector<Message> ContextClient::TakeAll(TabletSim& sim)
{
    EXPECT_EQ(sim.Command("notify " + m_pid + " " + m_window + " " + std::to_string(kMarker) + " 0 0"), "ok");
    Await(kMarker);
    std::vector<Message> messages = ParseMessages(Command("messages"));
    // The marker came last and is not the test's.
    messages.pop_back();
    return messages;
}

}  // namespace qor::test
