// WTI_EXTENSIONS against tablet-sim in another process: the library's own descriptions of the
// five extensions, and the cursor masks it asks of each tablet's context 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <optional>

#include "tests/integration/info_processes.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

// Checks what category 300 + n answers for extension n. Each test starts a simulator and then a
// client process, whose A and W calls return the bytes an item wrote and whose NullA and NullW
// calls return only its size. Fixed descriptions are compared with literal bytes. The cursor masks
// are first stored in the simulator through EventEx, then read back as items and checked again on
// the wire. TakeDebugStrings hands over the traces gathered since its last call, so the order of
// those calls decides which requests a trace check covers.
constexpr unsigned kExtensions = 300;
// One in 16.16 fixed point, the form of an axis resolution; the dial's 72 << 16 is 72.0 in the
// same form.
constexpr unsigned kUnity = 0x10000;

class Extensions : public ::testing::Test {
protected:
    // Set in the constructor because it has to be in place before a test body starts its client;
    // the trace checks read what the library then writes to the debug output.
    Extensions() { m_settings.Dword(L"TraceToDebugOut", 1); }
    ScopedSettings m_settings;
};

// A mask is 16 bytes, 128 bits, with the lowest bits in the first byte: Mask(3) has bits 0 and 1
// set.
Bytes Mask(std::uint8_t first)
{
    Bytes mask(16, 0);
    mask[0] = first;
    return mask;
}

TEST_F(Extensions, TheFiveExtensionsDescribeThemselves)
{
    TabletSim sim;
    InfoClient client;
    const struct {
        const char* name;
        std::uint32_t tag;
        std::optional<std::uint32_t> mask;
        std::uint32_t size;
        std::optional<Bytes> axes;
    } extensions[] = {
        {"Cursor Mask", 3, std::nullopt, 0, Axis(0, 63, 0, kUnity)},
        {"Sidepads (Deprecated)", 5, std::nullopt, 0, std::nullopt},
        {"Glidebars", 6, 0x40000000, 8, Axis(0, 13, 0, kUnity)},
        {"Dialwheels", 7, 0x20000000, 8, Axis(0, 72, 3, 72 << 16)},  // 72 steps make its circle
        {"Sidepads", 8, 0x80000000, 8, Axis(0, 16383, 0, kUnity)},
    };
    for (unsigned n = 0; n < std::size(extensions); ++n) {
        SCOPED_TRACE(n);
        const auto& e = extensions[n];
        EXPECT_EQ(client.A(kExtensions + n, 1), Wrote(Text(e.name)));
        EXPECT_EQ(client.W(kExtensions + n, 1), Wrote(Wide(e.name)));
        EXPECT_EQ(client.A(kExtensions + n, 2), Wrote(Le32(e.tag)));
        EXPECT_EQ(client.A(kExtensions + n, 3), e.mask ? Wrote(Le32(*e.mask)) : Failed());
        // The size is a pair of 32-bit values, so the item takes 8 bytes even where both are 0.
        EXPECT_EQ(client.A(kExtensions + n, 4), Wrote(Join({Le32(e.size), Le32(e.size)})));
        EXPECT_EQ(client.A(kExtensions + n, 5), e.axes ? Wrote(*e.axes) : Failed());
        EXPECT_EQ(client.A(kExtensions + n, 7), n == 0 ? Wrote(Bytes(16, 0xFF)) : Failed());
        EXPECT_EQ(client.A(kExtensions + n, 8), n == 0 ? Wrote(Bytes(16, 0xFF)) : Failed());
        EXPECT_EQ(client.A(kExtensions + n, 6), n == 0 ? Wrote(Mask(0)) : Failed()) << "no tablet has a context";
        // Index 109 + k would be device k - 1, so 109 and 209 are the two ends of the device
        // range; they fail here because no context exists, 108 because it lies below the range.
        for (const unsigned index : {9u, 108u, 109u, 209u})
            EXPECT_EQ(client.A(kExtensions + n, index), Failed()) << index;
    }
    // Taking the traces here also empties them, so that the count of 3 below covers only the six
    // requests made to the deprecated sidepads.
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "WTInfoExtMask - Unknown extension\r\n"));
    for (const unsigned index : {3u, 5u, 6u, 7u, 8u, 109u})
        EXPECT_EQ(client.A(kExtensions + 1, index), Failed()) << index;
    const auto traces = client.TakeDebugStrings();
    EXPECT_TRUE(Contains(traces, "WTInfoExtMask - Unknown extension\r\n"));
    EXPECT_TRUE(Contains(traces, "WTInfoExtDefContext - Not EXTENSION_CURSOR_MASK_INDEX\r\n"));
    EXPECT_TRUE(Contains(traces, "WTInfoExtDefSysCtx - Not EXTENSION_CURSOR_MASK_INDEX\r\n"));
    EXPECT_EQ(traces.size(), 3u) << "no other item of the deprecated sidepads explains itself";
    EXPECT_EQ(client.A(kExtensions + 2, 10), Failed());
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "WTInfoExtCursors - Not applicable\r\n"));
}

TEST_F(Extensions, AnUnknownExtension)
{
    TabletSim sim;
    InfoClient client;
    // The known extensions are 300 to 304, so both 307 and 309 are unknown.
    const unsigned unknown = kExtensions + 9;
    EXPECT_EQ(client.NullA(kExtensions + 7, 2), 4u) << "the tag's size before the number is looked at";
    EXPECT_EQ(client.A(kExtensions + 7, 2), Failed());
    const InfoAnswer name = client.A(unknown, 1);
    EXPECT_EQ(name.result, 255u) << "a name that cannot be given keeps its field";
    ASSERT_EQ(name.bytes.size(), 255u);
    EXPECT_EQ(Bytes(name.bytes.begin(), name.bytes.begin() + 2), (Bytes{0, 0xEE}));
    EXPECT_EQ(client.NullW(unknown, 1), 510u);
    for (const unsigned index : {3u, 4u, 5u, 6u, 7u, 8u, 110u})
        EXPECT_EQ(client.A(unknown, index), Failed()) << index;
    EXPECT_EQ(client.A(kExtensions, 210), Failed());
    const auto traces = client.TakeDebugStrings();
    for (const char* line :
         {"WTInfoExtTag - Unknown extension\r\n", "WTInfoExtName - Unknown extension\r\n",
          "WTInfoExtMask - Unknown extension\r\n", "WTInfoExtAxes - Unknown extension\r\n",
          "WTInfoExtDefault - Unknown extension\r\n", "WTInfoExtDevices - Unknown extension\r\n"})
        EXPECT_TRUE(Contains(traces, line)) << line;
    // Key 209 is the cursor mask; neither an unknown extension nor index 210, one past the last
    // device, gets as far as asking for it.
    EXPECT_TRUE(sim.Requests("209/0/0").empty());
}

// The cursor mask's default is the OR of every tablet's context 0, found by the tablet's system
// ID; a device's is its tablet's. Nothing is asked before a context exists there.
TEST_F(Extensions, CursorMasksOfEachTabletsFirstContext)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    EXPECT_EQ(client.A(kExtensions, 6), Wrote(Mask(0))) << "no tablet has a context: nothing set";
    EXPECT_EQ(client.A(kExtensions, 113), Failed());
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "_WTExtGet - ProcessCtxData failed\r\n"));
    // Makes the first context on each tablet, named by system ID. Only the answer's length, 8, is
    // compared, since its value is not fixed.
    for (const char* tablet : {"3", "7"})
        ASSERT_EQ(client.EventEx(std::string("3 8 - 2:0:") + tablet + " 12:0:0 88:0:0").substr(0, 2), "8 ");
    const std::string one = "01000000000000000000000000000000", two = "02000000000000000000000000000000";
    // Stores a different bit in context 0 of each tablet, so that the OR, 1 | 2 = 3, shows that
    // both were read.
    ASSERT_EQ(client.EventEx("2 16 " + one + " 2:0:3 12:0:0 5:0:0 209:0:0"), "16 " + one);
    ASSERT_EQ(client.EventEx("2 16 " + two + " 2:0:7 12:0:0 5:0:0 209:0:0"), "16 " + two);

    EXPECT_EQ(client.A(kExtensions, 6), Wrote(Mask(3))) << "cleared before the tablets' masks are ORed in";
    const auto wire = Wire(sim);
    const std::string zeros(32, '0');
    // The count comes first, then for each position the system ID and the mask of that tablet. The
    // context key's last number fits (system ID + 1) * 2048 + 1: tablet 3 gives 8193 and tablet 7
    // gives 16385. The data is the 16-byte buffer as 32 hex digits, zero because it was cleared.
    const std::vector<std::string> asked = {
        "cmd=Get keys=1/0/0,28/0/2 data=",
        "cmd=Get keys=2/3/0,275/0/0 data=",
        "cmd=Query keys=2/0/3,12/0/0,5/1/8193,209/0/0 data=" + zeros,
        "cmd=Get keys=2/3/1,275/0/0 data=",
        "cmd=Query keys=2/0/7,12/0/0,5/1/16385,209/0/0 data=" + zeros,
    };
    ASSERT_GE(wire.size(), asked.size());
    EXPECT_EQ(std::vector<std::string>(wire.end() - asked.size(), wire.end()), asked);

    // A device index is 110 plus the system ID, not the position: 113 is tablet 3, which stands at
    // position 0.
    EXPECT_EQ(client.A(kExtensions, 110 + 3), Wrote(Mask(1)));
    EXPECT_EQ(client.A(kExtensions, 110 + 7), Wrote(Mask(2)));
    EXPECT_EQ(Wire(sim).back(), "cmd=Query keys=2/0/7,12/0/0,5/1/16385,209/0/0 data=" + std::string(32, 'E'))
        << "the output goes as the request's data";
    client.A(kExtensions, 109);
    EXPECT_EQ(Wire(sim).back(), "cmd=Query keys=2/0/4294967295,12/0/0,5/1/1,209/0/0 data=" + std::string(32, 'E'))
        << "index 109 is device -1";
}

TEST_F(Extensions, ADeviceMaskOfAnotherLengthFails)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    ASSERT_EQ(client.EventEx("3 8 - 2:0:3 12:0:0 88:0:0").substr(0, 2), "8 ");
    // One length above and one below the 16 bytes of a mask. The device item fails on either,
    // while the default item still answers: a tablet whose mask cannot be read adds no bits to it.
    for (const char* size : {"20", "8"}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(sim.Command(std::string("fault size ") + size + " param=209"), "ok");
        EXPECT_EQ(client.A(kExtensions, 113), Failed());
        EXPECT_EQ(client.A(kExtensions, 6), Wrote(Mask(0)));
        ASSERT_EQ(sim.Command("fault clear"), "ok");
    }
    // With the fault gone the same request succeeds, so the failures above came from the length
    // and not from a missing context.
    EXPECT_EQ(client.A(kExtensions, 113), Wrote(Mask(0)));
}

// A whole record: 255 + 4 + 0 + 8 + 16 + 16 + 16 + 16 for the eight items (the mask has none), no
// cursor item, and 16 for each of the 101 device indices 109 to 209.
TEST_F(Extensions, WholeRecords)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    EXPECT_EQ(client.NullA(kExtensions, 0), 1947u);
    EXPECT_EQ(client.NullW(kExtensions, 0), 1947u - 255 + 510);
    // The glidebars have no items 6 to 8 and no device masks, which leaves 287 bytes.
    EXPECT_EQ(client.NullA(kExtensions + 2, 0), 255u + 4 + 4 + 8 + 16);
    const Bytes cursorMask = Join({Text("Cursor Mask"), Le32(3), Le32(0), Le32(0), Axis(0, 63, 0, kUnity), Mask(0),
                                   Bytes(16, 0xFF), Bytes(16, 0xFF)});
    // With an output the name takes its real length and failed items take no room: 12 + 4 + 8 + 16
    // + 3 * 16 = 88 bytes, against the 1947 answered for a null output.
    EXPECT_EQ(client.A(kExtensions, 0), Wrote(cursorMask)) << "no tablet has a context: no device mask";
    const Bytes glidebars =
        Join({Wide("Glidebars"), Le32(6), Le32(0x40000000), Le32(8), Le32(8), Axis(0, 13, 0, kUnity)});
    EXPECT_EQ(client.W(kExtensions + 2, 0), Wrote(glidebars));
}

}  // namespace
}  // namespace qor::test
