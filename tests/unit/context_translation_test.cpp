// The context record against a context's service values: what SetContext writes, field by field
// and in order; what GetContext reads back; the tablet's y turned over; the trace lines of a
// failed step.
#include <windows.h>

#include <cstring>

#include "context_record/context_translation.h"
#include "tests/unit/context_fixture.h"

namespace qor::test {
namespace {

using service::Answer;
using service::Fault;
using service::Request;

constexpr std::uint32_t kHeight = 27941;  // the built-in tablet's y axis is 0..27940

// Gives the hex digits after "data=", or an empty string for a step past the end, so that a short
// log fails a comparison instead of reading out of range.
std::string Data(const std::vector<std::string>& wire, std::size_t step)
{
    return step < wire.size() ? wire[step].substr(wire[step].find("data=") + 5) : "";
}

// The service's values are little-endian, so the low byte comes first: 0x10000 becomes 00000100.
// Negative numbers are passed in as unsigned and appear as two's complement.
std::string Le32Hex(std::uint32_t value)
{
    return Hex({static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
}

class ContextTranslation : public LibraryServiceTest {};

TEST_F(ContextTranslation, SetContextWritesEachFieldInOrderAndZeroesOnlyTheNamesPadding)
{
    const std::uint32_t handle = CreateContext(0);
    ASSERT_EQ(handle, 0x0801u);
    LOGCONTEXTA record = SampleRecord();
    // "Sketch" takes six characters and its terminator index 6, so the junk starts at 7.
    // SetContext takes the record by reference and clears this tail in the caller's copy, which
    // the comparison after the call relies on.
    std::memset(record.lcName + 7, 'x', sizeof record.lcName - 7);  // after the terminator
    LOGCONTEXTA expected = record;
    std::memset(expected.lcName + 6, 0, sizeof expected.lcName - 6);  // "Sketch" and its terminator
    Service().Log().Clear();

    ASSERT_TRUE(SetContext(0, handle, record));
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0) << "the name's padding is zero, nothing else changed";
    // The order is part of the contract. Options and message base share the platform record, so
    // each reads it and writes it back to keep the other's part. Each rectangle is read in full
    // before either half is written.
    const std::vector<std::string> steps = {
        "Get 92", "Get 92",                       // both axes, y for the turn
        "Set 29",                                 // name
        "Get 81", "Set 81", "Set 133",            // options: platform word, mapping options
        "Get 81", "Set 81",                       // message base
        "Set 49", "Set 130", "Set 131", "Set 129", "Set 58", "Set 59",
        "Get 60", "Get 61", "Set 60", "Set 61",   // input rectangle
        "Get 62", "Get 63", "Set 62", "Set 63",   // output rectangle
        "Set 64", "Set 135",                      // sensitivity, system mode
        "Get 78", "Get 79", "Set 78", "Set 79",   // system rectangle
        "Set 65", "Set 134", "Set 139",           // system sensitivity, locks, origin mark
    };
    EXPECT_EQ(Steps(), steps);
    const std::vector<std::string> wire = Wire();
    // The steps and the wire lines must pair up one to one, because the checks below pick lines by
    // their index in the list above.
    ASSERT_EQ(wire.size(), steps.size());
    EXPECT_EQ(wire[2].substr(0, wire[2].find(" data=")), "cmd=Set keys=2/0/0,12/0/0,5/1/2049,29/0/0");
    // Six letters and 34 zero bytes, or 68 hex digits, make up the 40 bytes of lcName.
    EXPECT_EQ(Data(wire, 2), Hex({'S', 'k', 'e', 't', 'c', 'h'}) + std::string(68, '0')) << "zero after the terminator";
    EXPECT_EQ(Data(wire, 3), std::string(32, '0')) << "a Get sends its buffer";
    EXPECT_EQ(Data(wire, 4).substr(0, 4), "0400") << "CXO_MESSAGES in the platform word";
    EXPECT_EQ(Data(wire, 5), "1100") << "CXO_SYSTEM and the service's bit 4";
    // Hex digits 4 to 7 are bytes 2 and 3 of the platform record; F07F is 0x7FF0 with the low byte
    // first.
    EXPECT_EQ(Data(wire, 7).substr(4, 4), "F07F") << "the message base";
    EXPECT_EQ(Data(wire, 8), "6400");
    // The service counts the origin from the other end of the axis: 27941 - 100 - 1000 = 26841.
    // Dropping the extent from the sum would place the rectangle's opposite edge there instead.
    EXPECT_EQ(Data(wire, 16), Le32Hex(10) + Le32Hex(kHeight - 100 - 1000) + Le32Hex(0)) << "y turned over";
    // The output extent is not turned over: -1080 goes out with its sign, and z is taken from the
    // record.
    EXPECT_EQ(Data(wire, 21), Le32Hex(1920) + Le32Hex(static_cast<std::uint32_t>(-1080)) + Le32Hex(9));
    EXPECT_EQ(Data(wire, 23), "01");
    // A LOGCONTEXTA has system sensitivities for x and y only, so the third value is filled with
    // 0.
    EXPECT_EQ(Data(wire, 28), Le32Hex(0x10000) + Le32Hex(0x20000) + Le32Hex(0)) << "z of the system sensitivity";
    EXPECT_EQ(Data(wire, 29), "0300");
    EXPECT_EQ(Data(wire, 30), "0100");
    EXPECT_TRUE(TakeTraceLines().empty());
}

TEST_F(ContextTranslation, WhatIsWrittenReadsBack)
{
    // Bit 4 (0x10) is in every value read, whether it was written or not, so 0x0005 returns as
    // 0x0015 and 0x0020 as 0x0010.
    const struct {
        UINT written, read;
    } options[] = {
        {CXO_SYSTEM | CXO_MESSAGES, 0x0015},  // bit 4 comes back from the mapping options
        {0x0020, 0x0010},                     // bit 5 is kept nowhere
        {CXO_CSRMESSAGES | CXO_MARGIN | CXO_MGNINSIDE, 0xC018},
    };
    const std::uint32_t handle = CreateContext(0);
    for (const auto& c : options) {
        SCOPED_TRACE(c.written);
        LOGCONTEXTA record = SampleRecord();
        record.lcOptions = c.written;
        ASSERT_TRUE(SetContext(0, handle, record));
        LOGCONTEXTA read;
        // The fill makes a field that GetContext leaves out show up in the byte comparison at the
        // end.
        std::memset(&read, 0xEE, sizeof read);
        ASSERT_TRUE(GetContext(0, handle, read));
        EXPECT_EQ(read.lcOptions, c.read);
        EXPECT_EQ(read.lcStatus, CXS_DISABLED | CXS_ONTOP) << "a new context, alone on its tablet";
        EXPECT_EQ(read.lcDevice, 0u) << "from the handle";
        // Options and status are the two fields that may differ from what was written. They are
        // checked on their own above and then copied over, so that the comparison can cover the
        // whole record.
        record.lcOptions = c.read;
        record.lcStatus = read.lcStatus;
        EXPECT_EQ(std::memcmp(&record, &read, sizeof read), 0) << "every other field as written";
    }
}

TEST_F(ContextTranslation, TheOwnerWindowGoesIntoThePlatformRecordAlone)
{
    const std::uint32_t handle = CreateContext(0);
    LOGCONTEXTA record = SampleRecord();
    ASSERT_TRUE(SetContext(0, handle, record));
    EXPECT_EQ(SetInfoCtxHwnd(0, handle, reinterpret_cast<HWND>(0x12345)), 0u);
    std::uint8_t platform[16] = {};
    EXPECT_EQ(GetSetInfoCtxContextData(ECommand::Get, 0, handle, platform), 0u);
    // The option word 0x0004 is at byte 0 and the message base 0x7FF0 at byte 2, both kept from
    // SetContext. The window 0x12345 is at byte 8, low byte first. The value is only stored here,
    // so it need not be a real window.
    const std::uint8_t expected[16] = {0x04, 0, 0xF0, 0x7F, 0, 0, 0, 0, 0x45, 0x23, 0x01, 0};
    EXPECT_EQ(std::memcmp(platform, expected, sizeof platform), 0);
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDPlatformData).Times(1));
    // A failed step answers 65535 and a successful one 0. The result must not be read as a BOOL.
    EXPECT_EQ(SetInfoCtxHwnd(0, handle, nullptr), 65535u);
}

// An all-tablets handle names the copy on the first tablet and reports lcDevice −1.
TEST_F(ContextTranslation, AnAllTabletsHandleReadsTheFirstTabletsCopy)
{
    UseSetup("two-tablets.ini");
    // Three contexts give tablet 3 a number 3, handle 0x2003 = 8195, while tablet 7 has only
    // number 1. The read can therefore succeed only through the first tablet.
    for (int i = 0; i < 3; ++i)
        CreateContext(3);
    CreateContext(7);
    Service().Log().Clear();
    LOGCONTEXTA read;
    ASSERT_TRUE(GetContext(-1, 0x0003, read));
    EXPECT_EQ(read.lcDevice, 0xFFFFFFFFu);
    const std::vector<std::string> wire = Wire();
    ASSERT_GE(wire.size(), 3u);
    EXPECT_EQ(wire[0], "cmd=Get keys=2/3/0,275/0/0 data=") << "the first tablet's system ID";
    EXPECT_NE(wire[2].find("keys=2/0/3,12/0/0,5/1/8195,29/0/0"), std::string::npos) << wire[2];
}

TEST_F(ContextTranslation, AStepThatFailsStopsTheRecordThere)
{
    const std::uint32_t handle = CreateContext(0);
    LOGCONTEXTA record = SampleRecord();
    ASSERT_TRUE(SetContext(0, handle, record));
    // The locks are read after the name and the status but before the packet data, so the fault
    // splits the record into a part already filled and a part never reached.
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDLocks).Times(1));
    LOGCONTEXTA read;
    std::memset(&read, 0xEE, sizeof read);
    EXPECT_FALSE(GetContext(0, handle, read));
    EXPECT_STREQ(read.lcName, "Sketch");
    EXPECT_EQ(read.lcStatus, CXS_DISABLED | CXS_ONTOP);
    // The fields not reached are 0 and not 0xEE, so GetContext clears the record before its first
    // step.
    EXPECT_EQ(read.lcLocks, 0u);
    EXPECT_EQ(read.lcPktData, 0u) << "not read: zero";
    const std::vector<std::string> lines = TakeTraceLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "GetContext - GetInfoCtxLocks failed\r\n");

    // SetContext reads the output extent before writing it, and the single fault hits that read.
    // This is why the trace names a Get step within SetContext.
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDOutputExtent).Times(1));
    EXPECT_FALSE(SetContext(0, handle, record));
    EXPECT_EQ(TakeTraceLines().back(), "SetContext - GetInfoCtxOutExt failed\r\n");
}

TEST_F(ContextTranslation, ATabletWithoutAxesIsNotTouched)
{
    const std::uint32_t handle = CreateContext(0);
    Service().Log().Clear();
    // The fault has no count and stays for both calls below. SetContext needs the y axis to turn
    // the origin over, so it gives up at the first axis before anything is written.
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDDimensions));
    LOGCONTEXTA record = SampleRecord();
    EXPECT_FALSE(SetContext(0, handle, record));
    EXPECT_EQ(Steps(), std::vector<std::string>{"Get 92"});
    EXPECT_EQ(TakeTraceLines().back(), "SetContext - WTInfoDvcDim failed (X_AXIS)\r\n");
    LOGCONTEXTA read;
    std::memset(&read, 0xEE, sizeof read);
    EXPECT_FALSE(GetContext(0, handle, read));
    EXPECT_EQ(TakeTraceLines().back(), "GetContext - WTInfoDvcDim failed\r\n");
    // Even a failure at the very first step leaves a zeroed record and not the caller's old bytes.
    const LOGCONTEXTA zero = {};
    EXPECT_EQ(std::memcmp(&read, &zero, sizeof read), 0);
}

// Bit 9 of the handle marks the service's own contexts: on a tablet other than 0 their input
// rectangle and z output range stay the service's.
TEST_F(ContextTranslation, ARestrictedContextKeepsItsInputRectangleAndZ)
{
    const Answer axes{0, std::vector<std::uint8_t>(48, 0), {}};
    // Apart from the axes, each request is answered with its own data. A Get therefore returns the
    // buffer it sent, and the z extent "read" from the service is 0, distinct from the 9 in the
    // record.
    UseAnswers([&](const Request& request) {
        return request.Parameter() == EParameterIDDimensions ? axes : Answer{0, request.data, {}};
    });
    LOGCONTEXTA record = SampleRecord();
    // 0x1201 is 0x1000 for tablet field 2, system ID 1, then 0x200 for bit 9, and number 1.
    ASSERT_TRUE(SetContext(1, 0x1201, record));
    std::vector<std::string> steps = Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "Set 60") + std::count(steps.begin(), steps.end(), "Get 60"), 0);
    const std::vector<std::string> wire = Wire();
    const auto outExtent = std::find_if(wire.begin(), wire.end(), [](const std::string& line) {
        return line.starts_with("cmd=Set") && line.find(",63/0/0") != std::string::npos;
    });
    // Stops the test before the iterator is dereferenced if no output extent was written.
    ASSERT_NE(outExtent, wire.end());
    EXPECT_TRUE(outExtent->ends_with(Le32Hex(1920) + Le32Hex(static_cast<std::uint32_t>(-1080)) + Le32Hex(0)))
        << "z as the service had it";

    Service().Log().Clear();
    // 0x0A01 also has bit 9 set, but its tablet field is 1, system ID 0, so the input rectangle is
    // written as usual.
    ASSERT_TRUE(SetContext(0, 0x0A01, record));
    steps = Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "Set 60"), 1) << "tablet 0 is not restricted";
}

}  // namespace
}  // namespace qor::test
