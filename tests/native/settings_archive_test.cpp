// The settings archive: the bytes the service writes for a notification, and what the library's
// reader accepts from another process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings_archive.h"
#include "settings/settings_containers.h"
#include "tests/native/trace_recorder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns the base class pointer, so that nodes of different classes fit in one table column and
// go straight into SetObjectForKey or AddObject.
template <class T, class... Args>
std::shared_ptr<CSettingsObject> Node(Args&&... args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}

Bytes Archive(const CSettingsObject& node)
{
    Bytes archive;
    node.WriteToASN1Binary(archive);
    return archive;
}

// Joins the parts in order, which lets an expected archive mix hex headers with keys spelled out
// through Text.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(SettingsArchive, ANotificationMapIsWrittenInKeyOrder)
{
    // The keys go in as WPARAM, MSG, LPARAM, HWND, the reverse of the expected order, so a writer
    // that kept insertion order would fail here.
    CSettingsMap map;
    map.SetObjectForKey("WPARAM", Node<CSettingsInteger>(0));
    map.SetObjectForKey("MSG", Node<CSettingsInteger>(0x8000));
    map.SetObjectForKey("LPARAM", Node<CSettingsInteger>(-1));
    map.SetObjectForKey("HWND", Node<CSettingsInteger>(0x10080));

    // The outer length 0x33 is 51, the sum of four entries of 13, 13, 12 and 13 bytes. Within an
    // entry, 0x0B counts the key and the value: for HWND 2 + 4 bytes of key and 5 of integer. MSG
    // holds 0x8000 and needs the leading 0x00, because 0x80 as first byte would make the number
    // negative.
    const Bytes expected = Cat({
        {0x31, 0x33},
        {0x30, 0x0B, 0x0C, 0x04}, Text("HWND"), {0x02, 0x03, 0x01, 0x00, 0x80},
        {0x30, 0x0B, 0x0C, 0x06}, Text("LPARAM"), {0x02, 0x01, 0xFF},
        {0x30, 0x0A, 0x0C, 0x03}, Text("MSG"), {0x02, 0x03, 0x00, 0x80, 0x00},
        {0x30, 0x0B, 0x0C, 0x06}, Text("WPARAM"), {0x02, 0x01, 0x00},
    });
    EXPECT_EQ(Archive(map), expected);
    // The reader gets the hand-written bytes and not the writer's output, so the same mistake made
    // in both directions cannot cancel out.
    const auto read = qor::ReadFromASN1Binary(expected);
    ASSERT_TRUE(read);
    EXPECT_TRUE(map.IsEqual(read));
}

// Uses each row in both directions: the node must write exactly these bytes, and these bytes must
// read back as an equal node.
TEST(SettingsArchive, EachScalarHasOneForm)
{
    struct Case {
        std::shared_ptr<CSettingsObject> node;
        Bytes bytes;
    };
    // Integers are big-endian two's complement in the fewest bytes that keep the sign: 127 fits in
    // 0x7F, 128 needs 0x00 0x80, -128 fits in 0x80 and -129 needs 0xFF 0x7F. The two string
    // classes carry the same text and differ only in the tag, 0x0C or 0x42, so the tag alone must
    // bring back the right class.
    const Case cases[] = {
        {Node<CSettingsInteger>(0), {0x02, 0x01, 0x00}},
        {Node<CSettingsInteger>(127), {0x02, 0x01, 0x7F}},
        {Node<CSettingsInteger>(128), {0x02, 0x02, 0x00, 0x80}},
        {Node<CSettingsInteger>(-128), {0x02, 0x01, 0x80}},
        {Node<CSettingsInteger>(-129), {0x02, 0x02, 0xFF, 0x7F}},
        {Node<CSettingsInteger>(std::numeric_limits<std::int64_t>::min()),
         {0x02, 0x08, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {Node<CSettingsDouble>(1.5), {0x41, 0x08, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
        {Node<CSettingsBool>(true), {0x01, 0x01, 0xFF}},
        {Node<CSettingsBool>(false), {0x01, 0x01, 0x00}},
        {Node<CSettingsString>("pen"), {0x0C, 0x03, 'p', 'e', 'n'}},
        {Node<CSettingsKEString>("pen"), {0x42, 0x03, 'p', 'e', 'n'}},
        {Node<CSettingsBytes>(Bytes{1, 2}), {0x04, 0x02, 1, 2}},
        {Node<CSettingsNULL>(), {0x05, 0x00}},
        {Node<CSettingsArray>(), {0x30, 0x00}},
        {Node<CSettingsMap>(), {0x31, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Archive(*c.node), c.bytes) << c.node->Describe();
        // The comparison is called on the expected node, so a refused read arrives as a null
        // argument and fails the check without being dereferenced.
        EXPECT_TRUE(c.node->IsEqual(qor::ReadFromASN1Binary(c.bytes))) << c.node->Describe();
    }
}

TEST(SettingsArchive, LongValuesAndNestedTreesComeBackEqual)
{
    auto inner = std::make_shared<CSettingsMap>();
    // The explicit length 3 keeps the zero inside the string; built from the literal alone it
    // would end after "a". The empty key is covered by the same entry.
    inner->SetObjectForKey("", Node<CSettingsString>(std::string("a\0b", 3)));
    inner->SetObjectForKey("bytes", Node<CSettingsBytes>(Bytes(300, 0xAB)));
    auto array = std::make_shared<CSettingsArray>();
    array->AddObject(inner);
    array->AddObject(Node<CSettingsDouble>(-0.0));
    array->AddObject(Node<CSettingsNULL>());
    CSettingsMap root;
    root.SetObjectForKey("list", array);
    // 70000 is 0x11170, so this length takes three bytes, while the 300 bytes above take two.
    root.SetObjectForKey("text", Node<CSettingsKEString>(std::string(70000, 'k')));

    const Bytes archive = Archive(root);
    // 0x82 announces two length bytes, and 0x01 0x2C is 1 * 256 + 44 = 300.
    const Bytes bytesHeader = {0x04, 0x82, 0x01, 0x2C};  // 300 in the long form
    EXPECT_NE(std::search(archive.begin(), archive.end(), bytesHeader.begin(), bytesHeader.end()), archive.end());
    const auto read = qor::ReadFromASN1Binary(archive);
    ASSERT_TRUE(read);
    EXPECT_TRUE(root.IsEqual(read));
    // Writing the tree again compares it byte by byte. That also catches a -0.0 that came back as
    // 0.0, two values that == takes for equal.
    EXPECT_EQ(Archive(*read), archive);
}

// Wraps a null in the given number of arrays, from the inside out. Each array adds two bytes while
// its content is below 0x80, so depth 33 gives 2 + 33 * 2 = 68 bytes. From 0x80 on, the length
// takes the 0x81 form with a single length byte, which holds content of up to 255 bytes.
Bytes Nested(int depth)
{
    Bytes archive = {0x05, 0x00};
    for (int i = 0; i < depth; ++i) {
        Bytes outer = {0x30};
        if (archive.size() < 0x80) {
            outer.push_back(static_cast<std::uint8_t>(archive.size()));
        } else {
            outer.push_back(0x81);
            outer.push_back(static_cast<std::uint8_t>(archive.size()));
        }
        outer.insert(outer.end(), archive.begin(), archive.end());
        archive = outer;
    }
    return archive;
}

TEST(SettingsArchive, TheReaderRefusesAnythingMalformed)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Several rows hold a value that could be understood but is not in its one permitted form:
    // 0x00 0x7F is 127, which must be written as 0x7F alone, and a true boolean must be 0xFF, not
    // 1. In the repeated key row two entries of 7 bytes make up the 0x0E, so the lengths are right
    // and only the second "a" is wrong.
    const Case cases[] = {
        {"nothing", {}},
        {"a tag alone", {0x02}},
        {"a length past the end", {0x0C, 0x04, 'p', 'e', 'n'}},
        {"a trailing byte", {0x02, 0x01, 0x05, 0x00}},
        {"two values", {0x05, 0x00, 0x05, 0x00}},
        {"an indefinite length", {0x30, 0x80, 0x05, 0x00, 0x00, 0x00}},
        {"a long form for a short length", {0x0C, 0x81, 0x03, 'p', 'e', 'n'}},
        {"a long form with a leading zero", {0x04, 0x82, 0x00, 0x80}},
        {"a length of five bytes", {0x04, 0x85, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {"a long length past the end", {0x04, 0x84, 0x7F, 0xFF, 0xFF, 0xFF, 0x00}},
        {"an unknown tag", {0x03, 0x01, 0x00}},
        {"an empty integer", {0x02, 0x00}},
        {"an integer of nine bytes", {0x02, 0x09, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a padded positive integer", {0x02, 0x02, 0x00, 0x7F}},
        {"a padded negative integer", {0x02, 0x02, 0xFF, 0x80}},
        {"a boolean of 1", {0x01, 0x01, 0x01}},
        {"a boolean of two bytes", {0x01, 0x02, 0xFF, 0xFF}},
        {"a null with content", {0x05, 0x01, 0x00}},
        {"a double of four bytes", {0x41, 0x04, 0, 0, 0, 0}},
        {"an element cut inside an array", {0x30, 0x03, 0x02, 0x02, 0x01}},
        {"a bad element inside an array", {0x30, 0x03, 0x01, 0x01, 0x01}},
        {"a map entry that is no sequence", {0x31, 0x02, 0x05, 0x00}},
        {"a map key that is no string", {0x31, 0x06, 0x30, 0x04, 0x02, 0x00, 0x05, 0x00}},
        {"a map entry without value", {0x31, 0x05, 0x30, 0x03, 0x0C, 0x01, 'a'}},
        {"a map entry with two values",
         {0x31, 0x09, 0x30, 0x07, 0x0C, 0x01, 'a', 0x05, 0x00, 0x05, 0x00}},
        {"a repeated key",
         {0x31, 0x0E, 0x30, 0x05, 0x0C, 0x01, 'a', 0x05, 0x00, 0x30, 0x05, 0x0C, 0x01, 'a', 0x05, 0x00}},
        {"keys out of order",
         {0x31, 0x0E, 0x30, 0x05, 0x0C, 0x01, 'b', 0x05, 0x00, 0x30, 0x05, 0x0C, 0x01, 'a', 0x05, 0x00}},
        {"33 nested arrays", Nested(33)},
    };
    for (const Case& c : cases) {
        // An exact-size copy, so that any read past it is caught.
        const Bytes archive(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(qor::ReadFromASN1Binary(archive), nullptr) << c.what;
    }
    // Fixes the depth limit from the accepted side. With the row of 33 alone, a reader that gave
    // up much earlier would still pass.
    EXPECT_TRUE(qor::ReadFromASN1Binary(Nested(32))) << "32 nested arrays are still read";
}

TEST(SettingsArchive, ARefusalIsTraced)
{
    qor::test::ScopedDebugTrace trace;
    // The record is shared by the tests of the process, so lines left by earlier ones are dropped
    // before the read.
    qor::test::TakeTraceLines();
    // The two bytes announce an integer of one byte that is not there; their count appears in the
    // traced line.
    EXPECT_EQ(qor::ReadFromASN1Binary(Bytes{0x02, 0x01}), nullptr);
    EXPECT_EQ(qor::test::TakeTraceLines(),
              std::vector<std::string>{"ReadFromASN1Binary - not a settings archive (2 bytes)\r\n"});
}

}  // namespace
