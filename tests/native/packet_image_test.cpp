// The packet image in the shared area: what Pack writes, byte for byte, and what Unpack accepts
// from the other process and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "link/event_packet.h"
#include "link/image_bytes.h"
#include "link/packet_image.h"
#include "link/queue_attachment.h"
#include "tests/native/trace_recorder.h"

namespace {

using qor::test::ScopedDebugTrace;
using qor::test::TakeTraceLines;
using Bytes = std::vector<std::uint8_t>;

// "4D53 5457 ..." to bytes; blanks are for the reader.
Bytes Hex(std::string_view text)
{
    // Two digits close a byte and blanks are skipped wherever they stand, so the text shows bytes
    // in memory order: 00010000 is the little-endian word 256. A digit left over at the end is
    // dropped.
    Bytes bytes;
    std::string digits;
    for (const char c : text) {
        if (c == ' ')
            continue;
        digits += c;
        if (digits.size() == 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16)));
            digits.clear();
        }
    }
    return bytes;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Fill(std::size_t count, std::uint8_t value = 0) { return Bytes(count, value); }

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

void Put32(Bytes& image, std::size_t offset, std::uint32_t value)
{
    // Writes the low byte first whatever the host's byte order. The caller must leave four bytes
    // from offset on, since operator[] does not check.
    for (int i = 0; i < 4; ++i)
        image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Put16(Bytes& image, std::size_t offset, std::uint16_t value)
{
    image[offset] = static_cast<std::uint8_t>(value);
    image[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put64(Bytes& image, std::size_t offset, std::uint64_t value)
{
    Put32(image, offset, static_cast<std::uint32_t>(value));
    Put32(image, offset + 4, static_cast<std::uint32_t>(value >> 32));
}

// A QueueRequest as the queue operations fill it.
Bytes QueueRequestFor(void* buffer, std::uint16_t maxPackets, std::uint16_t dataBytes = 0)
{
    // The record is 40 bytes: its own size at 0, the packet limit at 12, the length of attached
    // data at 14 and the buffer's address at both 24 and 32. It holds bare addresses, so the
    // buffer must outlive whatever reads them.
    Bytes record = Fill(40);
    Put32(record, 0, 40);
    Put16(record, 12, maxPackets);
    Put16(record, 14, dataBytes);
    Put64(record, 24, reinterpret_cast<std::uintptr_t>(buffer));
    Put64(record, 32, reinterpret_cast<std::uintptr_t>(buffer));
    return record;
}

TEST(Pack, KeyChainWithoutDataIsTheHeaderAlone)
{
    CEventPacket packet;
    packet.AddKey(EObjectIDTablet, 3, 0).AddKey(EObjectIDTabletMgr, 0, 0).AddKey(EParameterIDName, 0, 0);
    packet.Command = ECommand::Get;
    // The 0xCC fill serves two ends: zeros expected in the image must really have been written by
    // Pack, and bytes past its end must still be 0xCC.
    Bytes area = Fill(256, 0xCC);
    ASSERT_TRUE(packet.Pack(area.data(), 256, QueueAttach));

    // The size word at 8 holds the area's 256 bytes, not the 148 in use. A key record takes ten
    // bytes, mode, identifier and value, from offset 18, so three keys end at 48 and the unused
    // slots run to 128.
    const Bytes expected = Hex("4D535457 01000000 00010000")  // MSTW, format 1, image size 256
                           + Hex("0000 01000000")              // status 0, Get
                           + Hex("00000000 0200 03000000")     // 18: EObjectIDTablet (0, 3)
                           + Hex("00000000 0C00 00000000")     // 28: EObjectIDTabletMgr (0, 0)
                           + Hex("00000000 1D00 00000000")     // 38: EParameterIDName
                           + Fill(80)                          // 48: the other eight slots
                           + Hex("00000000 00000000 00000000") // 128: data size, flag, spare
                           + Hex("00000000 00000000")          // 140: no descriptors, no texts
                           + Fill(108, 0xCC);                  // past the image: untouched
    EXPECT_EQ(area, expected);
}

TEST(Pack, TextKeyGoesAsADescriptorAndATerminatedBlob)
{
    CEventPacket packet;
    packet.AddKey(EObjectIDTablet, 1, 0).AddKey(EObjectIDTransducer, "pen").AddKey(EParameterIDName, 0, 0);
    packet.Command = ECommand::Get;
    packet.Status = 0x20C;
    packet.FlagWord = 1;
    // The exact need: 148 of header, 16 for one descriptor, and 4 for pen with its terminator. The
    // text therefore starts at 148 + 16 = 164.
    Bytes area = Fill(168, 0xCC);
    ASSERT_TRUE(packet.Pack(area.data(), 168, nullptr));

    // A descriptor holds four words: kind, key index, length and offset. Kind 0 marks a key's
    // text, and the key's own value goes out as 0, so no address of this process's text enters the
    // image.
    const Bytes expected = Hex("4D535457 01000000 A8000000 0C02 01000000")
                           + Hex("00000000 0200 01000000")     // EObjectIDTablet (0, 1)
                           + Hex("06000000 0400 00000000")     // EObjectIDTransducer by text: value 0
                           + Hex("00000000 1D00 00000000")     // EParameterIDName
                           + Fill(80)
                           + Hex("00000000 01000000 00000000") // data size 0, flag word 1, spare
                           + Hex("01000000 04000000")          // one descriptor, 4 bytes of texts
                           + Hex("00000000 01000000 04000000 A4000000")  // text of key 1 at 164
                           + Text("pen") + Fill(1);
    EXPECT_EQ(area, expected);
}

TEST(Pack, QueueReadCarriesItsRecordAndTheAttachedBlock)
{
    std::uint8_t packets[64] = {};
    const Bytes attached = Text("ABCDEF");
    Bytes record = QueueRequestFor(packets, 4, 6);  // a caller that attaches six bytes of its own
    // Moves only the address at 24, so the test shows that the attached bytes are fetched from
    // there and not through the one at 32.
    Put64(record, 24, reinterpret_cast<std::uintptr_t>(attached.data()));

    CEventPacket packet(40, record.data());
    packet.AddKey(EObjectIDTAA, 0, 0).AddKey(EObjectIDActiveContext, 0x10001, 1).AddKey(EParameterIDQueue, 0, 0);
    packet.Command = ECommand::Get;
    packet.SetData(40, record.data());
    // 148 + 2 descriptors of 16 puts the data at 180, its 40 bytes put the attached block at 220,
    // and 6 more end the image at 226.
    Bytes area = Fill(226, 0xCC);
    ASSERT_TRUE(packet.Pack(area.data(), 226, QueueAttach));

    // The record travels as it stands, addresses included; kind 1 marks it and kind 2 marks the
    // attached block, whose length 6 comes from the record's field at 14.
    const Bytes expected = Hex("4D535457 01000000 E2000000 0000 01000000")
                           + Hex("00000000 0E00 00000000")     // EObjectIDTAA
                           + Hex("01000000 1100 01000100")     // EObjectIDActiveContext (1, 0x10001)
                           + Hex("00000000 5600 00000000")     // EParameterIDQueue
                           + Fill(80)
                           + Hex("28000000 00000000 00000000") // 40 bytes of data
                           + Hex("02000000 00000000")          // two descriptors, no texts
                           + Hex("01000000 00000000 28000000 B4000000")  // data at 180
                           + Hex("02000000 00000000 06000000 DC000000")  // attached block at 220
                           + record + attached;
    EXPECT_EQ(area, expected);
}

TEST(Pack, FitsExactlyItsOwnSizeAndFailsOneByteShort)
{
    std::uint8_t callers[40] = {};
    const Bytes record = QueueRequestFor(callers, 1);
    const Bytes twelve = Fill(12, 7);
    struct Case {
        const char* what;
        std::function<void(CEventPacket&)> build;
        std::uint32_t size;
    };
    // Each size is 148 plus 16 per descriptor plus the blobs, a text counting its terminator:
    // Kestrel Slate takes 13 + 1, so 178 in all. Blobs are packed without padding, so a and bc
    // need just 2 + 3.
    const Case cases[] = {
        {"keys only", [](CEventPacket& p) { p.AddKey(EObjectIDTAA, 0, 0).AddKey(EParameterIDSpecVersion, 0, 0); }, 148},
        {"a text key", [](CEventPacket& p) { p.AddKey(EObjectIDTablet, "Kestrel Slate"); }, 148 + 16 + 14},
        {"two text keys", [](CEventPacket& p) { p.AddKey(EObjectIDTablet, "a").AddKey(EObjectIDTransducer, "bc"); },
         148 + 32 + 2 + 3},
        {"data",
         [&](CEventPacket& p) {
             p.AddKey(EObjectIDTAA, 0, 0).AddKey(EParameterIDPlatformData, 0, 0);
             p.SetData(12, twelve.data());
         },
         148 + 16 + 12},
        {"a text key and data",
         [&](CEventPacket& p) {
             p.AddKey(EObjectIDTablet, "pen").AddKey(EParameterIDName, 0, 0);
             p.SetData(12, twelve.data());
         },
         148 + 32 + 4 + 12},
        {"a queue read",
         [&](CEventPacket& p) {
             // The record claims no attached bytes, yet the empty block still costs a descriptor,
             // which gives 148 + 32 + 40 = 220.
             p.AddKey(EObjectIDTAA, 0, 0).AddKey(EObjectIDActiveContext, 1, 1).AddKey(EParameterIDQueue, 0, 0);
             p.Command = ECommand::Get;
             p.SetData(40, record.data());
         },
         148 + 32 + 40},
    };
    for (const Case& c : cases) {
        CEventPacket packet;
        c.build(packet);
        // The area keeps its full size for the second call; only the size passed in is one short,
        // so it is Pack's own check that refuses.
        Bytes area = Fill(c.size);
        EXPECT_TRUE(packet.Pack(area.data(), c.size, QueueAttach)) << c.what;
        EXPECT_FALSE(packet.Pack(area.data(), c.size - 1, QueueAttach)) << c.what;
    }
    CEventPacket packet;
    EXPECT_FALSE(packet.Pack(nullptr, 4096, QueueAttach));
}

// An answer as the service writes it, from a packet of its own.
Bytes AnswerImage(const std::function<void(CEventPacket&)>& build, std::uint32_t size = 512)
{
    // Goes through Pack, so the tests that use it cover both directions. A failed Pack is reported
    // but does not stop the caller, as gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    CEventPacket answer;
    build(answer);
    Bytes area = Fill(size);
    EXPECT_TRUE(answer.Pack(area.data(), size, QueueAttach));
    return area;
}

TEST(Unpack, TakesKeysTextsWordsAndDataIntoThePacket)
{
    const std::uint8_t twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Bytes area = AnswerImage([&](CEventPacket& a) {
        a.AddKey(EObjectIDTablet, 0xFFFFFFFFu, 0).AddKey(EObjectIDTransducer, "pen").AddKey(EObjectIDControl, "Eraser");
        a.AddKey(EParameterIDFunction, 5, 2);
        a.Command = ECommand::Query;
        a.FlagWord = 1;
        a.SpareWord = 0xA5A5A5A5;
        a.SetData(12, twelve);
        a.Status = 0x20B;
    });

    std::uint8_t callers[40] = {};
    // This chain is longer than the answer's and holds a text in its fifth key, so leftovers would
    // show: after Unpack key 4 must have identifier 0 and no text buffer.
    CEventPacket packet(sizeof callers, callers);
    packet.AddKey(EObjectIDSystem, 0, 0).AddKey(EObjectIDApplication, "old").AddKey(EParameterIDCount, 0, 0);
    packet.AddKey(EObjectIDTemplate, 0, 0).AddKey(EParameterIDName, "old too");
    packet.NextKey();
    ASSERT_EQ(packet.Unpack(area.data(), static_cast<std::uint32_t>(area.size())), 0);
    std::fill(area.begin(), area.end(), 0);  // the packet keeps nothing that points into the area

    EXPECT_EQ(packet.Command, ECommand::Query);
    EXPECT_EQ(packet.Status, 0x20B);
    EXPECT_EQ(packet.FlagWord, 1u);
    EXPECT_EQ(packet.SpareWord, 0xA5A5A5A5u);
    EXPECT_EQ(packet.CurrentKey, &packet.Keys[0]);
    EXPECT_EQ(packet.Keys[0].Value, 0xFFFFFFFFu);
    EXPECT_STREQ(packet.Keys[1].Text(), "pen");
    EXPECT_EQ(packet.Keys[2].AddressingMode, 6);
    EXPECT_STREQ(packet.Keys[2].Text(), "Eraser");
    EXPECT_EQ(packet.Keys[3].AddressingMode, 2);
    EXPECT_EQ(packet.Keys[3].Value, 5u);
    EXPECT_EQ(packet.Keys[4].Identifier, 0);
    EXPECT_EQ(packet.Keys[4].TextBuffer, nullptr);
    EXPECT_EQ(packet.Buffer, callers);
    ASSERT_EQ(packet.DataSize, 12u);
    EXPECT_EQ(std::memcmp(callers, twelve, 12), 0);
    EXPECT_EQ(packet.IsValid(), 0);
}

TEST(Unpack, AnAnswerLargerThanTheCallersBufferLandsInABufferOfThePackets)
{
    // The limit itself still fits: 40 bytes fill the caller's buffer exactly, while 48 make the
    // packet allocate and leave the caller's bytes at 0.
    for (const std::uint32_t answerSize : {40u, 48u}) {
        const Bytes answerData = Fill(answerSize, 0x5A);
        const Bytes area = AnswerImage([&](CEventPacket& a) {
            a.AddKey(EObjectIDTAA, 0, 0).AddKey(EParameterIDPlatformData, 0, 0);
            a.SetData(answerSize, answerData.data());
        });
        std::uint8_t callers[40] = {};
        CEventPacket packet(sizeof callers, callers);
        ASSERT_EQ(packet.Unpack(area.data(), static_cast<std::uint32_t>(area.size())), 0);
        EXPECT_EQ(packet.DataSize, answerSize);
        EXPECT_EQ(packet.Buffer == callers, answerSize == 40) << answerSize;
        EXPECT_EQ(packet.OwnsBuffer, answerSize == 48) << answerSize;
        EXPECT_EQ(std::memcmp(packet.Buffer, answerData.data(), answerSize), 0);
        EXPECT_EQ(callers[0], answerSize == 40 ? 0x5A : 0);
    }
}

// The answer images the refusals start from: nine keys, a text, data, an attached block.
class UnpackRefusal : public testing::Test {
protected:
    // Three descriptors of 16 bytes follow the 148-byte header in the order text, data, attached
    // block, so the blobs begin at 196: 4 bytes of text, 40 of data at 200, 8 attached at 240.
    static constexpr std::size_t kTextDescriptor = 148;   // the text of key 1
    static constexpr std::size_t kDataDescriptor = 164;
    static constexpr std::size_t kAttachedDescriptor = 180;
    static constexpr std::size_t kTextBlob = 196;         // "pen" and its terminator

    UnpackRefusal()
    {
        // Set first and kept in a member, because Pack reads the attached bytes through the
        // address in the record after the lambda has returned.
        m_answerPackets = Fill(8, 0xEE);
        m_image = AnswerImage(
            [&](CEventPacket& a) {
                a.AddKey(EObjectIDTAA, 0, 0).AddKey(EObjectIDTablet, "pen");
                // Six fillers bring the chain to nine keys, the most it takes, so one further
                // identifier in the image makes a tenth.
                for (int id = 20; id < 26; ++id)
                    a.AddKey(id, 0, 0);
                a.AddKey(EParameterIDQueue, 0, 0);
                a.Command = ECommand::Get;
                Bytes record = QueueRequestFor(m_answerPackets.data(), 2, 8);
                a.SetData(40, record.data());
            },
            300);
        // The packet as it is before the answer: another chain, data in the caller's buffer.
        std::memset(m_callers, 0x11, sizeof m_callers);
        m_packet.AddKey(EObjectIDSystem, 0, 0).AddKey(EObjectIDApplication, "mine").AddKey(EParameterIDCount, 0, 0);
        m_packet.Command = ECommand::Set;
        m_packet.SetData(4, m_callers);
        m_packet.Status = 0x20C;
        m_packet.NextKey();
        m_destination = {reinterpret_cast<std::uintptr_t>(m_applicationBuffer), sizeof m_applicationBuffer};
    }

    std::uint16_t UnpackInto(const Bytes& image, std::size_t size)
    {
        return m_packet.Unpack(image.data(), static_cast<std::uint32_t>(size), &m_destination);
    }

    void ExpectUnchanged(const char* what)
    {
        // Identifier 0 in key 3 rules out a chain written in part, and the byte counts rule out
        // data copied before a later check failed.
        EXPECT_EQ(m_packet.Command, ECommand::Set) << what;
        EXPECT_EQ(m_packet.Status, 0x20C) << what;
        EXPECT_EQ(m_packet.CurrentKey, &m_packet.Keys[1]) << what;
        EXPECT_EQ(m_packet.Keys[0].Identifier, EObjectIDSystem) << what;
        EXPECT_STREQ(m_packet.Keys[1].Text(), "mine") << what;
        EXPECT_EQ(m_packet.Keys[2].Identifier, EParameterIDCount) << what;
        EXPECT_EQ(m_packet.Keys[3].Identifier, 0) << what;
        EXPECT_EQ(m_packet.Buffer, m_callers) << what;
        EXPECT_EQ(m_packet.DataSize, 4u) << what;
        EXPECT_EQ(std::count(std::begin(m_callers), std::end(m_callers), 0x11), 40) << what;
        EXPECT_EQ(std::count(std::begin(m_applicationBuffer), std::end(m_applicationBuffer), 0), 64) << what;
    }

    Bytes m_answerPackets;
    Bytes m_image;
    std::uint8_t m_callers[40];
    std::uint8_t m_applicationBuffer[64] = {};
    CEventPacket m_packet{sizeof m_callers, m_callers};
    QueueDestination m_destination;
};

TEST_F(UnpackRefusal, TheUnspoiltImageIsAccepted)
{
    // Shows that the starting image passes, so each refusal in the next test is owed to the change
    // made there.
    ASSERT_EQ(UnpackInto(m_image, m_image.size()), 0);
    EXPECT_STREQ(m_packet.Keys[1].Text(), "pen");
    EXPECT_EQ(m_packet.Keys[8].Identifier, EParameterIDQueue);
    // The record in the answer names m_answerPackets, but the bytes arrive at the destination
    // handed to Unpack.
    EXPECT_EQ(std::memcmp(m_applicationBuffer, m_answerPackets.data(), 8), 0);
}

TEST_F(UnpackRefusal, ABrokenImageIsRefusedAndLeavesThePacketAsItWas)
{
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        std::size_t size;  // 0: the whole image
        // 0xFFFF is the answer to a malformed image. The tenth key alone gives 0x100, the same
        // status AddKey sets when the chain is full; its identifier sits at 18 + 9 * 10 + 4 = 112.
        std::uint16_t result;
    };
    // Some values are chosen for 32-bit wrap-around: offset 196 + 0xFFFFFFF0 would come to 180,
    // and 0x10000000 descriptors of 16 bytes to 0, both seemingly inside the 300 bytes. Others
    // miss by little: ten descriptors end at 148 + 160 = 308, and a text at 299 with its 4 bytes
    // at 303.
    const Case cases[] = {
        {"another magic", [](Bytes& i) { i[3] = 'X'; }, 0, 0xFFFF},
        {"another format", [](Bytes& i) { Put32(i, 4, 2); }, 0, 0xFFFF},
        {"shorter than a header", [](Bytes&) {}, 147, 0xFFFF},
        {"a tenth key", [](Bytes& i) { Put16(i, 18 + 9 * 10 + 4, 30); }, 0, 0x100},
        {"a text key without its descriptor", [](Bytes& i) { Put32(i, kTextDescriptor, 7); }, 0, 0xFFFF},
        {"a text descriptor for another key", [](Bytes& i) { Put32(i, kTextDescriptor + 4, 2); }, 0, 0xFFFF},
        {"a text blob past the area", [](Bytes& i) { Put32(i, kTextDescriptor + 12, 299); }, 0, 0xFFFF},
        {"a text blob larger than the area", [](Bytes& i) { Put32(i, kTextDescriptor + 8, 0xFFFFFFF0); }, 0,
         0xFFFF},
        {"a text without its terminator", [](Bytes& i) { i[kTextBlob + 3] = '!'; }, 0, 0xFFFF},
        {"a terminator only past the blob", [](Bytes& i) { Put32(i, kTextDescriptor + 8, 3); }, 0, 0xFFFF},
        {"more descriptors than the area holds", [](Bytes& i) { Put32(i, 140, 0x10000000); }, 0, 0xFFFF},
        {"descriptors that end past the area", [](Bytes& i) { Put32(i, 140, 10); }, 0, 0xFFFF},
        {"a data size larger than the area", [](Bytes& i) { Put32(i, 128, 301); }, 0, 0xFFFF},
        {"data that runs past the area", [](Bytes& i) { Put32(i, kDataDescriptor + 12, 280); }, 0, 0xFFFF},
        {"a data blob past the area",
         [](Bytes& i) {
             // The offset 296 lies inside the area, but the 8 bytes claimed there end at 304, past
             // 300.
             Put32(i, kDataDescriptor + 8, 8);
             Put32(i, kDataDescriptor + 12, 296);
         },
         0, 0xFFFF},
        {"an attached block past the area", [](Bytes& i) { Put32(i, kAttachedDescriptor + 8, 100); }, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        Bytes image = m_image;
        c.spoil(image);
        // An exact-size copy, so that any read past it is caught.
        const Bytes area(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(c.size ? c.size : image.size()));
        EXPECT_EQ(UnpackInto(area, area.size()), c.result) << c.what;
        ExpectUnchanged(c.what);
    }
    EXPECT_EQ(m_packet.Unpack(nullptr, 300, &m_destination), 0xFFFF);
    ExpectUnchanged("no area");
}

TEST_F(UnpackRefusal, RefusalsAreTraced)
{
    ScopedDebugTrace trace;
    // Drains lines left by earlier work, so the comparison sees this Unpack alone.
    TakeTraceLines();
    Bytes image = m_image;
    image[kTextBlob + 3] = '!';
    EXPECT_EQ(UnpackInto(image, image.size()), 0xFFFF);
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"CEventPacket::Unpack: no terminated text for key 1\r\n"});
}

// The queue read's attached packets, as the answer brings them back.
class AttachReturn : public testing::Test {
protected:
    // An answer whose QueueRequest claims `claimed` bytes at `decoy` and whose attached blob holds
    // `blobSize` bytes 0x01, 0x02, ...
    Bytes Answer(std::uint16_t claimed, std::uint32_t blobSize)
    {
        // The image is built by hand because Pack attaches as many bytes as the record claims, and
        // here claim and blob must be able to differ. The record names m_decoy, where a write
        // through the answer's address would show.
        Bytes record = QueueRequestFor(m_decoy, 4, claimed);
        Put16(record, 16, 2);  // wCopied
        Bytes blob(blobSize);
        // Values start at 1 since Copied takes the first 0 as the end; that holds for blobs of up
        // to 255 bytes.
        for (std::uint32_t i = 0; i < blobSize; ++i)
            blob[i] = static_cast<std::uint8_t>(i + 1);
        // Header, three key records, two descriptors, the record, the blob.
        Bytes image = Hex("4D535457 01000000") + Fill(4) + Hex("0000 01000000")
                      + Hex("00000000 0E00 00000000 01000000 1100 01000100 00000000 5600 00000000")
                      + Fill(80) + Hex("28000000") + Fill(8) + Hex("02000000 00000000")
                      + Hex("01000000 00000000 28000000 B4000000")
                      + Hex("02000000 00000000") + Fill(8) + record + blob;
        // Fills the blanks of the second descriptor, at 148 + 16 = 164: its length at 172 and its
        // offset at 176. The blob follows the 40-byte record at 180, hence 220. The total at 8 can
        // only be set once the image is whole.
        Put32(image, 148 + 16 + 8, blobSize);
        Put32(image, 148 + 16 + 12, 220);
        Put32(image, 8, static_cast<std::uint32_t>(image.size()));
        return image;
    }

    // The request the queue operations send: a QueueRequest naming the application's buffer.
    void Request(CEventPacket& packet, ECommand command = ECommand::Get)
    {
        m_record = QueueRequestFor(m_application, 4);
        packet.AddKey(EObjectIDTAA, 0, 0).AddKey(EObjectIDActiveContext, 0x10001, 1).AddKey(EParameterIDQueue, 0, 0);
        packet.Command = command;
        packet.SetData(40, m_record.data());
    }

    std::size_t Copied() const
    {
        // Counts the bytes before the first 0, which is the copied length only if the buffer was
        // zeroed beforehand.
        return static_cast<std::size_t>(
            std::find(std::begin(m_application), std::end(m_application), 0) - std::begin(m_application));
    }

    Bytes m_record;
    std::uint8_t m_application[64] = {};
    std::uint8_t m_decoy[64] = {};
};

TEST_F(AttachReturn, PacketsGoOnlyToTheRequestedBufferAndNoFurtherThanBlobAndCapacity)
{
    struct Case {
        std::uint16_t claimed;
        std::uint32_t blob;
        std::uint32_t capacity;
        std::size_t copied;
    };
    // The copied length is the smallest of claim, blob and capacity: 40, 12 and 64 give 12, and
    // 12, 12 and 8 give 8.
    const Case cases[] = {
        {12, 12, 64, 12},  // as it should be
        {40, 12, 64, 12},  // claims more than it brings
        {12, 12, 8, 8},    // more than the application's buffer takes
        {0, 12, 64, 0},    // claims nothing
        {12, 12, 0, 0},    // no capacity given
    };
    for (const Case& c : cases) {
        std::fill(std::begin(m_application), std::end(m_application), 0);
        CEventPacket packet;
        Request(packet);
        // Taken before Unpack, which replaces the packet's data and with it the record that names
        // the application's buffer.
        const QueueDestination destination = QueueDestinationOf(packet, c.capacity);
        const Bytes image = Answer(c.claimed, c.blob);
        ASSERT_EQ(packet.Unpack(image.data(), static_cast<std::uint32_t>(image.size()), &destination), 0);
        EXPECT_EQ(Copied(), c.copied) << c.claimed << " claimed, " << c.blob << " attached, capacity " << c.capacity;
        EXPECT_EQ(std::count(std::begin(m_decoy), std::end(m_decoy), 0), 64) << "the answer's address is not used";
        ASSERT_EQ(packet.DataSize, 40u);
        // The field at 14 is rewritten to the bytes delivered, so a claim of 40 reads back as 12
        // and a reader of the record does not run past the real packets.
        EXPECT_EQ(qor::ReadLe<std::uint16_t>(std::span<const std::uint8_t>(packet.Buffer, 40), 14), c.copied)
            << "the record's length says what arrived";
    }
}

TEST_F(AttachReturn, AnAnswerWithoutAnAttachedBlockDeliveredNothing)
{
    CEventPacket packet;
    Request(packet);
    const QueueDestination destination = QueueDestinationOf(packet, 64);
    Bytes image = Answer(12, 12);
    // The attached bytes and the claim of 12 are still in the image; without the second descriptor
    // nothing is copied and the record's length becomes 0.
    Put32(image, qor::image::kDescriptorCountOffset, 1);  // the data block's descriptor alone
    ASSERT_EQ(packet.Unpack(image.data(), static_cast<std::uint32_t>(image.size()), &destination), 0);
    EXPECT_EQ(Copied(), 0u);
    ASSERT_EQ(packet.DataSize, 40u);
    EXPECT_EQ(qor::ReadLe<std::uint16_t>(std::span<const std::uint8_t>(packet.Buffer, 40), 14), 0u);
}

TEST_F(AttachReturn, CuttingTheBlockIsTraced)
{
    ScopedDebugTrace trace;
    CEventPacket packet;
    Request(packet);
    const QueueDestination destination = QueueDestinationOf(packet, 64);
    const Bytes image = Answer(40, 12);
    TakeTraceLines();
    ASSERT_EQ(packet.Unpack(image.data(), static_cast<std::uint32_t>(image.size()), &destination), 0);
    EXPECT_EQ(TakeTraceLines(),
              std::vector<std::string>{"QueueAttachReturn - attached packets cut from 40 to 12 bytes\r\n"});
}

TEST_F(AttachReturn, OnlyAQueueGetNamesADestination)
{
    CEventPacket flush;
    // Keys and record are those of a queue read; the command alone makes the destination empty.
    Request(flush, ECommand::Flush);
    EXPECT_EQ(QueueDestinationOf(flush, 64).address, 0u);

    CEventPacket get;
    Request(get);
    const QueueDestination destination = QueueDestinationOf(get, 64);
    EXPECT_EQ(destination.address, reinterpret_cast<std::uintptr_t>(m_application));
    EXPECT_EQ(destination.capacity, 64u);

    CEventPacket listen;
    listen.Command = ECommand::Listen;
    // A packet without keys or data gives an empty destination, and Unpack then accepts an answer
    // with attached packets but delivers none of them to the application's buffer.
    const QueueDestination none = QueueDestinationOf(listen, 64);
    const Bytes image = Answer(12, 12);
    ASSERT_EQ(listen.Unpack(image.data(), static_cast<std::uint32_t>(image.size()), &none), 0);
    EXPECT_EQ(Copied(), 0u);
}

TEST(UnPackData, TypedReadsYieldTheDefaultUnlessTheSizeIsExact)
{
    ScopedDebugTrace trace;
    const auto answered = [](std::uint32_t size) {
        // One byte row serves the reads: its first five are the version 7, 5, 1, 5, 43 (0x2B), its
        // first eight two little-endian words, 0x05010507 and 0x0C2B.
        const Bytes data = Hex("07050105 2B0C0000 99");
        return AnswerImage([&](CEventPacket& a) {
            a.AddKey(EObjectIDSystem, 0, 0).AddKey(EParameterIDDriverVersion, 0, 0);
            a.SetData(size, data.data());
        });
    };
    const VersionRecord fallback{9, 9, 9, 9, 9};

    CEventPacket exact;
    // The temporary image lives until the end of this statement; the packet can be read afterwards
    // because Unpack copied what it needs.
    ASSERT_EQ(exact.Unpack(answered(5).data(), 512), 0);
    TakeTraceLines();
    EXPECT_EQ(exact.UnPackData(fallback), (VersionRecord{7, 5, 1, 5, 43}));

    CEventPacket shorter;
    ASSERT_EQ(shorter.Unpack(answered(4).data(), 512), 0);
    TakeTraceLines();
    // The type of the default decides the size wanted, here five bytes. Four are not padded out:
    // the default comes back whole.
    EXPECT_EQ(shorter.UnPackData(fallback), fallback);
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{
                                    "CEventPacket::UnPackData - Data request size mismatch: expect 5, got 4 (0x1)\r\n"});

    CEventPacket reference;
    ASSERT_EQ(reference.Unpack(answered(8).data(), 512), 0);
    EXPECT_EQ(reference.UnPackData(SettingsMapReference{}), (SettingsMapReference{0x05010507, 0x00000C2B}));

    CEventPacket none;
    TakeTraceLines();
    EXPECT_EQ(none.UnPackData(SettingsMapReference{1, 2}), (SettingsMapReference{1, 2}));
    EXPECT_EQ(none.Status, 0x210);
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"CEventPacket::UnPackData - Data buffer is not present\r\n"});
}

TEST(UnPackData, TheRawCopyCopiesOnlyWhatFits)
{
    ScopedDebugTrace trace;
    const std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    CEventPacket packet;
    packet.SetData(6, data);
    TakeTraceLines();

    std::uint8_t large[8] = {};
    // In and out: it goes in as the room at the destination and comes back as the size of the
    // data.
    std::uint32_t size = sizeof large;
    packet.UnPackData(&size, large);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::memcmp(large, data, 6), 0);

    std::uint8_t small[4] = {};
    size = sizeof small;
    packet.UnPackData(&size, small);
    // Still reports 6, so a caller learns how much room is needed, while the untouched first byte
    // shows that no partial copy was made.
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"CEventPacket::UnPackData: Buffer not big enough\r\n"});
}

}  // namespace
