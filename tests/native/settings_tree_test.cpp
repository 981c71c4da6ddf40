// The settings value tree: the lookups the relay thread relies on, and the node operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings_containers.h"
#include "tests/native/trace_recorder.h"

namespace {

using qor::test::ScopedDebugTrace;
using qor::test::TakeTraceLines;
using Lines = std::vector<std::string>;

// Hides the concrete class behind the base pointer, which the case tables store and the CastTo
// functions are given.
template <class T, class... Args>
std::shared_ptr<CSettingsObject> Node(Args&&... args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}

// A notification map as the service sends one, with a few entries that must not be read as
// integers.
std::shared_ptr<CSettingsMap> Notification()
{
    // Each call builds a new map, so a test can change one and compare it with another. WPARAM is
    // left out to give the lookups a key that is absent.
    auto map = std::make_shared<CSettingsMap>();
    map->SetObjectForKey("HWND", Node<CSettingsInteger>(42));
    map->SetObjectForKey("MSG", Node<CSettingsInteger>(512));
    map->SetObjectForKey("LPARAM", Node<CSettingsInteger>(-1));
    map->SetObjectForKey("NULL", Node<CSettingsNULL>());
    map->SetObjectForKey("TEXT", Node<CSettingsString>("5"));
    return map;
}

TEST(IntegerForKey, AnswersTheStoredIntegerOrTheDefault)
{
    struct Case {
        const char* key;
        std::int64_t expected;
        Lines lines;
    };
    // The default 7 is stored under no key, so an answer of 7 can only be the fallback. The string
    // "5" is not converted to a number: a value of the wrong class gives the default and is the
    // one case here that leaves a trace line, while absent keys and stored nulls stay silent.
    const Case cases[] = {
        {"HWND", 42, {}},
        {"MSG", 512, {}},
        {"LPARAM", -1, {}},
        {"WPARAM", 7, {}},  // absent
        {"hwnd", 7, {}},    // keys differ by case
        {"HWN", 7, {}},     // the start of a key is not the key
        {"NULL", 7, {}},    // a stored null counts as absent
        {"TEXT", 7, {"CSettingsMap::ObjectForKey got a string and failed to cast to class CSettingsInteger\r\n"}},
    };
    const auto map = Notification();
    ScopedDebugTrace trace;
    for (const Case& c : cases) {
        // Emptied before the lookup, so that the comparison below sees the lines of this row only.
        TakeTraceLines();
        EXPECT_EQ(IntegerForKey(*map, c.key, 7), c.expected) << c.key;
        EXPECT_EQ(TakeTraceLines(), c.lines) << c.key;
    }
    // The stored -1 is 64 bits wide; the cast keeps the low 32 bits, all of them set.
    EXPECT_EQ(static_cast<std::uint32_t>(IntegerForKey(*map, "LPARAM", 0)), 0xFFFFFFFFu);
    // Several rows asked for keys that do not exist. A lookup that created entries on a miss, as
    // operator[] of std::map does, would raise the count above the five of Notification.
    EXPECT_EQ(map->Entries().size(), 5u) << "lookups add no entries";
}

TEST(ObjectForKey, TypedLookupsAcceptDerivedClassesAndFallBackToTheirDefault)
{
    // A class of its own that inherits everything from CSettingsInteger. A lookup that compared
    // exact types would refuse it.
    struct Counter : CSettingsInteger {
        using CSettingsInteger::CSettingsInteger;
    };
    CSettingsMap map;
    map.SetObjectForKey("derived", std::make_shared<Counter>(9));
    map.SetObjectForKey("flag", Node<CSettingsBool>(true));
    const auto fallback = std::make_shared<CSettingsDouble>(2.5);

    const auto derived = map.ObjectForKey<CSettingsInteger>("derived");
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->Value(), 9);
    // One owner is the map and the other is this variable; a copied node would have a count of 1.
    EXPECT_EQ(derived.use_count(), 2) << "the answer shares the stored node";
    // Comparing shared pointers compares addresses, so the answer must be the very fallback object
    // and not an equal double.
    EXPECT_EQ(map.ObjectForKey<CSettingsDouble>("flag", fallback), fallback);
    EXPECT_EQ(map.ObjectForKey<CSettingsDouble>("missing", fallback), fallback);
    EXPECT_TRUE(map.ObjectForKey<CSettingsBool>("flag")->Value());
}

TEST(ObjectForIndex, FindsByPositionWithTheSameRules)
{
    CSettingsArray array;
    array.AddObject(Node<CSettingsString>("first"));
    array.AddObject(Node<CSettingsNULL>());
    array.AddObject(Node<CSettingsKEString>("third"));
    ScopedDebugTrace trace;
    TakeTraceLines();

    EXPECT_EQ(array.ObjectForIndex<CSettingsString>(0)->Value(), "first");
    // Index 1 holds a stored null and index 3 is one past the last element. Both answer null
    // without a trace line, just as a null or absent key does in a map.
    EXPECT_EQ(array.ObjectForIndex(1), nullptr);
    EXPECT_EQ(array.ObjectForIndex(3), nullptr);
    EXPECT_TRUE(TakeTraceLines().empty());
    // An element of the wrong class also answers null, but is traced. A kestring does not pass as
    // a string, although both hold text.
    EXPECT_EQ(array.ObjectForIndex<CSettingsString>(2), nullptr);
    EXPECT_EQ(TakeTraceLines(),
              Lines{"CSettingsArray::ObjectForIndex got a kestring and failed to cast to class CSettingsString\r\n"});
}

TEST(Describe, WritesTypeNamesValuesAndChildren)
{
    auto nested = std::make_shared<CSettingsArray>();
    nested->AddObject(Node<CSettingsDouble>(3.14159265));
    nested->AddObject(Node<CSettingsNULL>());
    auto map = std::make_shared<CSettingsMap>();
    map->SetObjectForKey("b", Node<CSettingsBool>(true));
    map->SetObjectForKey("a", Node<CSettingsInteger>(1));
    // Clone returns the base class pointer, hence the cast. Adding "ab" to the clone leaves the
    // first map with two entries, so both can be described below.
    const auto withArray = std::static_pointer_cast<CSettingsMap>(map->Clone());
    withArray->SetObjectForKey("ab", nested);

    struct Case {
        std::shared_ptr<CSettingsObject> node;
        const char* description;
    };
    // Map entries come out in key order, "a" before "ab" before "b", whatever the order of
    // insertion, and array elements are numbered from 0. Doubles keep six significant digits, so
    // 123456789.0 becomes 1.23457e+08. Bytes are base64 without padding: 0xFB splits into 111110
    // and 110000, which are 62 and 48, written as "+w".
    const Case cases[] = {
        {map, "map[a:integer[1], b:boo[true]]"},
        {withArray, "map[a:integer[1], ab:array[0:double[3.14159], 1:nul[]], b:boo[true]]"},
        {Node<CSettingsArray>(), "array[]"},
        {Node<CSettingsInteger>(INT64_MIN), "integer[-9223372036854775808]"},
        {Node<CSettingsDouble>(0.1), "double[0.1]"},
        {Node<CSettingsDouble>(1e20), "double[1e+20]"},
        {Node<CSettingsDouble>(123456789.0), "double[1.23457e+08]"},
        {Node<CSettingsBool>(false), "boo[false]"},
        {Node<CSettingsString>("pen"), "string[pen]"},
        {Node<CSettingsKEString>("Eraser"), "kestring[Eraser]"},
        {Node<CSettingsBytes>(std::vector<std::uint8_t>{}), "bytes[]"},
        {Node<CSettingsBytes>(std::vector<std::uint8_t>{0xFB}), "bytes[+w]"},
        {Node<CSettingsBytes>(std::vector<std::uint8_t>{0xFB, 0xFF}), "bytes[+/8]"},
        {Node<CSettingsBytes>(std::vector<std::uint8_t>{'M', 'a', 'n'}), "bytes[TWFu]"},
        {Node<CSettingsBytes>(std::vector<std::uint8_t>{'M', 'a', 'n', 'M'}), "bytes[TWFuTQ]"},
        {Node<CSettingsNULL>(), "nul[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.node->Describe(), c.description);
    // A container has no value text of its own; its entries appear through Describe only.
    EXPECT_EQ(map->ToSettingsString(), "");
}

TEST(IsEqual, NeedsTheSameClassAndAnEqualValue)
{
    // Builds an array of two elements, so that the rows below can hold the same pair in either
    // order.
    const auto pairList = [](std::shared_ptr<CSettingsObject> a, std::shared_ptr<CSettingsObject> b) {
        auto array = std::make_shared<CSettingsArray>();
        array->AddObject(std::move(a));
        array->AddObject(std::move(b));
        return array;
    };
    struct Case {
        std::shared_ptr<CSettingsObject> a;
        std::shared_ptr<CSettingsObject> b;
        bool equal;
    };
    // Equal content is not enough when the classes differ: integer 1 is not true, and the same "x"
    // in the two string classes is unequal. Array order counts as well, and a null node is not the
    // same as a null pointer.
    const Case cases[] = {
        {Node<CSettingsInteger>(5), Node<CSettingsInteger>(5), true},
        {Node<CSettingsInteger>(5), Node<CSettingsInteger>(6), false},
        {Node<CSettingsInteger>(1), Node<CSettingsBool>(true), false},
        {Node<CSettingsString>("x"), Node<CSettingsKEString>("x"), false},
        {Node<CSettingsNULL>(), Node<CSettingsNULL>(), true},
        {Node<CSettingsNULL>(), nullptr, false},
        {pairList(Node<CSettingsInteger>(1), Node<CSettingsString>("2")),
         pairList(Node<CSettingsInteger>(1), Node<CSettingsString>("2")), true},
        {pairList(Node<CSettingsInteger>(1), Node<CSettingsString>("2")),
         pairList(Node<CSettingsString>("2"), Node<CSettingsInteger>(1)), false},
        {Notification(), Notification(), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a->IsEqual(c.b), c.equal) << c.a->Describe();
        // Equality must hold in both directions. A null pointer has no node to call, so that row
        // is checked one way only.
        if (c.b) {
            EXPECT_EQ(c.b->IsEqual(c.a), c.equal) << c.b->Describe();
        }
    }
    auto other = Notification();
    // Replaces the value under an existing key, so both maps have the same keys and differ in one
    // value.
    other->SetObjectForKey("MSG", Node<CSettingsInteger>(513));
    EXPECT_FALSE(Notification()->IsEqual(other));
    other = Notification();
    // All five entries of the plain map also exist in the other one, so a comparison that only
    // looked up its own entries would wrongly report equality.
    other->SetObjectForKey("MSH", Node<CSettingsInteger>(512));
    EXPECT_FALSE(Notification()->IsEqual(other)) << "an extra key";
}

TEST(Clone, CopiesTheWholeTree)
{
    auto inner = std::make_shared<CSettingsMap>();
    inner->SetObjectForKey("x", Node<CSettingsInteger>(1));
    CSettingsArray array;
    array.AddObject(inner);
    const auto copy = std::static_pointer_cast<CSettingsArray>(array.Clone());
    // IsEqual takes a shared pointer and the array lives on the stack, so a second clone stands
    // for the original.
    ASSERT_TRUE(copy->IsEqual(array.Clone()));

    // Changes the map inside the original after cloning. The copy must still show 1; a clone that
    // shared its children would show 2.
    inner->SetObjectForKey("x", Node<CSettingsInteger>(2));
    EXPECT_EQ(copy->ObjectForIndex(0)->Describe(), "map[x:integer[1]]");
}

TEST(CastTo, AcceptsTheOwnTypeNameAndTracesAnyOther)
{
    ScopedDebugTrace trace;
    TakeTraceLines();
    const auto text = Node<CSettingsString>("5");
    const auto number = Node<CSettingsInteger>(5);

    // The cast answers the same node, since comparing the shared pointers compares addresses.
    EXPECT_EQ(CSettingsString::CastToString(text), text);
    EXPECT_EQ(CSettingsInteger::CastToInteger(number), number);
    // A null source gives null without a trace line, as the check on the empty record confirms.
    EXPECT_EQ(CSettingsInteger::CastToInteger(nullptr), nullptr);
    EXPECT_TRUE(TakeTraceLines().empty());

    EXPECT_EQ(CSettingsInteger::CastToInteger(text), nullptr);
    EXPECT_EQ(CSettingsKEString::CastToKEString(text), nullptr);
    EXPECT_EQ(CSettingsMap::CastToMap(number), nullptr);
    // Unlike the lookups, which treat a stored null as absent, a cast traces a null node like any
    // other wrong type.
    EXPECT_EQ(CSettingsArray::CastToArray(Node<CSettingsNULL>()), nullptr);
    EXPECT_EQ(CSettingsBytes::CastToBytes(number), nullptr);
    EXPECT_EQ(CSettingsBool::CastToBool(number), nullptr);
    EXPECT_EQ(CSettingsDouble::CastToDouble(number), nullptr);
    EXPECT_EQ(CSettingsString::CastToString(number), nullptr);
    // The record was not emptied between the refused casts, so it holds their lines in call order,
    // each naming the function called and the type of the node it was given.
    EXPECT_EQ(TakeTraceLines(), (Lines{
                                    "CSettingsInteger::CastToInteger got source object of type string\r\n",
                                    "CSettingsKEString::CastToKEString got source object of type string\r\n",
                                    "CSettingsMap::CastToMap got source object of type integer\r\n",
                                    "CSettingsArray::CastToArray got source object of type nul\r\n",
                                    "CSettingsBytes::CastToBytes got source object of type integer\r\n",
                                    "CSettingsBool::CastToBool got source object of type integer\r\n",
                                    "CSettingsDouble::CastToDouble got source object of type integer\r\n",
                                    "CSettingsString::CastToString got source object of type integer\r\n",
                                }));
}

}  // namespace
