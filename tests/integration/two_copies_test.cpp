// Two copies of the library in one application (its own, and one a plug-in loads under another
// file name) each keep a channel of their own: their first calls, made at once, and every call
// after through either answer, each context's
// packets and messages reach only the window of the copy that opened it, and neither copy reads
// the other's packets.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "include/wintab.h"
#include "tests/integration/context_processes.h"
#include "tests/support/service_registration.h"

namespace qor::test {
namespace {

constexpr const char* kPen = "pen cursor=1 x=5000 y=7000 pressure=1200";
const std::string kPacket = std::to_string(WT_PACKET);

std::wstring CopiesDirectory() { return ProgramDirectory() + L"\\copies"; }

class TwoCopies : public ::testing::Test {
protected:
    // A stale registration would have a failed connect wait minutes for a Windows service.
    TwoCopies() { RemoveStaleTabletService(); }

    // The packet messages a copy's window recorded since the last look.
    std::vector<Message> Packets(int copy)
    {
        return Only(ParseMessages(m_client.Command("messages " + std::to_string(copy))), WT_PACKET);
    }

    // A reading for the top context, which is the copy's: its window hears it, the other's not.
    void ExpectThePenIn(int copy, unsigned context)
    {
        ASSERT_EQ(m_sim.Command(kPen), "ok");
        ASSERT_EQ(m_client.Command("wait " + std::to_string(copy) + " " + kPacket + " 1"), "ok");
        const std::vector<Message> heard = Packets(copy);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(static_cast<unsigned>(heard[0].lparam), context);
        EXPECT_TRUE(Packets(1 - copy).empty()) << "the other copy's window";
        const std::string handle = std::to_string(context);
        EXPECT_EQ(m_client.Command("packets " + std::to_string(1 - copy) + " " + handle), "0")
            << "the other copy does not read it";
        EXPECT_EQ(m_client.Command("packets " + std::to_string(copy) + " " + handle), "1");
    }

    TabletSim m_sim;
    LinkClient m_client{CopiesDirectory(), L"copies_client.exe"};
};

TEST_F(TwoCopies, EachKeepsItsOwnChannelContextsAndMessages)
{
    ASSERT_EQ(m_client.Command("load"), "ok");
    EXPECT_EQ(m_client.Command("together"), "4 1 4 1") << "the first calls of both copies, at once";
    const unsigned first = static_cast<unsigned>(std::stoul(m_client.Command("open 0")));
    const unsigned second = static_cast<unsigned>(std::stoul(m_client.Command("open 1")));
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    const std::string pid = std::to_string(m_client.Id());
    EXPECT_EQ(m_sim.Command("clients"), "ok " + pid + " " + pid) << "a channel for each copy";
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(m_client.Command("devices 0"), "4 1");
        EXPECT_EQ(m_client.Command("devices 1"), "4 1");
    }

    // The plug-in's context opened last and lies on top; closed, the application's comes up.
    ExpectThePenIn(1, second);
    ASSERT_EQ(m_client.Command("close 1 " + std::to_string(second)), "1");
    ExpectThePenIn(0, first);
}

}  // namespace
}  // namespace qor::test
