// The packet in memory: its key chain, its data, its validation and the chain-full exception.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "link/event_packet.h"
#include "link/orv_exception.h"
#include "tests/native/trace_recorder.h"

namespace {

using qor::test::ScopedDebugTrace;
using qor::test::TakeTraceLines;
using Lines = std::vector<std::string>;

TEST(AddKey, NineKeysFitAndTheTenthThrowsTheChainFullException)
{
    ScopedDebugTrace trace;
    TakeTraceLines();
    CEventPacket packet;
    // Nine is the most the chain takes: Keys has ten entries and the last must keep identifier 0
    // as the sentinel.
    for (int id = 1; id <= 9; ++id)
        packet.AddKey(id, 100 + id, qor::kAddressByValue);
    EXPECT_EQ(packet.Keys[8].Identifier, 9);
    EXPECT_EQ(packet.Keys[8].Value, 109u);
    EXPECT_EQ(packet.Keys[9].Identifier, 0);
    EXPECT_EQ(packet.Status, 0);

    try {
        packet.AddKey(EParameterIDName, 0, qor::kAddressByValue);
        FAIL() << "a tenth key was accepted";
    } catch (const COrvException& full) {
        // The exception carries no file or line, so its text has only the status, in hexadecimal,
        // and the message.
        EXPECT_STREQ(full.what(), "Status: 100,  \"AddKey full\"");
        EXPECT_EQ(full.Status(), 0x100);
    }
    // The failure reaches the packet as well as the caller: its status becomes 0x100, while the
    // sentinel and the current key stay as they were.
    EXPECT_EQ(packet.Status, 0x100);
    EXPECT_EQ(packet.Keys[9].Identifier, 0);
    EXPECT_EQ(packet.CurrentKey, &packet.Keys[0]);
    EXPECT_EQ(TakeTraceLines(),
              Lines{"CEventPacket::AddKey: key chain full; can not set the last key in the chain\r\n"});
}

TEST(AddKey, TextFormsCopyTheTextAndTheLastKeyFlagSetsModeFive)
{
    std::string name = "pen";
    char tip[] = "tip";
    CEventPacket packet;
    packet.AddKey(EObjectIDTransducer, name).AddKey(EObjectIDControl, tip, true).AddKey(EParameterIDName, 0, 0);
    // Both sources are changed after the calls; the keys keep pen and tip because AddKey copied
    // the characters.
    name = "eraser";
    tip[0] = 'x';

    EXPECT_EQ(packet.Keys[0].AddressingMode, qor::kAddressByText);
    EXPECT_STREQ(packet.Keys[0].Text(), "pen");
    EXPECT_EQ(packet.Keys[1].AddressingMode, qor::kAddressLastKey);
    EXPECT_STREQ(packet.Keys[1].TextBuffer, "tip");
    EXPECT_EQ(packet.Keys[2].Identifier, EParameterIDName);
    EXPECT_EQ(packet.CurrentKey, &packet.Keys[0]);
}

TEST(COrvException, DescriptionIsBuiltFromFileLineStatusAndMessage)
{
    struct Case {
        const char* file;
        std::int32_t line;
        const char* message;
        std::uint16_t status;
        const char* description;
    };
    const Case cases[] = {
        {nullptr, 0, "AddKey full", 0x100, "Status: 100,  \"AddKey full\""},
        {"event_packet.cpp", 42, "lost", 0, "File: event_packet.cpp, Line: 42,  \"lost\""},
        {"a.cpp", -1, "both", 0x20B, "File: a.cpp, Line: -1, Status: 20b,  \"both\""},
        {nullptr, 7, "", 0, " \"\""},
    };
    for (const Case& c : cases) {
        const COrvException exception(c.file, c.line, c.message, c.status);
        EXPECT_STREQ(exception.what(), c.description);
    }
}

TEST(SetData, DataGoesIntoTheCallersBufferOnlyWhenItFits)
{
    std::uint8_t callers[8] = {};
    const std::uint8_t twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

    CEventPacket fits(sizeof callers, callers);
    fits.SetData(8, twelve);
    EXPECT_EQ(fits.Buffer, callers);
    EXPECT_FALSE(fits.OwnsBuffer);
    EXPECT_EQ(fits.DataSize, 8u);
    EXPECT_EQ(std::memcmp(callers, twelve, 8), 0);

    std::memset(callers, 0, sizeof callers);
    // Twelve bytes exceed the caller's eight, so the packet takes a buffer of exactly 12 and owns
    // it; the caller's array is not filled in part.
    CEventPacket larger(sizeof callers, callers);
    larger.SetData(12, twelve);
    EXPECT_NE(larger.Buffer, callers);
    EXPECT_TRUE(larger.OwnsBuffer);
    EXPECT_EQ(larger.BufferCapacity, 12u);
    EXPECT_EQ(larger.DataSize, 12u);
    EXPECT_EQ(std::memcmp(larger.Buffer, twelve, 12), 0);
    EXPECT_EQ(callers[0], 0) << "the caller's buffer is not written when the data does not fit";

    // A size of 0 drops the buffer altogether, even with a valid source pointer: address, capacity
    // and ownership all go back to nothing.
    larger.SetData(0, twelve);
    EXPECT_EQ(larger.Buffer, nullptr);
    EXPECT_EQ(larger.BufferCapacity, 0u);
    EXPECT_EQ(larger.DataSize, 0u);
    EXPECT_FALSE(larger.OwnsBuffer);
}

TEST(KeyChain, NextKeyStopsAtTheSentinelAndAPlaceKeeperPutsTheCurrentKeyBack)
{
    CEventPacket packet;
    EXPECT_EQ(&packet.LastKey(), &packet.Keys[0]) << "an empty chain's last key is the first";
    packet.AddKey(EObjectIDTablet, 3, 0).AddKey(EObjectIDTabletMgr, 0, 0).AddKey(EParameterIDName, 0, 0);
    EXPECT_EQ(&packet.LastKey(), &packet.Keys[2]);

    {
        // Its destructor puts the current key back, hence the inner block: the check after it sees
        // the restored value.
        StObjectKeyPlaceKeeper keeper(packet);
        // Five calls on three keys: the third reaches the sentinel at index 3 and the other two
        // stay there.
        for (int i = 0; i < 5; ++i)
            packet.NextKey();
        EXPECT_EQ(packet.CurrentKey, &packet.Keys[3]);
    }
    EXPECT_EQ(packet.CurrentKey, &packet.Keys[0]);
}

TEST(Initialise, CopiesTheCallersChainUpToItsSentinelAndItsData)
{
    char text[] = "pen";
    // Entry 3 is left as constructed and ends the chain, so the count key in entry 4 must not be
    // copied.
    OBJECT_KEY chain[5];
    chain[0].AddressingMode = 0;
    chain[0].Identifier = EObjectIDTablet;
    chain[0].Value = 2;
    chain[1].AddressingMode = qor::kAddressByText;
    chain[1].Identifier = EObjectIDTransducer;
    // A text key from the caller carries its text as an address in Value; Initialise turns it into
    // a copy in the packet's own key.
    chain[1].Value = reinterpret_cast<std::uintptr_t>(text);
    chain[2].Identifier = EParameterIDName;
    chain[4].Identifier = EParameterIDCount;  // past the sentinel: not part of the chain
    const std::uint8_t data[3] = {7, 8, 9};

    CEventPacket packet;
    // Old keys, status and current key are set so that Initialise has something to replace: it
    // starts the packet afresh rather than adding to the chain.
    packet.AddKey(EObjectIDSystem, 0, 0).AddKey(EObjectIDApplication, 0, 0).AddKey(EParameterIDCount, 0, 0);
    packet.Status = 0x20C;
    packet.NextKey();
    packet.Initialise(ECommand::Query, chain, sizeof data, data, 1);
    text[0] = 'x';

    EXPECT_EQ(packet.Command, ECommand::Query);
    EXPECT_EQ(packet.FlagWord, 1u);
    EXPECT_EQ(packet.Status, 0);
    EXPECT_EQ(packet.CurrentKey, &packet.Keys[0]);
    EXPECT_EQ(packet.Keys[0].Value, 2u);
    EXPECT_STREQ(packet.Keys[1].Text(), "pen");
    EXPECT_NE(packet.Keys[1].Text(), text);
    EXPECT_EQ(packet.Keys[2].Identifier, EParameterIDName);
    EXPECT_EQ(packet.Keys[3].Identifier, 0);
    ASSERT_EQ(packet.DataSize, 3u);
    EXPECT_EQ(std::memcmp(packet.Buffer, data, 3), 0);
}

TEST(IsValid, AnswersTheFirstFailingCheckWithItsTraceLines)
{
    // Static, so that the lambdas below can name it without a capture.
    static std::uint8_t buffer[4];
    struct Case {
        const char* what;
        std::function<void(CEventPacket&)> spoil;
        std::uint16_t status;
        Lines lines;
    };
    // A bad key gives two lines in a fixed order: first the key's own reason, then the packet's
    // general one.
    const auto keyInvalid = [](const char* line) {
        return Lines{line, "CEventPacket::IsValid: Object key invalid\r\n"};
    };
    // The cases damage a packet with three keys, so the sentinel is at index 3 and Keys[4] lies
    // past it. The missing current key has a status of its own, 0x103; the other failures share
    // 0x201, with the trace lines giving the reason.
    const Case cases[] = {
        {"a sound packet", [](CEventPacket&) {}, 0, {}},
        {"no packet id", [](CEventPacket& p) { p.PacketID[0] = 0; }, 0x201,
         {"CEventPacket::IsValid: Missing packet ID\r\n"}},
        {"no current key", [](CEventPacket& p) { p.CurrentKey = nullptr; }, 0x103,
         {"CEventPacket::IsValid: Null object key pointer\r\n"}},
        {"mode 7", [](CEventPacket& p) { p.Keys[1].AddressingMode = 7; }, 0x201,
         keyInvalid("OBJECT_KEY::IsValid: AddressingMode invalid\r\n")},
        {"identifier 4095", [](CEventPacket& p) { p.Keys[0].Identifier = 4095; }, 0x201,
         keyInvalid("OBJECT_KEY::IsValid: Identifier invalid\r\n")},
        {"text size without buffer", [](CEventPacket& p) { p.Keys[0].TextSize = 4; }, 0x201,
         keyInvalid("OBJECT_KEY::IsValid: claims a string size with no buffer\r\n")},
        {"buffer without text size", [](CEventPacket& p) { p.Keys[0].TextBuffer = new char[1]{}; }, 0x201,
         keyInvalid("OBJECT_KEY::IsValid: has string buffer with no size\r\n")},
        {"empty string not empty", [](CEventPacket& p) { p.Keys[1].EmptyString[0] = 'x'; }, 0x201,
         keyInvalid("OBJECT_KEY::IsValid: The empty string is not empty\r\n")},
        {"ten keys",
         [](CEventPacket& p) {
             // Filling every entry leaves no identifier 0, so the chain has no end.
             for (auto& key : p.Keys)
                 key.Identifier = EObjectIDSystem;
         },
         0x201, keyInvalid("IsObjectKeyValid: Sentinel value missing\r\n")},
        {"current key past the sentinel", [](CEventPacket& p) { p.CurrentKey = &p.Keys[4]; }, 0x201,
         {"CEventPacket::IsValid: bad object key pointer (high)\r\n"}},
        {"current key below the chain", [](CEventPacket& p) { p.CurrentKey = reinterpret_cast<OBJECT_KEY*>(&p); },
         0x201, {"CEventPacket::IsValid: bad object key pointer (low)\r\n"}},
        {"command 11", [](CEventPacket& p) { p.Command = ECommand{11}; }, 0x201,
         {"CEventPacket::IsValid: bad command\r\n"}},
        {"capacity without buffer", [](CEventPacket& p) { p.BufferCapacity = 4; }, 0x201,
         {"CEventPacket::IsValid: bad buffer\r\n"}},
        {"buffer without capacity", [](CEventPacket& p) { p.Buffer = buffer; }, 0x201,
         {"CEventPacket::IsValid: bad buffer\r\n"}},
        {"data larger than the buffer",
         [](CEventPacket& p) {
             p.Buffer = buffer;
             p.BufferCapacity = 4;
             p.DataSize = 5;
         },
         0x201, {"CEventPacket::IsValid: Buffer size\r\n"}},
    };
    ScopedDebugTrace trace;
    for (const Case& c : cases) {
        CEventPacket packet;
        packet.AddKey(EObjectIDTablet, 1, 0).AddKey(EObjectIDTabletMgr, 0, 0).AddKey(EParameterIDCount, 5, 0);
        packet.NextKey();
        packet.NextKey();
        // After the set-up and before the damage, so only IsValid's own lines are compared.
        TakeTraceLines();
        c.spoil(packet);
        EXPECT_EQ(packet.IsValid(), c.status) << c.what;
        EXPECT_EQ(TakeTraceLines(), c.lines) << c.what;
        packet.PacketID[0] = 'E';  // let the destructor's packet be whole again
        packet.CurrentKey = packet.Keys.data();
    }
}

TEST(FindParameter, FindsEveryParameterByItsIdAndNothingElse)
{
    // Compares addresses: the result must be the table's own entry, which also fails if two
    // entries share an id.
    for (const qor::ParameterInfo& parameter : qor::kParameters)
        EXPECT_EQ(qor::FindParameter(parameter.id), &parameter) << parameter.name;
    for (const std::int32_t unused : {0, 1, 27, 32, 618, 620, -1})
        EXPECT_EQ(qor::FindParameter(unused), nullptr) << unused;
    // Five bytes, the size a version read expects of the answer.
    EXPECT_EQ(qor::FindParameter(EParameterIDDriverVersion)->size, 5u);
}

TEST(IsValid, TracesNothingWhileTracingIsOff)
{
    // No ScopedDebugTrace here, so tracing is off; the status must be the same 0x201 as with
    // tracing on.
    TakeTraceLines();
    CEventPacket packet;
    packet.Command = ECommand{12};
    EXPECT_EQ(packet.IsValid(), 0x201);
    EXPECT_TRUE(TakeTraceLines().empty());
}

}  // namespace
