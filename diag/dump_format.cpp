#include "diag/dump_format.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <span>

#include "diag/dump.h"

namespace qor {
namespace {

// Printed in brackets at the start of each record's first line.
constexpr const char* kModuleTag = "Kestrel_Slate";

// Inside the record, both kinds of context call become one code: a buffer that holds a
// LOGCONTEXTA of the caller's.
constexpr uint32_t kContextRecordCategory = 999;
// Matches the context table below: its last index 0 row, lcSysSens, starts at offset 164 and takes
// 8 bytes, which ends at 172. A smaller value would silently drop the rows at the end.
constexpr uint32_t kLogContextBytes = 172;

// Every line is built in a 200-byte buffer: 199 characters and the terminator.
constexpr size_t kLineBufferBytes = 200;
// Also the bound for text taken from the caller, since more could not be shown.
constexpr size_t kLineChars = kLineBufferBytes - 1;

// A line under construction. What does not fit into its 199 characters is cut, exactly as one
// snprintf of the whole line into the 200-byte buffer would cut it.
class DumpLine {
public:
    // The format check counts from the hidden object argument, so the format string is argument 2
    // and the values start at 3.
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        AddV(format, args);
        va_end(args);
    }

    // The list can be walked only once here; the caller starts it before the call and ends it
    // afterwards.
    void AddV(const char* format, va_list args)
    {
        // The room passed includes the terminator. As the length never exceeds 199, at least one
        // byte is left, so the size cannot reach zero or wrap.
        const int written =
            std::vsnprintf(m_text + m_length, sizeof m_text - m_length, format, args);
        // vsnprintf returns the length the text would have had, not what was stored. With 190
        // characters present and 30 more wanted the sum is 220, but only 9 were stored, so the
        // length is held at 199. Later additions then have room for the terminator alone and
        // change nothing. A negative result, a failed format, leaves the length as it was.
        if (written > 0)
            m_length = std::min(m_length + static_cast<size_t>(written), kLineChars);
    }

    size_t Length() const { return m_length; }

    // A line with no characters (a failed format) is not written.
    void WriteTo(const DumpLineSink& sink) const
    {
        // The view points into this object's own buffer, so the sink has to use or copy the text
        // before it returns.
        if (m_length != 0)
            sink(std::string_view(m_text, m_length));
    }

private:
    char m_text[kLineBufferBytes] = {};
    // Characters in use, without the terminator; stays within 0 to 199.
    size_t m_length = 0;
};

// For lines that one format can express. Lines that grow piece by piece, such as flags and lists,
// use DumpLine directly.
void WriteLine(const DumpLineSink& sink, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void WriteLine(const DumpLineSink& sink, const char* format, ...)
{
    DumpLine line;
    va_list args;
    va_start(args, format);
    line.AddV(format, args);
    va_end(args);
    line.WriteTo(sink);
}

// "0x" and a pointer's value as the process's runtime prints one: upper-case, as many digits as
// a pointer of the process has, after `text`.
void WritePointerLine(const DumpLineSink& sink, const char* text, uint64_t value, uint32_t digits)
{
    WriteLine(sink, "%s0x%0*" PRIX64 "\n", text, static_cast<int>(digits), value);
}

// The caller's buffer, limited to the bytes the call reported. Fields are read little-endian
// byte by byte; nothing outside the extent is ever touched.
class DumpBytes {
public:
    DumpBytes(const unsigned char* bytes, uint32_t extent, uint64_t address, uint32_t pointerDigits)
        : m_bytes(bytes), m_extent(extent), m_address(address), m_pointerDigits(pointerDigits)
    {
    }

    bool Holds(uint32_t offset, uint32_t size) const
    {
        // Comparing with the remaining space avoids offset + size, which could wrap around in 32
        // bits. With an extent of 172, offset 164 and size 8 pass because 8 bytes remain; offset
        // 168 and size 8 fail because only 4 do.
        return offset <= m_extent && size <= m_extent - offset;
    }

    uint64_t Address() const { return m_address; }
    uint32_t PointerDigits() const { return m_pointerDigits; }

    // A byte outside the extent reads as 0, which the wider reads inherit. The writers test the
    // whole field with Holds first, so this zero does not show up as if it were data.
    uint8_t U8(uint32_t offset) const { return Holds(offset, 1) ? m_bytes[offset] : 0; }
    uint16_t U16(uint32_t offset) const
    {
        // Putting the value together from single bytes also means that the field needs no
        // alignment in the caller's buffer.
        return static_cast<uint16_t>(U8(offset) | U8(offset + 1) << 8);
    }
    uint32_t U32(uint32_t offset) const
    {
        return static_cast<uint32_t>(U16(offset)) | static_cast<uint32_t>(U16(offset + 2)) << 16;
    }
    int32_t I32(uint32_t offset) const { return static_cast<int32_t>(U32(offset)); }

    // A narrow text up to its terminator or the end of the extent, whichever comes first, and
    // never longer than a line could show.
    std::string_view TextAt(uint32_t offset) const
    {
        // The offset must not lie beyond the extent, or the subtraction would wrap to a huge
        // count. WriteText ensures this by asking for one byte at the offset first.
        const size_t available = std::min<size_t>(m_extent - offset, kLineChars);
        const char* text = reinterpret_cast<const char*>(m_bytes + offset);
        // When no terminator is found, find returns the end of the range, so the view covers all
        // available bytes. The result is therefore not zero-terminated and has to be printed with
        // a length.
        return std::string_view(text, std::find(text, text + available, '\0') - text);
    }

private:
    const unsigned char* m_bytes;
    uint32_t m_extent;
    uint64_t m_address;
    uint32_t m_pointerDigits;
};

// Declared ahead because the writer type takes a LineSpec, while LineSpec itself holds a writer.
struct LineSpec;
using LineWriter = void (*)(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink);

// One line of a category: for the index it answers, how it is written, its label, and where
// its field begins in the buffer.
struct LineSpec {
    // Several rows may share one index; all of them are written, in table order.
    uint32_t index;
    // Fixes the width read from the buffer, so it has to suit the field: a four-byte writer on a
    // two-byte answer prints nothing.
    LineWriter write;
    const char* label;
    uint32_t offset;
};

// The trailing blank in each name separates it from the next one, since the names are appended
// with nothing between them.
struct FlagName {
    uint32_t bit;
    const char* name;
};

// The order of a flag table is the order in which the names appear in the line. Even with all
// fourteen names set, the longest packet data line of the tables stays below 199 characters.
constexpr FlagName kPacketDataFlags[] = {
    {0x2000, "PK_ROTATION "},
    {0x1000, "PK_ORIENTATION "},
    {0x800, "PK_TANGENT_PRESSURE "},
    {0x400, "PK_NORMAL_PRESSURE "},
    {0x200, "PK_Z "},
    {0x100, "PK_Y "},
    {0x80, "PK_X "},
    {0x40, "PK_BUTTONS "},
    {0x20, "PK_CURSOR "},
    {0x10, "PK_SERIAL_NUMBER "},
    {0x8, "PK_CHANGED "},
    {0x4, "PK_TIME "},
    {0x2, "PK_STATUS "},
    {0x1, "PK_CONTEXT "},
};
constexpr FlagName kOptionFlags[] = {
    {0x8000, "CXO_MARGIN "}, {0x4000, "CXO_MGNINSIDE "}, {0x8, "CXO_CSRMESSAGES "},
    {0x4, "CXO_MESSAGES "},  {0x2, "CXO_PEN "},          {0x1, "CXO_SYSTEM "},
};
constexpr FlagName kStatusFlags[] = {
    {0x4, "CXS_ONTOP "},
    {0x2, "CXS_OBSCURED "},
    {0x1, "CXS_DISABLED "},
};
constexpr FlagName kLockFlags[] = {
    {0x10, "CXL_SYSOUT "},  {0x8, "CXL_MARGIN "}, {0x4, "CXL_SENSITIVITY "},
    {0x2, "CXL_INASPECT "}, {0x1, "CXL_INSIZE "},
};
constexpr FlagName kHardwareFlags[] = {
    {0x1, "HWC_INTEGRATED "},
    {0x2, "HWC_TOUCH "},
    {0x4, "HWC_HARDPROX "},
    {0x8, "HWC_PHYSID_CURSORS "},
};
constexpr FlagName kCapabilityFlags[] = {
    {0x1, "CRC_MULTIMODE "},
    {0x2, "CRC_AGGREGATE "},
    {0x4, "CRC_INVERT "},
};

// Axis units by value; every value from 4 up is unknown.
constexpr const char* kUnitNames[] = {"TU_NONE", "TU_INCHES", "TU_CENTIMETERS", "TU_CIRCLE",
                                      "Unknown"};

// Four 32-bit fields. It is also the step between the axes when one index returns several of them
// in a row.
constexpr uint32_t kAxisBytes = 16;
constexpr uint32_t kButtonMapBytes = 32;

void WriteInteger(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    // The pattern of the simple writers: the full width must be inside the extent, otherwise the
    // line is left out and not printed with a partial value.
    if (bytes.Holds(spec.offset, 4))
        WriteLine(sink, "%s: %i\n", spec.label, bytes.I32(spec.offset));
}

void WriteInteger16(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    // The field is unsigned, so 0xFFFF is shown as 65535 and not as -1.
    if (bytes.Holds(spec.offset, 2))
        WriteLine(sink, "%s: %i\n", spec.label, static_cast<int>(bytes.U16(spec.offset)));
}

void WriteInteger8(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    if (bytes.Holds(spec.offset, 1))
        WriteLine(sink, "%s: %i\n", spec.label, static_cast<int>(bytes.U8(spec.offset)));
}

void WriteHexInBrackets(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    if (bytes.Holds(spec.offset, 4))
        WriteLine(sink, "%s: (0x%X)\n", spec.label, bytes.U32(spec.offset));
}

void WriteHex(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    if (bytes.Holds(spec.offset, 4))
        WriteLine(sink, "%s: %X\n", spec.label, bytes.U32(spec.offset));
}

// The buffer's own address, as a pointer.
void WriteAddress(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    WriteLine(sink, "%s: 0x%0*" PRIX64 "\n", spec.label, static_cast<int>(bytes.PointerDigits()), bytes.Address());
}

void WriteText(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    if (!bytes.Holds(spec.offset, 1))
        return;
    const std::string_view text = bytes.TextAt(spec.offset);
    // The precision bounds the read, because the text may run to the end of the extent without a
    // terminator. An empty text still gives a line with its label.
    WriteLine(sink, "%s: %.*s\n", spec.label, static_cast<int>(text.size()), text.data());
}

void WriteBoolean(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    if (!bytes.Holds(spec.offset, 4))
        return;
    const int32_t value = bytes.I32(spec.offset);
    // The number is kept next to the word because any non-zero value counts as true: 5 is shown as
    // (5)TRUE.
    WriteLine(sink, "%s: (%i)%s\n", spec.label, value, value != 0 ? "TRUE" : "FALSE");
}

// The flag table is a template argument by reference, so its length stays known to the loop and
// every table gives a plain function that fits LineWriter.
template <const auto& kFlags>
void WriteFlags(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    if (!bytes.Holds(spec.offset, 4))
        return;
    const uint32_t value = bytes.U32(spec.offset);
    DumpLine line;
    // The whole value is printed in hexadecimal first, so bits without a name in the table still
    // show. An lcOptions value of 0x3 becomes "lcOptions: (0x3)CXO_PEN CXO_SYSTEM ".
    line.Add("%s: (0x%X)", spec.label, value);
    for (const FlagName& flag : kFlags) {
        if ((value & flag.bit) != 0)
            line.Add("%s", flag.name);
    }
    line.Add("\n");
    line.WriteTo(sink);
}

// An AXIS record: axMin, axMax, axUnits, axResolution; the line shows the resolution first.
void WriteAxis(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    const uint32_t at = spec.offset;
    if (!bytes.Holds(at, kAxisBytes))
        return;
    // Read as unsigned so that a negative value turns into a very large one. The clamp below then
    // sends it to the last name, as it does any value from 4 up: 7 gives index 4, "Unknown". The
    // number itself is still printed, signed.
    const uint32_t units = bytes.U32(at + 8);
    WriteLine(sink, "%s: %i,%i,0x%X,(%i)%s\n", spec.label, bytes.I32(at), bytes.I32(at + 4),
              bytes.U32(at + 12), static_cast<int32_t>(units),
              kUnitNames[std::min<uint32_t>(units, std::size(kUnitNames) - 1)]);
}

void WriteTwoIntegers(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    if (bytes.Holds(spec.offset, 8))
        WriteLine(sink, "%s: %i %i\n", spec.label, bytes.I32(spec.offset),
                  bytes.I32(spec.offset + 4));
}

void WriteExtensionSize(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    if (bytes.Holds(spec.offset, 8))
        WriteLine(sink, "%s: Abs %i, Rel %i\n", spec.label, bytes.I32(spec.offset),
                  bytes.I32(spec.offset + 4));
}

// Byte maps and curves: each number is written in full, however many digits it has (a shortened
// number would mislead). A number is added only while it, its blank and the closing line feed
// still fit into the line, so the line always ends with its line feed and is never cut.
bool AddListNumber(DumpLine& line, int32_t number)
{
    // Enough for the longest case, "-2147483648 ", which is 12 characters and a terminator.
    char text[16];
    // The number is formatted aside first, because its length has to be known before the line is
    // touched. The extra 1 in the test below is the line feed: at length 195, "255 " would need
    // 200 characters and is refused, while "12 " needs exactly 199 and is added.
    const int length = std::snprintf(text, sizeof text, "%i ", number);
    if (length <= 0 || line.Length() + static_cast<size_t>(length) + 1 > kLineChars)
        return false;
    line.Add("%s", text);
    return true;
}

void WriteByteMap(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    // All 32 entries must be present; a shorter map is left out as a whole, unlike a curve, which
    // is shown as far as it reaches.
    if (!bytes.Holds(spec.offset, kButtonMapBytes))
        return;
    DumpLine line;
    line.Add("%s: ", spec.label);
    for (uint32_t i = 0; i < kButtonMapBytes; ++i) {
        if (!AddListNumber(line, bytes.U8(spec.offset + i)))
            break;
    }
    line.Add("\n");
    line.WriteTo(sink);
}

// Element 0 counts the elements that follow; the service sets it, so it is believed only as far
// as the reported bytes reach.
void WriteCurve(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    if (!bytes.Holds(spec.offset, 4))
        return;
    const uint32_t count = bytes.U32(spec.offset);
    DumpLine line;
    line.Add("%s: ", spec.label);
    // Three things end the loop: the count, the extent and a full line. With 20 reported bytes and
    // a count of 10, elements 1 to 4 are shown, since element 5 would start at offset 20. Every
    // number takes at least two characters, so the line fills up long before 4 * i could overflow,
    // whatever the count says.
    for (uint32_t i = 1; i <= count && bytes.Holds(spec.offset + 4 * i, 4); ++i) {
        if (!AddListNumber(line, bytes.I32(spec.offset + 4 * i)))
            break;
    }
    line.Add("\n");
    line.WriteTo(sink);
}

void WriteArea3(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    const uint32_t at = spec.offset;
    // Six 32-bit values, the three origins followed by the three extents; either all are printed
    // or none.
    if (bytes.Holds(at, 24))
        WriteLine(sink, "%s Org: %i,%i,%i  Ext: %i,%i,%i\n", spec.label, bytes.I32(at),
                  bytes.I32(at + 4), bytes.I32(at + 8), bytes.I32(at + 12), bytes.I32(at + 16),
                  bytes.I32(at + 20));
}

void WriteArea2(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    const uint32_t at = spec.offset;
    if (bytes.Holds(at, 16))
        WriteLine(sink, "%s Org: %i,%i  Ext: %i,%i\n", spec.label, bytes.I32(at), bytes.I32(at + 4),
                  bytes.I32(at + 8), bytes.I32(at + 12));
}

void WriteHex3(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    const uint32_t at = spec.offset;
    if (bytes.Holds(at, 12))
        WriteLine(sink, "%s: %X,%X,%X\n", spec.label, bytes.U32(at), bytes.U32(at + 4),
                  bytes.U32(at + 8));
}

void WriteHex2(const DumpBytes& bytes, const LineSpec& spec, const DumpLineSink& sink)
{
    const uint32_t at = spec.offset;
    if (bytes.Holds(at, 8))
        WriteLine(sink, "%s: %X,%X\n", spec.label, bytes.U32(at), bytes.U32(at + 4));
}

// A short name for the writer that several tables use for packet field masks.
constexpr LineWriter kPacketData = WriteFlags<kPacketDataFlags>;

// Index 0 is the whole LOGCONTEXTA at its field offsets; every other index is the one field
// WTInfoA placed at the start of the buffer.
constexpr LineSpec kContextLines[] = {
    {0, WriteText, "lcName", 0},
    {0, WriteFlags<kOptionFlags>, "lcOptions", 40},
    {0, WriteFlags<kStatusFlags>, "lcStatus", 44},
    {0, WriteFlags<kLockFlags>, "lcLocks", 48},
    {0, WriteInteger, "lcMsgBase", 52},
    {0, WriteInteger, "lcDevice", 56},
    {0, WriteInteger, "lcPktRate", 60},
    {0, kPacketData, "lcPktData", 64},
    {0, kPacketData, "lcPktMode", 68},
    {0, kPacketData, "lcMoveMask", 72},
    {0, WriteHexInBrackets, "lcBtnDnMask", 76},
    {0, WriteHexInBrackets, "lcBtnUpMask", 80},
    {0, WriteArea3, "lcIn", 84},
    {0, WriteArea3, "lcOut", 108},
    {0, WriteHex3, "lcSens", 132},
    {0, WriteBoolean, "lcSysMode", 144},
    {0, WriteArea2, "lcSys", 148},
    {0, WriteHex2, "lcSysSens", 164},
    {1, WriteText, "lcName", 0},
    {2, WriteFlags<kOptionFlags>, "lcOptions", 0},
    {3, WriteFlags<kStatusFlags>, "lcStatus", 0},
    {4, WriteFlags<kLockFlags>, "lcLocks", 0},
    {5, WriteInteger, "lcMsgBase", 0},
    {6, WriteInteger, "lcDevice", 0},
    {7, WriteInteger, "lcPktRate", 0},
    {8, kPacketData, "lcPktData", 0},
    {9, kPacketData, "lcPktMode", 0},
    {10, kPacketData, "lcMoveMask", 0},
    {11, WriteHexInBrackets, "lcBtnDnMask", 0},
    {12, WriteHexInBrackets, "lcBtnUpMask", 0},
    {13, WriteInteger, "lcInOrgX", 0},
    {14, WriteInteger, "lcInOrgY", 0},
    {15, WriteInteger, "lcInOrgZ", 0},
    {16, WriteInteger, "lcInExtX", 0},
    {17, WriteInteger, "lcInExtY", 0},
    {18, WriteInteger, "lcInExtZ", 0},
    {19, WriteInteger, "lcOutOrgX", 0},
    {20, WriteInteger, "lcOutOrgY", 0},
    {21, WriteInteger, "lcOutOrgZ", 0},
    {22, WriteInteger, "lcOutExyX", 0},
    {23, WriteInteger, "lcOutExtY", 0},
    {24, WriteInteger, "lcOutExtZ", 0},
    {25, WriteHex, "lcSensX", 0},
    {26, WriteHex, "lcSensY", 0},
    {27, WriteHex, "lcSensZ", 0},
    {28, WriteBoolean, "lcSysMode", 0},
    {29, WriteInteger, "lcSysOrgX", 0},
    {30, WriteInteger, "lcSysOrgY", 0},
    {31, WriteInteger, "lcSysExtX", 0},
    {32, WriteInteger, "lcSysExtY", 0},
    {33, WriteHex, "lcSysSensX", 0},
    {34, WriteHex, "lcSysSensY", 0},
};

// An index other than 0 finds its field at the start of the buffer, hence the zero offsets.
// SpecVersion and ImpVersion are read as two bytes, the other numbers as four.
constexpr LineSpec kInterfaceLines[] = {
    {0, WriteAddress, "WTI_INTERFACE All", 0},
    {1, WriteText, "WintabID", 0},
    {2, WriteInteger16, "SpecVersion", 0},
    {3, WriteInteger16, "ImpVersion", 0},
    {4, WriteInteger, "NumDevices", 0},
    {5, WriteInteger, "NumCursors", 0},
    {6, WriteInteger, "NumContexts", 0},
    {7, WriteInteger, "CTXOptions", 0},
    {8, WriteInteger, "CTXSaveSize", 0},
    {9, WriteInteger, "NumExtensions", 0},
    {10, WriteInteger, "NumManagers", 0},
};

constexpr LineSpec kStatusLines[] = {
    {0, WriteAddress, "WTI_STATUS All", 0},
    {1, WriteInteger, "Open Contexts", 0},
    {2, WriteInteger, "Open System Contexts", 0},
    {3, WriteInteger, "PktRate", 0},
    {4, kPacketData, "PktData", 0},
    {5, WriteInteger, "Open Managers", 0},
    {6, WriteBoolean, "System", 0},
    {7, WriteHexInBrackets, "ButtonUse", 0},
    {8, WriteHexInBrackets, "SystemButtonUse", 0},
};

// Indexes 17 and 18 each answer three axis records in a row, at offsets 0, 16 and 32. If only 32
// bytes were reported, the first two lines appear and the third is left out.
constexpr LineSpec kDeviceLines[] = {
    {0, WriteAddress, "WTI_DEVICES All", 0},
    {1, WriteText, "Name", 0},
    {2, WriteFlags<kHardwareFlags>, "Hardware", 0},
    {3, WriteInteger, "NumCursorTypes", 0},
    {4, WriteInteger, "FirstCursor", 0},
    {5, WriteInteger, "PktRate", 0},
    {6, kPacketData, "PktData", 0},
    {7, kPacketData, "PktMode", 0},
    {8, kPacketData, "CursorData", 0},
    {9, WriteInteger, "MarginX", 0},
    {10, WriteInteger, "MarginY", 0},
    {11, WriteInteger, "MarginZ", 0},
    {12, WriteAxis, "CapabilitiesX", 0},
    {13, WriteAxis, "CapabilitiesY", 0},
    {14, WriteAxis, "CapabilitiesZ", 0},
    {15, WriteAxis, "NormalPressure", 0},
    {16, WriteAxis, "TanPressure", 0},
    {17, WriteAxis, "OrientationAzimuth", 0},
    {17, WriteAxis, "OrientationAltitude", kAxisBytes},
    {17, WriteAxis, "OrientationTwist", 2 * kAxisBytes},
    {18, WriteAxis, "RotationPitch", 0},
    {18, WriteAxis, "RotationRoll", kAxisBytes},
    {18, WriteAxis, "RotationYaw", 2 * kAxisBytes},
    {19, WriteText, "PNPID", 0},
};

// The button maps take 32 single bytes and the curves a counted list of 32-bit values. ButtonNames
// gives only the buffer's address, not the names.
constexpr LineSpec kCursorLines[] = {
    {0, WriteAddress, "WTI_CURSORS All", 0},
    {1, WriteText, "Name", 0},
    {2, WriteBoolean, "Active", 0},
    {3, kPacketData, "PktData", 0},
    {4, WriteInteger8, "NumButtons", 0},
    {5, WriteInteger8, "ButtonBits", 0},
    {6, WriteAddress, "ButtonNames", 0},
    {7, WriteByteMap, "ButtonMap", 0},
    {8, WriteByteMap, "SystemButtonMap", 0},
    {9, WriteInteger8, "NormalPressureButton", 0},
    {10, WriteTwoIntegers, "NormalPressureMarks", 0},
    {11, WriteCurve, "NormalPressureCurve", 0},
    {12, WriteInteger8, "TanPressureButton", 0},
    {13, WriteTwoIntegers, "TanPressureMarks", 0},
    {14, WriteCurve, "TanPressureCurve", 0},
    {15, WriteHexInBrackets, "PhysicalID", 0},
    {16, WriteInteger, "CursorMode", 0},
    {17, kPacketData, "MinPktData", 0},
    {18, WriteInteger, "MinNumButtons", 0},
    {19, WriteFlags<kCapabilityFlags>, "Capabilities", 0},
    {20, WriteInteger, "Type", 0},
};

// From index 5 on, only the address of the buffer is shown; the data is not decoded.
constexpr LineSpec kExtensionLines[] = {
    {0, WriteAddress, "WTI_EXTENSIONS All", 0},
    {1, WriteText, "Name", 0},
    {2, WriteInteger, "Tag", 0},
    {3, kPacketData, "Mask", 0},
    {4, WriteExtensionSize, "Size", 0},
    {5, WriteAddress, "Axes", 0},
    {6, WriteAddress, "Default", 0},
    {7, WriteAddress, "DefaultContext", 0},
    {8, WriteAddress, "DefaultSystemContext", 0},
    {9, WriteAddress, "Cursors", 0},
};

// Joins a table with what happens on an index it lacks. Index 11 of the interface table gives
// "Unknown index: 11", while index 35 of the context table gives no line at all.
struct CategoryLines {
    std::span<const LineSpec> lines;
    bool namesUnknownIndex;  // an index the table does not list gets an "Unknown index" line
};

constexpr CategoryLines kContextRecord{kContextLines, false};
constexpr CategoryLines kInterface{kInterfaceLines, true};
constexpr CategoryLines kStatus{kStatusLines, true};
constexpr CategoryLines kDevices{kDeviceLines, true};
constexpr CategoryLines kCursors{kCursorLines, true};
constexpr CategoryLines kExtensions{kExtensionLines, true};

// Both ends are inclusive. The ranges do not overlap, so their order does not matter to the
// search, which takes the first match.
struct CategoryRange {
    uint32_t first, last;
    const CategoryLines* category;
};

// Any category code outside these ranges has no data lines.
constexpr CategoryRange kCategoryRanges[] = {
    {1, 1, &kInterface},
    {2, 2, &kStatus},
    {3, 4, &kContextRecord},
    {99, 193, &kDevices},
    {194, 298, &kCursors},
    {300, 300, &kExtensions},
    {399, 598, &kContextRecord},
    {kContextRecordCategory, kContextRecordCategory, &kContextRecord},
};

// Category 100 with index 12, for example, falls into 99 to 193, the device table, and runs
// WriteAxis with the label CapabilitiesX.
void WriteDataLines(const DumpBytes& bytes, uint32_t category, uint32_t index,
                    const DumpLineSink& sink)
{
    const auto range = std::find_if(
        std::begin(kCategoryRanges), std::end(kCategoryRanges),
        [&](const CategoryRange& r) { return category >= r.first && category <= r.last; });
    if (range == std::end(kCategoryRanges))
        return;
    bool listed = false;
    // The loop runs to the end of the table and does not stop at the first match, because index 0
    // of a context and the multi-axis indexes have several rows.
    for (const LineSpec& spec : range->category->lines) {
        if (spec.index == index) {
            spec.write(bytes, spec, sink);
            // Set even if the writer printed nothing for lack of bytes: the index is known, so it
            // must not be reported as unknown.
            listed = true;
        }
    }
    if (!listed && range->category->namesUnknownIndex)
        WriteLine(sink, "Unknown index: %i\n", static_cast<int32_t>(index));
}

}  // namespace

void FormatCallRecord(const DumpCall& call, const DumpLineSink& sink)
{
    uint32_t shownResult = call.contextOrResult;
    const uint32_t shownContext = call.contextOrResult;
    bool handleResult = false;
    uint32_t category = call.categoryCode;
    uint32_t index = call.index;
    uint32_t extent = call.contextOrResult;
    switch (call.categoryCode) {
    case kDumpCategoryIntegerResult:
        shownResult = call.index;
        index = 0;
        category = kContextRecordCategory;
        extent = kLogContextBytes;
        break;
    case kDumpCategoryHandleResult:
        handleResult = true;
        category = kContextRecordCategory;
        extent = kLogContextBytes;
        break;
    default:
        break;
    }

    const std::string_view label = call.label.substr(0, kLineChars);
    WriteLine(sink, "\n(%s)Function: %.*s, Value %i, Category %i, Index %i\n", kModuleTag,
              static_cast<int>(label.size()), label.data(), call.value,
              static_cast<int32_t>(category), static_cast<int32_t>(index));
    if (call.bufferSize != 0)
        WriteLine(sink, "Buffer size: %i\n", static_cast<int32_t>(call.bufferSize));
    if (handleResult) {
        WritePointerLine(sink, "Result-Context: ", shownContext, call.pointerDigits);
    } else {
        WriteLine(sink, "Result: %i\n", static_cast<int32_t>(shownResult));
        if (shownContext != 0 && shownContext != shownResult)
            WritePointerLine(sink, "Context: ", shownContext, call.pointerDigits);
    }
    if (call.bytes == nullptr)
        WriteLine(sink, "No buffer provided\n");
    else if (shownResult == 0)
        WritePointerLine(sink, "No data; buffer ", call.address, call.pointerDigits);
    else
        WriteDataLines(DumpBytes(call.bytes, extent, call.address, call.pointerDigits), category, index, sink);
}

}  // namespace qor
