// Version texts and the control block: the parts of the link that need no operating system.
#include <gtest/gtest.h>

#include "link/control_block.h"
#include "link/version_text.h"

namespace {

using qor::ParseVersionText;

TEST(VersionText, ParsesEveryFormTheLibraryMeets)
{
    // A version text becomes three numbers, a stage and a build. The sign after the third number
    // picks the stage: a, B, w and d give 1 to 4, a full stop, a dash or F gives 5, and an unknown
    // sign gives 0. With a single full stop, as in 1.25, the digits behind it are split into the
    // second and third numbers, 2 and 5, and stage and build stay 0.
    struct Case {
        const char* text;
        VersionRecord expected;
    };
    const Case cases[] = {
        {"7.5.1.43", {7, 5, 1, 5, 43}},
        {"1.0.5-8", {1, 0, 5, 5, 8}},
        {"1.25", {1, 2, 5, 0, 0}},
        {"", {0, 0, 0, 0, 0}},
        {"7", {0, 0, 0, 0, 0}},          // no full stop: nothing
        {"7.5.1", {7, 5, 1, 5, 0}},      // no stage letter: stage 5, build 0
        {"7.5.1a12", {7, 5, 1, 1, 12}},
        {"7.5.1B3", {7, 5, 1, 2, 3}},
        {"7.5.1w9", {7, 5, 1, 3, 9}},
        {"7.5.1d2", {7, 5, 1, 4, 2}},
        {"7.5.1?4", {7, 5, 1, 0, 4}},
        {"7.5.1F6", {7, 5, 1, 5, 6}},
        {"7.5.300.1", {7, 5, 44, 5, 1}},  // each number cut to its low byte
        {"x.y.z", {0, 0, 0, 5, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseVersionText(c.text), c.expected) << c.text;
}

using namespace qor::channel;

ControlBlock Complete()
{
    ControlBlock block = {};
    MakeEmpty(block);
    SetField32(block, kProcessIdOffset, 0x1234);
    SetSlot(block, kConnectionOffset, 7);
    // Raised before each use, so the first slot gets 0x44 and no slot is left at zero, which
    // IsComplete would refuse.
    uint32_t handle = 0x40;
    for (uint32_t slot : kHandleSlots)
        SetSlot(block, slot, handle += 4);
    SetField32(block, kDataSizeOffset, 65536);
    return block;
}

TEST(ControlBlock, EmptyAskingAndCompleteStates)
{
    // Zeros alone carry no magics; MakeEmpty has to write them, at bytes 0 and 68 of the 72.
    ControlBlock block = {};
    EXPECT_FALSE(HasMagics(block));
    MakeEmpty(block);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "BCMW");
    EXPECT_EQ(std::string(block.begin() + 68, block.end()), "ECMW");
    EXPECT_TRUE(IsEmpty(block));
    // A process id alone leaves the block between the two states, neither empty nor complete.
    SetField32(block, kProcessIdOffset, 99);
    EXPECT_FALSE(IsEmpty(block));
    EXPECT_FALSE(IsComplete(block));
    EXPECT_TRUE(IsComplete(Complete()));
}

TEST(ControlBlock, AnyMissingOrWideFieldMakesItIncomplete)
{
    struct Case {
        const char* name;
        uint32_t offset;
        uint32_t value;
    };
    std::vector<Case> cases = {
        {"no process id", kProcessIdOffset, 0},
        {"no connection", kConnectionOffset, 0},
        {"connection upper half", kConnectionOffset + 4, 1},
        {"no size", kDataSizeOffset, 0},
        {"start magic", kStartMagicOffset, 0},
        {"end magic", kEndMagicOffset, 0},
    };
    // A slot is eight bytes wide but its value must fit the lower four, so a 1 at slot + 4 spoils
    // it as surely as a zero below.
    for (uint32_t slot : kHandleSlots) {
        cases.push_back({"handle missing", slot, 0});
        cases.push_back({"handle upper half", slot + 4, 1});
    }
    for (const auto& c : cases) {
        ControlBlock block = Complete();
        SetField32(block, c.offset, c.value);
        EXPECT_FALSE(IsComplete(block)) << c.name << " at " << c.offset;
    }
}

TEST(ControlBlock, NameTableHasFourEntries)
{
    EXPECT_STREQ(ObjectName(0), "OrvelaQorWintabConnectionMutex");
    EXPECT_STREQ(ObjectName(1), "OrvelaQorWintabConnectionControlBlock");
    EXPECT_STREQ(ObjectName(2), "OrvelaQorWintabConnectionReadyEvent");
    EXPECT_STREQ(ObjectName(3), "OrvelaQorWintabConnectionRequestEvent");
    EXPECT_EQ(ObjectName(4), nullptr);
    EXPECT_EQ(ObjectName(-1), nullptr);
}

}  // namespace
