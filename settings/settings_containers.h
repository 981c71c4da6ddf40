// The container kinds of the settings value tree and their lookups.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diag/trace.h"
#include "settings/settings_object.h"
#include "settings/settings_values.h"

// Text keys, unique, in byte-wise order (a key that is the start of another comes first).
class CSettingsMap : public CSettingsObject {
public:
    using EntryMap = std::map<std::string, std::shared_ptr<CSettingsObject>, std::less<>>;

    static constexpr std::string_view kTypeName = "map";
    static constexpr const char kClassName[] = "class CSettingsMap";
    static constexpr const char kCastTrace[] = "CSettingsMap::CastToMap got source object of type %s\r\n";

    std::shared_ptr<CSettingsObject> Clone() const override;
    std::string TypeName() const override;
    std::string ToSettingsString() const override;
    std::string Describe() const override;
    void WriteToASN1Binary(std::vector<std::uint8_t>& archive) const override;
    bool IsEqual(const std::shared_ptr<CSettingsObject>& other) const override;

    static std::shared_ptr<CSettingsMap> CastToMap(const std::shared_ptr<CSettingsObject>& source);

    // An empty pointer is not a node and is not stored.
    void SetObjectForKey(std::string key, std::shared_ptr<CSettingsObject> value);
    const EntryMap& Entries() const { return m_entries; }

    // The value under the key (texts equal byte for byte); empty when there is none or it is a
    // stored null. A lookup never changes the map.
    std::shared_ptr<CSettingsObject> ObjectForKey(std::string_view key) const;

    // The value as a T (or a class derived from T); a value of another class gives empty and a
    // trace line.
    template <std::derived_from<CSettingsObject> T>
    std::shared_ptr<T> ObjectForKey(std::string_view key) const
    {
        std::shared_ptr<CSettingsObject> value = ObjectForKey(key);
        if (!value)
            return {};
        if (auto cast = std::dynamic_pointer_cast<T>(value))
            return cast;
        TRACE_DEBUG("CSettingsMap::ObjectForKey got a %s and failed to cast to %s\r\n",
                    value->TypeName().c_str(), T::kClassName);
        return {};
    }

    template <std::derived_from<CSettingsObject> T>
    std::shared_ptr<T> ObjectForKey(std::string_view key, const std::shared_ptr<T>& defaultValue) const
    {
        std::shared_ptr<T> value = ObjectForKey<T>(key);
        return value ? value : defaultValue;
    }

private:
    EntryMap m_entries;
};

// Values in insertion order.
class CSettingsArray : public CSettingsObject {
public:
    using ElementList = std::vector<std::shared_ptr<CSettingsObject>>;

    static constexpr std::string_view kTypeName = "array";
    static constexpr const char kClassName[] = "class CSettingsArray";
    static constexpr const char kCastTrace[] = "CSettingsArray::CastToArray got source object of type %s\r\n";

    std::shared_ptr<CSettingsObject> Clone() const override;
    std::string TypeName() const override;
    std::string ToSettingsString() const override;
    std::string Describe() const override;
    void WriteToASN1Binary(std::vector<std::uint8_t>& archive) const override;
    bool IsEqual(const std::shared_ptr<CSettingsObject>& other) const override;

    static std::shared_ptr<CSettingsArray> CastToArray(const std::shared_ptr<CSettingsObject>& source);

    // An empty pointer is not a node and is not stored.
    void AddObject(std::shared_ptr<CSettingsObject> value);
    const ElementList& Elements() const { return m_elements; }

    // The value at the position; empty past the end and for a stored null.
    std::shared_ptr<CSettingsObject> ObjectForIndex(std::size_t index) const;

    template <std::derived_from<CSettingsObject> T>
    std::shared_ptr<T> ObjectForIndex(std::size_t index) const
    {
        std::shared_ptr<CSettingsObject> value = ObjectForIndex(index);
        if (!value)
            return {};
        if (auto cast = std::dynamic_pointer_cast<T>(value))
            return cast;
        TRACE_DEBUG("CSettingsArray::ObjectForIndex got a %s and failed to cast to %s\r\n",
                    value->TypeName().c_str(), T::kClassName);
        return {};
    }

    template <std::derived_from<CSettingsObject> T>
    std::shared_ptr<T> ObjectForIndex(std::size_t index, const std::shared_ptr<T>& defaultValue) const
    {
        std::shared_ptr<T> value = ObjectForIndex<T>(index);
        return value ? value : defaultValue;
    }

private:
    ElementList m_elements;
};

// The integer under the key, or the default when the key is absent, holds a null or holds a
// value of another class (the last with the lookup's trace line).
std::int64_t IntegerForKey(const CSettingsMap& map, std::string_view key, std::int64_t defaultValue);
