#include "diag/dump_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "diag/dump.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Where the tests pretend the caller's buffer lives; the dump prints it, never reads it.
constexpr uint32_t kBufferAddress = 0x0012FF40;
// A 40-byte name followed by 33 fields of four bytes: 40 + 132 = 172.
constexpr uint32_t kLogContextBytes = 172;

// Collects the lines in the order in which the formatter emits them. Each view is copied into a
// string, so nothing here depends on how long the formatter keeps its text.
std::vector<std::string> Lines(const qor::DumpCall& call)
{
    std::vector<std::string> lines;
    qor::FormatCallRecord(call, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// Joins the lines without a separator, because a line that was not cut brings its own line feed.
std::string Record(const qor::DumpCall& call)
{
    std::string record;
    for (const std::string& line : Lines(call))
        record += line;
    return record;
}

// Lays the values out as a 32-bit little-endian program would store them, whatever the byte order
// of the machine running the test: 0x0012FF40 becomes 40 FF 12 00.
Bytes Dwords(std::initializer_list<uint32_t> values)
{
    Bytes bytes;
    for (uint32_t value : values) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
    return bytes;
}

// The terminating zero is counted in the size, so InfoCall reports one byte more than the text has
// characters. A case that needs unterminated text has to build its Bytes directly.
Bytes Text(std::string_view text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// Overwrites four existing bytes, low byte first, and does not grow the vector. A field that would
// reach past the end makes at() throw, which fails the test instead of writing outside the record.
void Put32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<unsigned char>(value >> (8 * i));
}

// A WTInfoA call that returned exactly the bytes of `output`: the dump may read those and no
// more (the sanitizer catches a read past the vector).
qor::DumpCall InfoCall(uint32_t categoryCode, uint32_t index, const Bytes& output)
{
    // The call keeps a pointer into output, not a copy, so output must outlive the formatting. A
    // temporary passed as in Lines(InfoCall(1, 1, Text(...))) lasts until the end of that full
    // expression, which is long enough; storing the DumpCall first would leave it dangling.
    const auto reported = static_cast<uint32_t>(output.size());
    return {"INFO", reported, output.data(), kBufferAddress, 0, categoryCode, index, 0};
}

// The data lines of a WTInfoA record: everything after the header and the Result line.
std::string DataLines(const qor::DumpCall& call)
{
    // Skipping a fixed two lines works because InfoCall passes a buffer size of 0: a nonzero size
    // would put a "Buffer size" line before the result and shift the data by one.
    const std::vector<std::string> lines = Lines(call);
    std::string data;
    for (size_t i = 2; i < lines.size(); ++i)
        data += lines[i];
    return data;
}

// Builds one full log context whose fields mostly differ, so that a field read from the wrong
// offset tends to show in the text. kSampleLogContextLines is the expected dump of exactly these
// values: change the two together.
Bytes SampleLogContext()
{
    // The vector starts zeroed, so the 11 characters of the name are followed by their terminator
    // and the unused rest of the 40 bytes.
    Bytes record(kLogContextBytes);
    const std::string_view name = "Pen Context";
    std::copy(name.begin(), name.end(), record.begin());
    const std::pair<size_t, uint32_t> fields[] = {
        {40, 0x8005},   {44, 0x5},         {48, 0x1F},        {52, 0x7FF0},   {56, 0},
        {60, 100},      {64, 0x1E0},       {68, 0},           {72, 0x480},    {76, 0xFFFFFFFF},
        {80, 0x2},      {84, 0},           {88, 0},           {92, 0},        {96, 15200},
        {100, 9500},    {104, 1023},       {108, 0},          {112, 0},       {116, 0},
        {120, 1920},    {124, 0xFFFFFBC8}, {128, 0},          {132, 0x10000}, {136, 0x10000},
        {140, 0x10000}, {144, 0},          {148, 0xFFFFF880}, {152, 0},       {156, 3840},
        {160, 1080},    {164, 0x10000},    {168, 0x8000},
    };
    // The offsets run from 40 to 168 in steps of four and cover each field after the name.
    // Negative numbers are given in two's complement: 0xFFFFFBC8 at 124 is -1080 and 0xFFFFF880 at
    // 148 is -1920.
    for (const auto& [offset, value] : fields)
        Put32(record, offset, value);
    return record;
}

// Shows the form of each kind of field: flag words with their names and a space after each name,
// origins and extents as signed decimals, and sensitivities as bare hexadecimal, so that 0x10000
// reads 10000. The button masks and an empty lcPktMode have no names after the brackets.
constexpr const char* kSampleLogContextLines =
    "lcName: Pen Context\n"
    "lcOptions: (0x8005)CXO_MARGIN CXO_MESSAGES CXO_SYSTEM \n"
    "lcStatus: (0x5)CXS_ONTOP CXS_DISABLED \n"
    "lcLocks: (0x1F)CXL_SYSOUT CXL_MARGIN CXL_SENSITIVITY CXL_INASPECT CXL_INSIZE \n"
    "lcMsgBase: 32752\n"
    "lcDevice: 0\n"
    "lcPktRate: 100\n"
    "lcPktData: (0x1E0)PK_Y PK_X PK_BUTTONS PK_CURSOR \n"
    "lcPktMode: (0x0)\n"
    "lcMoveMask: (0x480)PK_NORMAL_PRESSURE PK_X \n"
    "lcBtnDnMask: (0xFFFFFFFF)\n"
    "lcBtnUpMask: (0x2)\n"
    "lcIn Org: 0,0,0  Ext: 15200,9500,1023\n"
    "lcOut Org: 0,0,0  Ext: 1920,-1080,0\n"
    "lcSens: 10000,10000,10000\n"
    "lcSysMode: (0)FALSE\n"
    "lcSys Org: -1920,0  Ext: 3840,1080\n"
    "lcSysSens: 10000,8000\n";

// Compares records from the header to the last data line, so a missing, extra or reordered line
// fails too.
TEST(DumpFormat, WholeRecordsOfRepresentativeCalls)
{
    const Bytes context = SampleLogContext();
    const Bytes hardware = Dwords({0x5});
    struct Case {
        const char* name;
        qor::DumpCall call;
        std::string expected;
    };
    // The second member of a call is the handle when the category is kDumpCategoryIntegerResult,
    // and the seventh is then the result: 0x00010203 and 1 give "Result: 1" and "Context:
    // 0x00010203". With kDumpCategoryHandleResult the second member is itself the result. Both
    // categories print as "Category 999, Index 0". A zero result with a buffer prints the address
    // instead of the contents, as the failing WTOpenA shows.
    const Case cases[] = {
        {"WTClose of a handle that succeeds",
         {"WTClose", 0x00010203, nullptr, 0, 0, kDumpCategoryIntegerResult, 1, 0},
         "\n(Kestrel_Slate)Function: WTClose, Value 0, Category 999, Index 0\n"
         "Result: 1\n"
         "Context: 0x00010203\n"
         "No buffer provided\n"},
        {"WTOpenA that fails with a record given",
         {"WTOpen", 0, context.data(), kBufferAddress, 1, kDumpCategoryHandleResult, 0, 0},
         "\n(Kestrel_Slate)Function: WTOpen, Value 1, Category 999, Index 0\n"
         "Result-Context: 0x00000000\n"
         "No data; buffer 0x0012FF40\n"},
        {"WTGetA that succeeds: the whole caller's record",
         {"WTGet", 0x00ABCDEF, context.data(), kBufferAddress, 0, kDumpCategoryIntegerResult, 1, 0},
         std::string("\n(Kestrel_Slate)Function: WTGet, Value 0, Category 999, Index 0\n"
                     "Result: 1\n"
                     "Context: 0x00ABCDEF\n") +
             kSampleLogContextLines},
        {"WTRestore that opens a context",
         {"WTRestore", 0xFFFF0102, context.data(), kBufferAddress, 1, kDumpCategoryHandleResult, 0,
          0},
         std::string("\n(Kestrel_Slate)Function: WTRestore, Value 1, Category 999, Index 0\n"
                     "Result-Context: 0xFFFF0102\n") +
             kSampleLogContextLines},
        {"WTInfoA(WTI_DEVICES + 2, DVC_HARDWARE)",
         {"INFO WTI_DEVICES", 4, hardware.data(), kBufferAddress, 2, 100, 2, 0},
         "\n(Kestrel_Slate)Function: INFO WTI_DEVICES, Value 2, Category 100, Index 2\n"
         "Result: 4\n"
         "Hardware: (0x5)HWC_INTEGRATED HWC_HARDPROX \n"},
        {"WTInfoA with a null lpOutput",
         {"INFO WTI_INTERFACE", 40, nullptr, 0, 0, 1, 1, 0},
         "\n(Kestrel_Slate)Function: INFO WTI_INTERFACE, Value 0, Category 1, Index 1\n"
         "Result: 40\n"
         "No buffer provided\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Record(c.call), c.expected) << c.name;
}

// Pins the rule for the Context line: an integer result is followed by the handle when the two
// differ. Handle 7 with result 0 prints both, while 1 with 1, or 0 with 0, prints the result
// alone.
TEST(DumpFormat, HeaderAndResultLines)
{
    struct Case {
        const char* name;
        qor::DumpCall call;
        std::string expected;
    };
    // The last row needs a pointer that is not null but has no bytes to read, because a null one
    // would give "No buffer provided" instead of the address.
    const Case cases[] = {
        {"integer result equal to the handle: no Context line",
         {"WTEnable", 1, nullptr, 0, 1, kDumpCategoryIntegerResult, 1, 0},
         "\n(Kestrel_Slate)Function: WTEnable, Value 1, Category 999, Index 0\nResult: 1\n"
         "No buffer provided\n"},
        {"integer result with no handle: no Context line",
         {"WTConfig", 0, nullptr, 0, 0, kDumpCategoryIntegerResult, 0, 0},
         "\n(Kestrel_Slate)Function: WTConfig, Value 0, Category 999, Index 0\nResult: 0\n"
         "No buffer provided\n"},
        {"failed integer result keeps the handle",
         {"WTOverlap", 7, nullptr, 0, -1, kDumpCategoryIntegerResult, 0, 0},
         "\n(Kestrel_Slate)Function: WTOverlap, Value -1, Category 999, Index 0\nResult: 0\n"
         "Context: 0x00000007\nNo buffer provided\n"},
        {"a buffer size adds its line before the result",
         {"WTSave", 0x20, nullptr, 0, 0, kDumpCategoryIntegerResult, 0x20, 16},
         "\n(Kestrel_Slate)Function: WTSave, Value 0, Category 999, Index 0\nBuffer size: 16\n"
         "Result: 32\nNo buffer provided\n"},
        {"unsigned values beyond INT_MAX show signed",
         {"INFO Unknown", 0xFFFFFFFF, nullptr, 0, 0, 0xFFFF, 0xFFFFFFFF, 0},
         "\n(Kestrel_Slate)Function: INFO Unknown, Value 0, Category 65535, Index -1\nResult: "
         "-1\n"
         "No buffer provided\n"},
        {"a zero WTInfoA result shows the buffer's address",
         {"INFO WTI_CURSORS", 0, reinterpret_cast<const unsigned char*>(""), 0xFEDCBA98, 5, 200, 1,
          0},
         "\n(Kestrel_Slate)Function: INFO WTI_CURSORS, Value 5, Category 200, Index 1\nResult: "
         "0\n"
         "No data; buffer 0xFEDCBA98\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Record(c.call), c.expected) << c.name;
}

// A 64-bit process writes every pointer at its full width, as its runtime prints one: sixteen
// digits, an address above 4 GiB whole, and the context handles as wide.
TEST(DumpFormat, PointersOfA64BitProcessKeepTheirSixteenDigits)
{
    constexpr uint64_t kHighAddress = 0x000001F23456789AULL;
    constexpr uint32_t kDigits = 16;
    const Bytes context = SampleLogContext();
    const Bytes word = Dwords({0});
    struct Case {
        const char* name;
        qor::DumpCall call;
        std::string expected;
    };
    const Case cases[] = {
        {"WTClose: the handle",
         {"WTClose", 0x00010203, nullptr, 0, 0, kDumpCategoryIntegerResult, 1, 0, kDigits},
         "\n(Kestrel_Slate)Function: WTClose, Value 0, Category 999, Index 0\n"
         "Result: 1\n"
         "Context: 0x0000000000010203\n"
         "No buffer provided\n"},
        {"WTOpenA that fails: no handle, and the record's address",
         {"WTOpen", 0, context.data(), kHighAddress, 1, kDumpCategoryHandleResult, 0, 0, kDigits},
         "\n(Kestrel_Slate)Function: WTOpen, Value 1, Category 999, Index 0\n"
         "Result-Context: 0x0000000000000000\n"
         "No data; buffer 0x000001F23456789A\n"},
        {"WTInfoA(WTI_EXTENSIONS, EXT_CURSORS): an address line",
         {"INFO WTI_EXTENSIONS", 4, word.data(), kHighAddress, 0, 300, 9, 0, kDigits},
         "\n(Kestrel_Slate)Function: INFO WTI_EXTENSIONS, Value 0, Category 300, Index 9\n"
         "Result: 4\n"
         "Cursors: 0x000001F23456789A\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Record(c.call), c.expected) << c.name;
}

TEST(DumpFormat, EveryLineKind)
{
    // The smallest int has the longest decimal form, 11 characters with its sign, so it shows
    // whether a number gets cut.
    constexpr int32_t kMin = INT_MIN;
    // Bytes 0 to 30 and then 255: the last one shows that all 32 entries are printed and that a
    // byte above 127 is not taken as negative.
    Bytes buttons;
    for (unsigned char b = 0; b < 32; ++b)
        buttons.push_back(b == 31 ? 255 : b);
    struct Case {
        uint32_t category, index;
        Bytes output;
        std::string expected;
    };
    // Some answers have a layout of their own. An axis is minimum, maximum, units and resolution,
    // but the resolution is printed before the units: {0, 15200, 1, 0x03E80000} gives
    // "0,15200,0x3E80000,(1)TU_INCHES". A curve begins with its count, so {3, 0, 511, 1023} prints
    // three numbers and {0} prints the label alone.
    const Case cases[] = {
        // integers: 32-bit signed, 16-bit and 8-bit fields widened without sign
        {1, 4, Dwords({2}), "NumDevices: 2\n"},
        {2, 1, Dwords({0xFFFFFFFF}), "Open Contexts: -1\n"},
        {3, 22, Dwords({1920}), "lcOutExyX: 1920\n"},
        {1, 2, {0xFF, 0xFF}, "SpecVersion: 65535\n"},
        {1, 3, {0x04, 0x01}, "ImpVersion: 260\n"},
        {200, 4, {0xFF}, "NumButtons: 255\n"},
        // hexadecimal, with and without brackets
        {200, 15, Dwords({0xABCDEF01}), "PhysicalID: (0xABCDEF01)\n"},
        {400, 25, Dwords({0x1A0000}), "lcSensX: 1A0000\n"},
        // addresses: the buffer's own, as eight upper-case digits
        {1, 0, Dwords({0}), "WTI_INTERFACE All: 0x0012FF40\n"},
        {300, 9, Dwords({0}), "Cursors: 0x0012FF40\n"},
        {200, 6, Text("Tip"), "ButtonNames: 0x0012FF40\n"},
        // texts, written as they stand
        {100, 1, Text("Tablet"), "Name: Tablet\n"},
        {100, 19, Text("100% %s"), "PNPID: 100% %s\n"},
        // booleans
        {2, 6, Dwords({1}), "System: (1)TRUE\n"},
        {200, 2, Dwords({0}), "Active: (0)FALSE\n"},
        {3, 28, Dwords({2}), "lcSysMode: (2)TRUE\n"},
        // flag lines: every name of its list in order, or none
        {2, 4, Dwords({0x3FFF}),
         "PktData: (0x3FFF)PK_ROTATION PK_ORIENTATION PK_TANGENT_PRESSURE PK_NORMAL_PRESSURE "
         "PK_Z "
         "PK_Y PK_X PK_BUTTONS PK_CURSOR PK_SERIAL_NUMBER PK_CHANGED PK_TIME PK_STATUS "
         "PK_CONTEXT \n"},
        {200, 17, Dwords({0}), "MinPktData: (0x0)\n"},
        {3, 2, Dwords({0xC00F}),
         "lcOptions: (0xC00F)CXO_MARGIN CXO_MGNINSIDE CXO_CSRMESSAGES CXO_MESSAGES CXO_PEN "
         "CXO_SYSTEM \n"},
        {4, 3, Dwords({0x6}), "lcStatus: (0x6)CXS_ONTOP CXS_OBSCURED \n"},
        {500, 4, Dwords({0x9}), "lcLocks: (0x9)CXL_MARGIN CXL_INSIZE \n"},
        {100, 2, Dwords({0xFFFFFFFF}),
         "Hardware: (0xFFFFFFFF)HWC_INTEGRATED HWC_TOUCH HWC_HARDPROX HWC_PHYSID_CURSORS \n"},
        {200, 19, Dwords({0x7}), "Capabilities: (0x7)CRC_MULTIMODE CRC_AGGREGATE CRC_INVERT \n"},
        // axes and their units
        {100, 12, Dwords({0, 15200, 1, 0x03E80000}),
         "CapabilitiesX: 0,15200,0x3E80000,(1)TU_INCHES\n"},
        {100, 13, Dwords({0xFFFFFFFF, 9500, 0, 0}), "CapabilitiesY: -1,9500,0x0,(0)TU_NONE\n"},
        {100, 14, Dwords({0, 1023, 2, 0x10000}),
         "CapabilitiesZ: 0,1023,0x10000,(2)TU_CENTIMETERS\n"},
        {100, 15, Dwords({0, 1023, 4, 0}), "NormalPressure: 0,1023,0x0,(4)Unknown\n"},
        {100, 16, Dwords({0, 1023, 0xFFFFFFFF, 0}), "TanPressure: 0,1023,0x0,(-1)Unknown\n"},
        {100, 17, Dwords({0, 3600, 3, 0x0E100000, 0xFFFFFC7C, 900, 3, 1, 0, 3599, 3, 2}),
         "OrientationAzimuth: 0,3600,0xE100000,(3)TU_CIRCLE\n"
         "OrientationAltitude: -900,900,0x1,(3)TU_CIRCLE\n"
         "OrientationTwist: 0,3599,0x2,(3)TU_CIRCLE\n"},
        {100, 18, Dwords({1, 2, 0, 3, 4, 5, 1, 6, 7, 8, 2, 9}),
         "RotationPitch: 1,2,0x3,(0)TU_NONE\n"
         "RotationRoll: 4,5,0x6,(1)TU_INCHES\n"
         "RotationYaw: 7,8,0x9,(2)TU_CENTIMETERS\n"},
        // pairs of integers
        {200, 10, Dwords({20, 200}), "NormalPressureMarks: 20 200\n"},
        {200, 13, Dwords({0, 0xFFFFFFFF}), "TanPressureMarks: 0 -1\n"},
        {300, 4, Dwords({12, 4}), "Size: Abs 12, Rel 4\n"},
        // byte maps and curves
        {200, 7, buttons,
         "ButtonMap: 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 "
         "28 29 "
         "30 255 \n"},
        {200, 8, Bytes(32, 1),
         "SystemButtonMap: 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 \n"},
        {200, 11, Dwords({3, 0, 511, 1023}), "NormalPressureCurve: 0 511 1023 \n"},
        {200, 14, Dwords({0}), "TanPressureCurve: \n"},
        // numbers of more than four characters are written in full
        {200, 11, Dwords({3, 10000, static_cast<uint32_t>(-1000), static_cast<uint32_t>(kMin)}),
         "NormalPressureCurve: 10000 -1000 -2147483648 \n"},
        // indexes a table does not list
        {1, 11, Dwords({0}), "Unknown index: 11\n"},
        {2, 9, Dwords({0}), "Unknown index: 9\n"},
        {100, 20, Dwords({0}), "Unknown index: 20\n"},
        {200, 21, Dwords({0}), "Unknown index: 21\n"},
        {300, 10, Dwords({0}), "Unknown index: 10\n"},
        {300, 0xFFFFFFFF, Dwords({0}), "Unknown index: -1\n"},
        {3, 35, Dwords({0}), ""},
    };
    // An empty expectation means that no data line may appear at all. Log context index 35 in
    // category 3 is such a case, where the other categories tested here answer "Unknown index".
    for (const auto& c : cases) {
        EXPECT_EQ(DataLines(InfoCall(c.category, c.index, c.output)), c.expected)
            << "category " << c.category << ", index " << c.index;
    }
}

// Neighbouring rows pin both sides of each edge: 193 still answers as devices and 194 as cursors,
// 298 as cursors and 299 with nothing. Of 299, 300 and 301, extensions answer at 300 alone, and
// log contexts are found at 3, 4, from 399 to 598 and at 999.
TEST(DumpFormat, CategoryRangesAndTheirBoundaries)
{
    // Index 0 with four zero bytes: each table answers with its first line, and the context
    // record has room for nothing but its name.
    const Bytes output = Dwords({0});
    // The first zero byte ends the name at once, and the next field would need bytes 40 to 43 of
    // an answer that has four.
    const std::string context = "lcName: \n";
    struct Case {
        uint32_t category;
        std::string expected;
    };
    const Case cases[] = {
        {0, ""},
        {1, "WTI_INTERFACE All: 0x0012FF40\n"},
        {2, "WTI_STATUS All: 0x0012FF40\n"},
        {3, context},
        {4, context},
        {5, ""},
        {98, ""},
        {99, "WTI_DEVICES All: 0x0012FF40\n"},
        {100, "WTI_DEVICES All: 0x0012FF40\n"},
        {193, "WTI_DEVICES All: 0x0012FF40\n"},
        {194, "WTI_CURSORS All: 0x0012FF40\n"},
        {298, "WTI_CURSORS All: 0x0012FF40\n"},
        {299, ""},
        {300, "WTI_EXTENSIONS All: 0x0012FF40\n"},
        {301, ""},
        {398, ""},
        {399, context},
        {400, context},
        {500, context},
        {598, context},
        {599, ""},
        {996, ""},
        {999, context},
        {1000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataLines(InfoCall(c.category, 0, output)), c.expected)
            << "category " << c.category;
}

// The limit counts the line feed, so a line that is too long keeps its first 199 characters and
// ends without one.
TEST(DumpFormat, LinesAreCutAt199Characters)
{
    // "WintabID: " is 10 characters: 188 more and the line feed fill the line exactly.
    const std::vector<std::string> whole = Lines(InfoCall(1, 1, Text(std::string(188, 'x'))));
    // ASSERT stops the test before whole[2] is read from a vector that may be shorter.
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[2], "WintabID: " + std::string(188, 'x') + "\n");

    // 10 characters of label leave room for 189 of the 300; the line feed falls beyond the limit
    // and is lost.
    const std::vector<std::string> cut = Lines(InfoCall(1, 1, Text(std::string(300, 'x'))));
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[2], "WintabID: " + std::string(189, 'x'));

    // The record goes on after a cut line.
    const Bytes context = SampleLogContext();
    // The header starts with 26 characters, counting its leading line feed, so 173 of the 250 fit
    // and the Value, Category and Index parts disappear.
    const std::string longLabel(250, 'L');
    // Handle and result are both 1, so no Context line follows the result and the data begins at
    // lines[2].
    const qor::DumpCall get{
        longLabel, 1, context.data(), kBufferAddress, 0, kDumpCategoryIntegerResult, 1, 0};
    const std::vector<std::string> lines = Lines(get);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "\n(Kestrel_Slate)Function: " + std::string(173, 'L'));
    EXPECT_EQ(lines[1], "Result: 1\n");
    EXPECT_EQ(lines[2], "lcName: Pen Context\n");
}

// Unlike other lines, a curve is not cut in the middle of a number: numbers stop while the line
// feed still fits, so the line stays complete.
TEST(DumpFormat, CurveLinesStopBeforeTheyWouldBeCut)
{
    constexpr uint32_t kMin = static_cast<uint32_t>(INT_MIN);
    // 11 characters and the space after them, 12 in all, is the most that one number takes.
    const std::string widest = "-2147483648 ";
    struct Case {
        const char* name;
        uint32_t index;
        std::vector<uint32_t> curve;
        std::string expected;
    };
    // Element 0 is the count and 16 numbers follow. 18 + 15 * 12 + 1 = 199, so the sixteenth is
    // dropped although the answer contains it.
    std::vector<uint32_t> fifteenFit(17, kMin);
    fifteenFit[0] = 16;
    // 14 widest numbers bring the line to 21 + 168 = 189 characters, and "12345678 " with the line
    // feed makes 199. The final "1 " would need two more, which tests that a short number does not
    // slip in either.
    std::vector<uint32_t> lastFitsExactly(17, kMin);
    lastFitsExactly[0] = 16;
    lastFitsExactly[15] = 12345678;
    lastFitsExactly[16] = 1;
    std::string fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen += widest;
    // Dropping one number from the front leaves fourteen, as all fifteen are the same.
    std::string fourteen = fifteen.substr(widest.size());
    const Case cases[] = {
        // "TanPressureCurve: " is 18 characters; 15 widest numbers and the line feed make 199
        {"the sixteenth number no longer fits", 14, fifteenFit,
         "TanPressureCurve: " + fifteen + "\n"},
        // "NormalPressureCurve: " is 21: 14 widest, "12345678 " and the line feed make 199
        {"even a short number after a full line is left out", 11, lastFitsExactly,
         "NormalPressureCurve: " + fourteen + "12345678 \n"},
    };
    for (const auto& c : cases) {
        Bytes output;
        for (uint32_t v : c.curve) {
            const Bytes one = Dwords({v});
            output.insert(output.end(), one.begin(), one.end());
        }
        const std::string line = DataLines(InfoCall(200, c.index, output));
        EXPECT_EQ(line, c.expected) << c.name;
        // Checks that the expected texts themselves reach the limit exactly; a line that was
        // merely short would not test the edge.
        EXPECT_EQ(line.size(), 199u) << c.name;
    }
}

// Each answer ends inside or just before something the formatter would print. Fixed-size values
// are then left out whole, while texts, curves and multi-axis answers show the part that is
// complete. As the vector ends where the reported size does, a sanitizer build also catches a read
// that leaves no trace in the text.
TEST(DumpFormat, ReadsNothingBeyondTheReportedBytes)
{
    // Exactly as long as the name field and without a zero, so the name has to end at the field's
    // edge.
    const Bytes unterminatedName(40, 'n');
    struct Case {
        const char* name;
        uint32_t category, index;
        Bytes output;
        std::string expected;
    };
    // An axis takes 16 bytes, so ten dwords hold two whole axes and half of a third, and two lines
    // are expected. The curve count is not trusted: 0xFFFFFFFF followed by two numbers prints two,
    // and a count of 2 over ten bytes prints the one that is whole.
    const Case cases[] = {
        {"axis one byte short", 100, 12, Bytes(15), ""},
        {"third axis not whole", 100, 17, Dwords({1, 2, 0, 3, 4, 5, 1, 6, 7, 8}),
         "OrientationAzimuth: 1,2,0x3,(0)TU_NONE\nOrientationAltitude: 4,5,0x6,(1)TU_INCHES\n"},
        {"byte map one byte short", 200, 7, Bytes(31), ""},
        {"second integer missing", 200, 10, Bytes(7), ""},
        {"extension size missing", 300, 4, Dwords({12}), ""},
        {"16-bit field of one byte", 1, 2, Bytes(1), ""},
        {"32-bit field of three bytes", 1, 4, Bytes(3), ""},
        {"flags of three bytes", 2, 4, Bytes(3), ""},
        {"unterminated text ends at the extent", 100, 1, Bytes {'T', 'a', 'b'}, "Name: Tab\n"},
        {"curve count beyond the extent", 200, 11, Dwords({0xFFFFFFFF, 5, 6}),
         "NormalPressureCurve: 5 6 \n"},
        {"curve element cut in half", 200, 14, Bytes {2, 0, 0, 0, 9, 0, 0, 0, 9, 0},
         "TanPressureCurve: 9 \n"},
        {"curve without its count", 200, 11, Bytes(3), ""},
        {"whole context of 40 unterminated bytes", 3, 0, unterminatedName,
         "lcName: " + std::string(40, 'n') + "\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataLines(InfoCall(c.category, c.index, c.output)), c.expected) << c.name;
}

// Fields printed together on one line appear together or not at all: the input area's line needs
// its last byte, so 107 bytes end with lcBtnUpMask and 108 with lcIn.
TEST(DumpFormat, WholeContextOfAShortAnswerStopsAtTheLastWholeField)
{
    const Bytes full = SampleLogContext();
    struct Case {
        uint32_t reported;
        const char* lastLine;
    };
    // Fields end at 64 (lcPktRate), 108 (input area), 171 is one byte short of lcSysSens.
    const Case cases[] = {
        {63, "lcDevice: 0\n"},
        {64, "lcPktRate: 100\n"},
        {107, "lcBtnUpMask: (0x2)\n"},
        {108, "lcIn Org: 0,0,0  Ext: 15200,9500,1023\n"},
        {171, "lcSys Org: -1920,0  Ext: 3840,1080\n"},
        {172, "lcSysSens: 10000,8000\n"},
    };
    for (const auto& c : cases) {
        // Copying the first bytes, rather than reporting a smaller size over the full record,
        // makes the real end of memory match the reported one. The count must not exceed the 172
        // bytes of the sample.
        const Bytes output(full.begin(), full.begin() + c.reported);
        const std::vector<std::string> lines = Lines(InfoCall(3, 0, output));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.lastLine) << c.reported << " bytes";
    }
}

}  // namespace
