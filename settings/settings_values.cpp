/*
 * Gives the scalar nodes of the settings tree their behaviour: text, archive form, comparison and
 * checked cast, all worked out from the one value a node holds. TypeName() is the hinge, since the
 * description prints it and the casts compare it with the target class's name. Text and archive
 * form are separate paths: the text is for reading, while the archive writers append to the
 * caller's buffer straight from the value. Comparison goes by exact class first and by value
 * second, so no conversion between kinds takes place anywhere here.
 */
#include "settings/settings_values.h"

#include <locale>
#include <sstream>

#include "settings/base64.h"
#include "settings/settings_archive.h"

namespace {

// Scalars describe themselves as type[text].
std::string DescribeScalar(const CSettingsObject& node)
{
    // Both parts come from virtual calls, so a class only has to supply its name and text: an
    // integer node holding 5 gives "integer[5]". The text is not escaped; a string node holding a]
    // gives "string[a]]", so the result can't be parsed back reliably.
    return node.TypeName() + "[" + node.ToSettingsString() + "]";
}

}  // namespace

// CSettingsInteger

std::shared_ptr<CSettingsObject> CSettingsInteger::Clone() const { return std::make_shared<CSettingsInteger>(m_value); }
std::string CSettingsInteger::TypeName() const { return std::string(kTypeName); }
std::string CSettingsInteger::ToSettingsString() const { return std::to_string(m_value); }
std::string CSettingsInteger::Describe() const { return DescribeScalar(*this); }

void CSettingsInteger::WriteToASN1Binary(std::vector<std::uint8_t>& archive) const
{
    qor::archive::AppendInteger(archive, m_value);
}

bool CSettingsInteger::IsEqual(const std::shared_ptr<CSettingsObject>& other) const
{
    // SameClass gives null for an empty pointer as well as for another class, so the null test
    // must come before the value is read. An integer 5 and a double 5.0 are therefore unequal.
    const auto* same = qor::SameClass(*this, other);
    return same != nullptr && same->m_value == m_value;
}

std::shared_ptr<CSettingsInteger> CSettingsInteger::CastToInteger(const std::shared_ptr<CSettingsObject>& source)
{
    // The result shares ownership with the source and is the same node, not a copy. An empty
    // source gives an empty result without a trace line; a node of another kind gives an empty
    // result with one.
    return qor::CastByTypeName<CSettingsInteger>(source);
}

// CSettingsDouble

std::shared_ptr<CSettingsObject> CSettingsDouble::Clone() const { return std::make_shared<CSettingsDouble>(m_value); }
std::string CSettingsDouble::TypeName() const { return std::string(kTypeName); }

std::string CSettingsDouble::ToSettingsString() const
{
    // As a stream writes a double by default: six significant digits, "C" conventions.
    std::ostringstream text;
    // A new stream takes the program's global locale, which could bring a decimal comma or digit
    // grouping; the classic locale keeps the text the same whatever that is set to.
    text.imbue(std::locale::classic());
    // The rounding loses digits: 1234567.0 becomes "1.23457e+06", and 2.0 becomes plain "2". The
    // exact value is to be had from Value(), not from this text.
    text << m_value;
    return text.str();
}

std::string CSettingsDouble::Describe() const { return DescribeScalar(*this); }

void CSettingsDouble::WriteToASN1Binary(std::vector<std::uint8_t>& archive) const
{
    qor::archive::AppendDouble(archive, m_value);
}

bool CSettingsDouble::IsEqual(const std::shared_ptr<CSettingsObject>& other) const
{
    const auto* same = qor::SameClass(*this, other);
    // This is the plain floating-point comparison with no tolerance: 0.0 equals -0.0, and a NaN is
    // unequal even to itself, so a node holding one does not equal its own clone.
    return same != nullptr && same->m_value == m_value;
}

std::shared_ptr<CSettingsDouble> CSettingsDouble::CastToDouble(const std::shared_ptr<CSettingsObject>& source)
{
    // An integer node is not widened to a double; it yields an empty pointer like any other kind.
    return qor::CastByTypeName<CSettingsDouble>(source);
}

// CSettingsBool

std::shared_ptr<CSettingsObject> CSettingsBool::Clone() const { return std::make_shared<CSettingsBool>(m_value); }
std::string CSettingsBool::TypeName() const { return std::string(kTypeName); }
std::string CSettingsBool::ToSettingsString() const { return m_value ? "true" : "false"; }
std::string CSettingsBool::Describe() const { return DescribeScalar(*this); }

void CSettingsBool::WriteToASN1Binary(std::vector<std::uint8_t>& archive) const
{
    // DER allows only 0xFF for true, where BER would take any non-zero octet. Another value here
    // would give the same tree a second archive form.
    const std::uint8_t content = m_value ? 0xFF : 0x00;
    qor::archive::AppendElement(archive, qor::archive::kBoolean, {&content, 1});
}

bool CSettingsBool::IsEqual(const std::shared_ptr<CSettingsObject>& other) const
{
    const auto* same = qor::SameClass(*this, other);
    return same != nullptr && same->m_value == m_value;
}

std::shared_ptr<CSettingsBool> CSettingsBool::CastToBool(const std::shared_ptr<CSettingsObject>& source)
{
    return qor::CastByTypeName<CSettingsBool>(source);
}

// CSettingsString

std::shared_ptr<CSettingsObject> CSettingsString::Clone() const { return std::make_shared<CSettingsString>(m_value); }
std::string CSettingsString::TypeName() const { return std::string(kTypeName); }
std::string CSettingsString::ToSettingsString() const { return m_value; }
std::string CSettingsString::Describe() const { return DescribeScalar(*this); }

void CSettingsString::WriteToASN1Binary(std::vector<std::uint8_t>& archive) const
{
    qor::archive::AppendText(archive, qor::archive::kString, m_value);
}

bool CSettingsString::IsEqual(const std::shared_ptr<CSettingsObject>& other) const
{
    const auto* same = qor::SameClass(*this, other);
    return same != nullptr && same->m_value == m_value;
}

std::shared_ptr<CSettingsString> CSettingsString::CastToString(const std::shared_ptr<CSettingsObject>& source)
{
    return qor::CastByTypeName<CSettingsString>(source);
}

// CSettingsKEString

std::shared_ptr<CSettingsObject> CSettingsKEString::Clone() const { return std::make_shared<CSettingsKEString>(m_value); }
std::string CSettingsKEString::TypeName() const { return std::string(kTypeName); }
std::string CSettingsKEString::ToSettingsString() const { return m_value; }
std::string CSettingsKEString::Describe() const { return DescribeScalar(*this); }

void CSettingsKEString::WriteToASN1Binary(std::vector<std::uint8_t>& archive) const
{
    // The tag alone tells this element from a CSettingsString with the same text, as both go
    // through AppendText.
    qor::archive::AppendText(archive, qor::archive::kKEString, m_value);
}

bool CSettingsKEString::IsEqual(const std::shared_ptr<CSettingsObject>& other) const
{
    const auto* same = qor::SameClass(*this, other);
    return same != nullptr && same->m_value == m_value;
}

std::shared_ptr<CSettingsKEString> CSettingsKEString::CastToKEString(const std::shared_ptr<CSettingsObject>& source)
{
    return qor::CastByTypeName<CSettingsKEString>(source);
}

// CSettingsBytes

std::shared_ptr<CSettingsObject> CSettingsBytes::Clone() const { return std::make_shared<CSettingsBytes>(m_value); }
std::string CSettingsBytes::TypeName() const { return std::string(kTypeName); }
// The bytes 01 02 give "AQI", three characters where filled Base64 would have four. An empty value
// gives empty text.
std::string CSettingsBytes::ToSettingsString() const { return qor::EncodeBase64(m_value); }
std::string CSettingsBytes::Describe() const { return DescribeScalar(*this); }

void CSettingsBytes::WriteToASN1Binary(std::vector<std::uint8_t>& archive) const
{
    // The raw bytes are the element's content; Base64 is used for the text form only.
    qor::archive::AppendElement(archive, qor::archive::kBytes, m_value);
}

bool CSettingsBytes::IsEqual(const std::shared_ptr<CSettingsObject>& other) const
{
    const auto* same = qor::SameClass(*this, other);
    return same != nullptr && same->m_value == m_value;
}

std::shared_ptr<CSettingsBytes> CSettingsBytes::CastToBytes(const std::shared_ptr<CSettingsObject>& source)
{
    return qor::CastByTypeName<CSettingsBytes>(source);
}

// CSettingsNULL

std::shared_ptr<CSettingsObject> CSettingsNULL::Clone() const { return std::make_shared<CSettingsNULL>(); }
std::string CSettingsNULL::TypeName() const { return std::string(kTypeName); }
std::string CSettingsNULL::ToSettingsString() const { return {}; }
std::string CSettingsNULL::Describe() const { return TypeName() + "[]"; }

void CSettingsNULL::WriteToASN1Binary(std::vector<std::uint8_t>& archive) const
{
    qor::archive::AppendElement(archive, qor::archive::kNull, {});
}

bool CSettingsNULL::IsEqual(const std::shared_ptr<CSettingsObject>& other) const
{
    // There is no value to compare, so two nulls are equal as soon as their classes match. An
    // empty pointer is still not equal to a stored null.
    return qor::SameClass(*this, other) != nullptr;
}
