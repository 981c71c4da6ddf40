// The scalar kinds of the settings value tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/settings_object.h"

// A signed 64-bit whole number. Like the other scalars with a value, it can be changed in place,
// and since containers share their nodes, such a change shows through every holder; Clone() first
// when only one of them should see it.
class CSettingsInteger : public CSettingsObject {
public:
    // TypeName() returns this same constant and CastByTypeName compares against it, so the name
    // stands in one place and the two can't drift apart. It must differ from the other kinds'
    // names.
    static constexpr std::string_view kTypeName = "integer";
    static constexpr const char kClassName[] = "class CSettingsInteger";
    // A format string for TRACE_DEBUG, which passes exactly one argument, the source's type name
    // as a C string. Keep exactly one %s in it.
    static constexpr const char kCastTrace[] = "CSettingsInteger::CastToInteger got source object of type %s\r\n";

    // Explicit, so that a bare number is never turned into a node by an implicit conversion.
    explicit CSettingsInteger(std::int64_t value = 0) : m_value(value) {}

    std::shared_ptr<CSettingsObject> Clone() const override;
    std::string TypeName() const override;
    std::string ToSettingsString() const override;
    std::string Describe() const override;
    void WriteToASN1Binary(std::vector<std::uint8_t>& archive) const override;
    bool IsEqual(const std::shared_ptr<CSettingsObject>& other) const override;

    // Empty when the source is empty or of another kind, so test the result before using it.
    // Otherwise it is the source node itself, and SetValue through it changes the tree.
    static std::shared_ptr<CSettingsInteger> CastToInteger(const std::shared_ptr<CSettingsObject>& source);

    std::int64_t Value() const { return m_value; }
    void SetValue(std::int64_t value) { m_value = value; }

private:
    std::int64_t m_value;
};

// A double-precision number, a kind apart from CSettingsInteger: neither equality nor the casts
// cross between the two, even for whole values.
class CSettingsDouble : public CSettingsObject {
public:
    static constexpr std::string_view kTypeName = "double";
    static constexpr const char kClassName[] = "class CSettingsDouble";
    static constexpr const char kCastTrace[] = "CSettingsDouble::CastToDouble got source object of type %s\r\n";

    explicit CSettingsDouble(double value = 0.0) : m_value(value) {}

    std::shared_ptr<CSettingsObject> Clone() const override;
    std::string TypeName() const override;
    std::string ToSettingsString() const override;
    std::string Describe() const override;
    void WriteToASN1Binary(std::vector<std::uint8_t>& archive) const override;
    bool IsEqual(const std::shared_ptr<CSettingsObject>& other) const override;

    // Takes double nodes only. A caller that accepts either number kind has to try CastToInteger
    // as well.
    static std::shared_ptr<CSettingsDouble> CastToDouble(const std::shared_ptr<CSettingsObject>& source);

    double Value() const { return m_value; }
    void SetValue(double value) { m_value = value; }

private:
    double m_value;
};

class CSettingsBool : public CSettingsObject {
public:
    // The name appears in Describe(), giving "boo[true]" or "boo[false]", and is what CastToBool
    // matches, so code that tests TypeName() must use this exact spelling.
    static constexpr std::string_view kTypeName = "boo";
    static constexpr const char kClassName[] = "class CSettingsBool";
    static constexpr const char kCastTrace[] = "CSettingsBool::CastToBool got source object of type %s\r\n";

    explicit CSettingsBool(bool value = false) : m_value(value) {}

    std::shared_ptr<CSettingsObject> Clone() const override;
    std::string TypeName() const override;
    std::string ToSettingsString() const override;
    std::string Describe() const override;
    void WriteToASN1Binary(std::vector<std::uint8_t>& archive) const override;
    bool IsEqual(const std::shared_ptr<CSettingsObject>& other) const override;

    static std::shared_ptr<CSettingsBool> CastToBool(const std::shared_ptr<CSettingsObject>& source);

    bool Value() const { return m_value; }
    void SetValue(bool value) { m_value = value; }

private:
    bool m_value;
};

// Text held as a std::string, length included, so embedded zero characters stay part of the value
// and count in comparisons. Equality is byte for byte, with no case folding.
class CSettingsString : public CSettingsObject {
public:
    static constexpr std::string_view kTypeName = "string";
    static constexpr const char kClassName[] = "class CSettingsString";
    static constexpr const char kCastTrace[] = "CSettingsString::CastToString got source object of type %s\r\n";

    // Taken by value and moved into place: a caller handing over a temporary or a moved string
    // pays for no copy of the text.
    explicit CSettingsString(std::string value = {}) : m_value(std::move(value)) {}

    std::shared_ptr<CSettingsObject> Clone() const override;
    std::string TypeName() const override;
    std::string ToSettingsString() const override;
    std::string Describe() const override;
    void WriteToASN1Binary(std::vector<std::uint8_t>& archive) const override;
    bool IsEqual(const std::shared_ptr<CSettingsObject>& other) const override;

    static std::shared_ptr<CSettingsString> CastToString(const std::shared_ptr<CSettingsObject>& source);

    // Refers into the node. It holds only while the node lives, and SetValue changes the text
    // under it, so copy the string to keep the old value.
    const std::string& Value() const { return m_value; }
    void SetValue(std::string value) { m_value = std::move(value); }

private:
    std::string m_value;
};

// A text kind of its own: never equal to, nor found as, a CSettingsString.
class CSettingsKEString : public CSettingsObject {
public:
    // A name of its own is what makes CastToString refuse this kind and CastToKEString refuse a
    // CSettingsString.
    static constexpr std::string_view kTypeName = "kestring";
    static constexpr const char kClassName[] = "class CSettingsKEString";
    static constexpr const char kCastTrace[] = "CSettingsKEString::CastToKEString got source object of type %s\r\n";

    explicit CSettingsKEString(std::string value = {}) : m_value(std::move(value)) {}

    std::shared_ptr<CSettingsObject> Clone() const override;
    std::string TypeName() const override;
    std::string ToSettingsString() const override;
    std::string Describe() const override;
    void WriteToASN1Binary(std::vector<std::uint8_t>& archive) const override;
    bool IsEqual(const std::shared_ptr<CSettingsObject>& other) const override;

    static std::shared_ptr<CSettingsKEString> CastToKEString(const std::shared_ptr<CSettingsObject>& source);

    const std::string& Value() const { return m_value; }
    void SetValue(std::string value) { m_value = std::move(value); }

private:
    std::string m_value;
};

// A block of raw bytes of any length, including none. The bytes are kept as they are and encoded
// only when text is asked for.
class CSettingsBytes : public CSettingsObject {
public:
    static constexpr std::string_view kTypeName = "bytes";
    static constexpr const char kClassName[] = "class CSettingsBytes";
    static constexpr const char kCastTrace[] = "CSettingsBytes::CastToBytes got source object of type %s\r\n";

    explicit CSettingsBytes(std::vector<std::uint8_t> value = {}) : m_value(std::move(value)) {}

    std::shared_ptr<CSettingsObject> Clone() const override;
    std::string TypeName() const override;
    // Base64, standard alphabet, no fill characters.
    std::string ToSettingsString() const override;
    std::string Describe() const override;
    void WriteToASN1Binary(std::vector<std::uint8_t>& archive) const override;
    bool IsEqual(const std::shared_ptr<CSettingsObject>& other) const override;

    static std::shared_ptr<CSettingsBytes> CastToBytes(const std::shared_ptr<CSettingsObject>& source);

    // A reference to the stored vector, not a copy. Pointers and iterators taken from it do not
    // outlast a SetValue or the node.
    const std::vector<std::uint8_t>& Value() const { return m_value; }
    // Replaces the whole block; there is no way to change single bytes in place, as Value() is
    // read-only.
    void SetValue(std::vector<std::uint8_t> value) { m_value = std::move(value); }

private:
    // Owned by this node alone: Clone() copies the bytes, so a clone and its source can then
    // change separately.
    std::vector<std::uint8_t> m_value;
};

// A stored null: map and array lookups treat it as absent.
class CSettingsNULL : public CSettingsObject {
public:
    // There is no cast trace beside it, which CastByTypeName needs, so that template can't be used
    // with this class. A stored null is recognised by its type name or class instead.
    static constexpr std::string_view kTypeName = "nul";

    std::shared_ptr<CSettingsObject> Clone() const override;
    std::string TypeName() const override;
    std::string ToSettingsString() const override;
    std::string Describe() const override;
    void WriteToASN1Binary(std::vector<std::uint8_t>& archive) const override;
    bool IsEqual(const std::shared_ptr<CSettingsObject>& other) const override;
};
