/*
 * Implements the map and array nodes of the settings tree. Cloning, describing, archiving and
 * comparing each call the same operation on the children, so they walk the whole subtree. These
 * walks dereference children unchecked, relying on SetObjectForKey and AddObject to drop empty
 * pointers. A stored CSettingsNULL is a real node that is archived and compared, yet lookups
 * report it as absent.
 */
#include "settings/settings_containers.h"

#include "settings/settings_archive.h"

namespace {

// A stored null counts as absent.
std::shared_ptr<CSettingsObject> UnlessNull(const std::shared_ptr<CSettingsObject>& value)
{
    // Dereferences the value, so callers pass only stored nodes, not the result of a failed
    // search.
    if (value->TypeName() == CSettingsNULL::kTypeName)
        return {};
    return value;
}

}  // namespace

// CSettingsMap

std::shared_ptr<CSettingsObject> CSettingsMap::Clone() const
{
    // A deep copy: the children are cloned rather than shared, so replacing entries in a nested
    // map of the copy leaves the original alone.
    auto copy = std::make_shared<CSettingsMap>();
    for (const auto& [key, value] : m_entries)
        copy->m_entries.emplace(key, value->Clone());
    return copy;
}

std::string CSettingsMap::TypeName() const { return std::string(kTypeName); }
std::string CSettingsMap::ToSettingsString() const { return {}; }

std::string CSettingsMap::Describe() const
{
    std::string text = TypeName() + "[";
    const char* separator = "";
    for (const auto& [key, value] : m_entries) {
        text += separator + key + ":" + value->Describe();
        separator = ", ";
    }
    return text + "]";
}

void CSettingsMap::WriteToASN1Binary(std::vector<std::uint8_t>& archive) const
{
    // Collected apart because the map's header needs their total length. Iterating m_entries
    // yields ascending keys, the order ReadMap insists on.
    std::vector<std::uint8_t> entries;
    for (const auto& [key, value] : m_entries) {
        std::vector<std::uint8_t> entry;
        qor::archive::AppendText(entry, qor::archive::kString, key);
        value->WriteToASN1Binary(entry);
        qor::archive::AppendElement(entries, qor::archive::kMapEntry, entry);
    }
    qor::archive::AppendElement(archive, qor::archive::kMap, entries);
}

bool CSettingsMap::IsEqual(const std::shared_ptr<CSettingsObject>& other) const
{
    const auto* same = qor::SameClass(*this, other);
    if (same == nullptr || same->m_entries.size() != m_entries.size())
        return false;
    // Both maps iterate in key order, so equal maps line up pair by pair. The size check above
    // keeps `theirs` from running past its end.
    for (auto mine = m_entries.begin(), theirs = same->m_entries.begin(); mine != m_entries.end(); ++mine, ++theirs) {
        if (mine->first != theirs->first || !mine->second->IsEqual(theirs->second))
            return false;
    }
    return true;
}

std::shared_ptr<CSettingsMap> CSettingsMap::CastToMap(const std::shared_ptr<CSettingsObject>& source)
{
    return qor::CastByTypeName<CSettingsMap>(source);
}

void CSettingsMap::SetObjectForKey(std::string key, std::shared_ptr<CSettingsObject> value)
{
    // An empty value does not erase: whatever the key already held stays.
    if (value)
        m_entries.insert_or_assign(std::move(key), std::move(value));
}

std::shared_ptr<CSettingsObject> CSettingsMap::ObjectForKey(std::string_view key) const
{
    // The map's transparent comparator lets find take the string_view without building a
    // std::string.
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return {};
    return UnlessNull(found->second);
}

// CSettingsArray

std::shared_ptr<CSettingsObject> CSettingsArray::Clone() const
{
    auto copy = std::make_shared<CSettingsArray>();
    copy->m_elements.reserve(m_elements.size());
    for (const auto& element : m_elements)
        copy->m_elements.push_back(element->Clone());
    return copy;
}

std::string CSettingsArray::TypeName() const { return std::string(kTypeName); }
std::string CSettingsArray::ToSettingsString() const { return {}; }

std::string CSettingsArray::Describe() const
{
    std::string text = TypeName() + "[";
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(i) + ":" + m_elements[i]->Describe();
    return text + "]";
}

void CSettingsArray::WriteToASN1Binary(std::vector<std::uint8_t>& archive) const
{
    // Children follow one another without a wrapper, unlike map entries; their own headers mark
    // where each ends.
    std::vector<std::uint8_t> elements;
    for (const auto& element : m_elements)
        element->WriteToASN1Binary(elements);
    qor::archive::AppendElement(archive, qor::archive::kArray, elements);
}

bool CSettingsArray::IsEqual(const std::shared_ptr<CSettingsObject>& other) const
{
    const auto* same = qor::SameClass(*this, other);
    if (same == nullptr || same->m_elements.size() != m_elements.size())
        return false;
    // Position counts: arrays holding 1, 2 and 2, 1 differ.
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        if (!m_elements[i]->IsEqual(same->m_elements[i]))
            return false;
    }
    return true;
}

std::shared_ptr<CSettingsArray> CSettingsArray::CastToArray(const std::shared_ptr<CSettingsObject>& source)
{
    return qor::CastByTypeName<CSettingsArray>(source);
}

void CSettingsArray::AddObject(std::shared_ptr<CSettingsObject> value)
{
    // A dropped pointer takes no index: adding a, an empty pointer and b puts b at index 1.
    if (value)
        m_elements.push_back(std::move(value));
}

std::shared_ptr<CSettingsObject> CSettingsArray::ObjectForIndex(std::size_t index) const
{
    if (index >= m_elements.size())
        return {};
    // A stored null keeps its index but reads as empty, so an empty result does not mark the end
    // of the array; use the size of Elements() for that.
    return UnlessNull(m_elements[index]);
}

std::int64_t IntegerForKey(const CSettingsMap& map, std::string_view key, std::int64_t defaultValue)
{
    const std::shared_ptr<CSettingsInteger> value = map.ObjectForKey<CSettingsInteger>(key);
    // The pointer is tested, not the number, so a stored 0 is returned as 0 and not replaced by
    // the default.
    return value ? value->Value() : defaultValue;
}
