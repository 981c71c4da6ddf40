// Managers end to end: two context_client.exe applications open contexts through the DLL, a third
// is their manager; tablet-sim.exe holds them all and logs what the manager changes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "include/wintab.h"
#include "tests/integration/info_processes.h"
#include "tests/support/client_requests.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

// One context_client.exe process with the library already loaded. The constructor throws when
// loading fails, so a test does not go on with a client whose later commands could not work.
class App {
public:
    App() : m_client(ProgramDirectory(), L"context_client.exe")
    {
        if (m_client.Command("load") != "ok")
            throw std::runtime_error("context_client could not load the library");
        // Kept as the text the client answered, because the enum and owner replies are compared
        // with it literally.
        window = m_client.Command("window");
    }
    std::string Command(const std::string& line) { return m_client.Command(line); }
    std::string window;

private:
    LinkClient m_client;
};

// Filters by the start of the line, so the order that Wire gives is kept and two lists can be
// compared request by request.
std::vector<std::string> Sets(const TabletSim& sim)
{
    std::vector<std::string> sets;
    for (const std::string& line : Wire(sim)) {
        if (line.starts_with("cmd=Set"))
            sets.push_back(line);
    }
    return sets;
}

// The clients write handles in decimal while the tests give them in hex: Handle(0x2001) is "8193".
std::string Handle(unsigned value) { return std::to_string(value); }

class Managers : public ::testing::Test {
protected:
    ScopedSettings m_settings;
};

// two-tablets.ini: tablets 3 and 7. Each application's context, its owner read from inside the
// enumeration's callback, and the default contexts read through the manager's handles.
TEST_F(Managers, AManagerSeesTheContextsOfOtherApplications)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    App first, second, manager;
    const std::string onThree = first.Command("open A 1 options=4 device=3");
    const std::string onSeven = second.Command("open A 1 options=4 device=7");
    ASSERT_EQ(onThree, Handle(0x2001));
    ASSERT_EQ(onSeven, Handle(0x4001));
    const std::string hmgr = manager.Command("mgropen 32752");
    ASSERT_NE(hmgr, "0");

    // Both enumerations should begin with the context on tablet 3. With 0 as the last word the
    // callback sees both contexts and the result is 1; with 1 it stops early and the result is 0.
    EXPECT_EQ(manager.Command("enum " + hmgr + " 0"),
              "1 " + onThree + ":" + first.window + " " + onSeven + ":" + second.window);
    EXPECT_EQ(manager.Command("enum " + hmgr + " 1"), "0 " + onThree + ":" + first.window)
        << "the callback stops it after the first";
    EXPECT_EQ(manager.Command("owner " + hmgr + " " + onSeven), second.window);

    const std::string system = manager.Command("defctx " + hmgr + " 1");
    EXPECT_EQ(system, Handle(0xC01));
    const std::string digitizing = manager.Command("defctxex " + hmgr + " 7 0");
    ASSERT_EQ(digitizing, Handle(0x4402));
    const std::string record = manager.Command("get A " + digitizing);
    // An info reply starts with the size and a get reply with its result, so the first word is cut
    // off here and "1 " put in its place before the two records are compared.
    const std::string templ = manager.Command("info " + std::to_string(WTI_DDCTXS + 7) + " 0");
    EXPECT_EQ(record, "1 " + templ.substr(templ.find(' ') + 1)) << "the digitizing template of tablet 7";

    // Counted just before the set, so that only a request caused by it can make the numbers
    // differ.
    const std::size_t setsBefore = Sets(sim).size();
    EXPECT_EQ(manager.Command("set A " + digitizing + " outextx=1000"), "1") << "told it succeeded";
    EXPECT_EQ(Sets(sim).size(), setsBefore) << "nothing is sent";
    EXPECT_EQ(manager.Command("get A " + digitizing), record) << "and nothing changed";

    EXPECT_EQ(manager.Command("mgrclose " + hmgr), "1");
    // The context on tablet 7 is still open and its owner was found above, so the zeros from here
    // on come from the closed manager handle.
    EXPECT_EQ(manager.Command("mgrclose " + hmgr), "0") << "closed twice";
    EXPECT_EQ(manager.Command("enum " + hmgr + " 0"), "0") << "a stale manager";
    EXPECT_EQ(manager.Command("owner " + hmgr + " " + onSeven), "0");
    EXPECT_EQ(manager.Command("defctx " + hmgr + " 1"), "0");
}

// The whole expected line for one control; the other keys are fixed, so it fits just the cursor
// set in the test below. ControlSet(1, 41, "03000000") gives "cmd=Set
// keys=2/0/9,4/2/1,11/0/1,41/0/0 data=03000000".
std::string ControlSet(int control, int parameter, const std::string& data)
{
    return "cmd=Set keys=2/0/9,4/2/1,11/0/" + std::to_string(control) + "," + std::to_string(parameter) +
           "/0/0 data=" + data;
}

// Returns the requests logged after the first `seen` and moves `seen` to the end, so each check
// covers just the command before it. `seen` must be a count taken from the same simulator: a
// larger one would put the start of the range past its end.
std::vector<std::string> SetsSince(const TabletSim& sim, std::size_t& seen)
{
    const std::vector<std::string> all = Sets(sim);
    const std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
    seen = all.size();
    return fresh;
}

// cursors.ini: cursor 55 is the pen of tablet 9, whose controls are Tip (normal pressure), Side
// (tangent pressure) and Eraser. What the manager sets, the cursor category reads afterwards.
TEST_F(Managers, RemapsMarksAndCurvesReachTheServiceAndTheCursorCategory)
{
    TabletSim sim(SetupOption(L"cursors.ini"));
    App manager;
    const std::string hmgr = manager.Command("mgropen 32752");
    const std::string cursor = std::to_string(WTI_CURSORS + 55);
    // Taken after the manager is open, so requests logged up to here are not counted as the
    // remap's.
    std::size_t seen = Sets(sim).size();

    EXPECT_EQ(manager.Command("btnmap " + hmgr + " 55 4 2 7"), "1");
    // Codes 4 and 2 are expected on the wire as 3 and 4, in little-endian DWORDs; the third code,
    // 7, causes no request.
    EXPECT_EQ(SetsSince(sim, seen), (std::vector<std::string>{ControlSet(1, 41, "03000000"), ControlSet(2, 41, "04000000")}))
        << "the Eraser control is the eraser cursor's";
    // The category still reads the codes as the manager gave them, one byte a button: 04, 02 and
    // 30 zero bytes make the 32.
    EXPECT_EQ(manager.Command("info " + cursor + " " + std::to_string(CSR_SYSBTNMAP)),
              "32 0402" + std::string(60, '0'));

    // The halves of 006400C8 are 100 and 200. Each goes out in a request of its own as a 16-bit
    // little-endian value, 6400 and C800, and reads back as a DWORD. FFFFFFFF causes no request
    // for control 2.
    EXPECT_EQ(manager.Command("marks " + hmgr + " 55 006400C8 FFFFFFFF"), "1");
    EXPECT_EQ(SetsSince(sim, seen), (std::vector<std::string>{ControlSet(1, 42, "6400"), ControlSet(1, 43, "C800")}));
    EXPECT_EQ(manager.Command("info " + cursor + " " + std::to_string(CSR_NPBTNMARKS)), "8 64000000C8000000");

    EXPECT_EQ(manager.Command("response " + hmgr + " 55 3"), "1");
    const std::vector<std::string> curve = SetsSince(sim, seen);
    // Asserted, not just expected, because curve[0] is read below.
    ASSERT_EQ(curve.size(), 1u) << "the tangent curve is left alone";
    std::string points;
    std::string dwords;
    for (unsigned i = 0; i < 256; ++i) {
        // The factor is the 3 of the response command. Point 255 is 765, or 0x2FD: FD02 in the
        // request and FD020000 in the category.
        const unsigned value = i * 3;
        const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8), 0, 0};
        points += Hex(bytes, 2);
        dwords += Hex(bytes, 4);
    }
    // The leading 0001 is 256 in little-endian order, followed by the points at two bytes each;
    // the category gives four bytes each, hence its 1024.
    EXPECT_EQ(curve[0], ControlSet(1, 44, "0001" + points)) << "256 points for a pressure of 0..1023";
    EXPECT_EQ(manager.Command("info " + cursor + " " + std::to_string(CSR_NPRESPONSE)), "1024 " + dwords);
}

}  // namespace
}  // namespace qor::test
