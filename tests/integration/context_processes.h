// An application of the context tests: context_client.exe with the library loaded and its
// window made, and the messages its window recorded.
#pragma once

#include <string>
#include <vector>

#include "tests/integration/link_processes.h"

namespace qor::test {

struct Message {
    unsigned number = 0;
    unsigned long wparam = 0;
    long lparam = 0;
};

// The messages of the client's "messages" reply.
std::vector<Message> ParseMessages(const std::string& text);
std::vector<Message> Only(const std::vector<Message>& messages, unsigned number);

class ContextClient {
public:
    explicit ContextClient(bool underDebugger = true);
    std::string Command(const std::string& line) { return m_client.Command(line); }
    // A command whose reply is read later, for clients that answer together.
    void Send(const std::string& line) { m_client.Send(line); }
    std::string ReadLine() { return m_client.ReadLine(); }
    DWORD Id() const { return m_client.Id(); }
    unsigned Open(const std::string& fields, const std::string& entry = "A");
    // Waits for the COUNTth message NUMBER since the last Take.
    void Await(unsigned number, unsigned count = 1);
    // Everything up to a marker the service posts now: what it posted before has arrived (one
    // client's notifications keep their order).
    std::vector<Message> TakeAll(TabletSim& sim);
    std::vector<std::string> TakeDebugStrings() { return m_client.TakeDebugStrings(); }

private:
    LinkClient m_client;
    std::string m_window;
    std::string m_pid;
};

}  // namespace qor::test
