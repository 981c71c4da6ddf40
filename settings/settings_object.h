// The settings value tree: maps from text keys to values, arrays of values and scalar values.
// Every node is held by a reference-counted shared pointer; containers share their children and
// a node is freed with its last holder. A tree has no lock: one thread reads or changes it at a
// time, but references may be dropped on any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "diag/trace.h"

class CSettingsObject {
public:
    // A new node of the same class with an equal value; containers copy their children too.
    virtual std::shared_ptr<CSettingsObject> Clone() const = 0;
    virtual ~CSettingsObject() = default;
    // "map", "array", "integer", "double", "boo", "string", "kestring", "bytes", "nul".
    virtual std::string TypeName() const = 0;
    // The value as text; empty for maps, arrays and null.
    virtual std::string ToSettingsString() const = 0;
    // The type name with the value in brackets, containers with their children.
    virtual std::string Describe() const = 0;
    // Appends the node's archive form (see settings/settings_archive.h).
    virtual void WriteToASN1Binary(std::vector<std::uint8_t>& archive) const = 0;
    // Same class and equal value; an empty pointer is never equal.
    virtual bool IsEqual(const std::shared_ptr<CSettingsObject>& other) const = 0;

protected:
    CSettingsObject() = default;
    CSettingsObject(const CSettingsObject&) = default;
    CSettingsObject& operator=(const CSettingsObject&) = default;
};

namespace qor {

// `other` as a T when it is exactly of T's class (IsEqual compares like with like).
template <class T>
const T* SameClass(const T& self, const std::shared_ptr<CSettingsObject>& other)
{
    const CSettingsObject* node = other.get();
    if (node == nullptr || typeid(*node) != typeid(self))
        return nullptr;
    return static_cast<const T*>(node);
}

// The Cast… conversions: `source` as a T when its type name is T's own, else empty with T's
// trace line.
template <class T>
std::shared_ptr<T> CastByTypeName(const std::shared_ptr<CSettingsObject>& source)
{
    if (!source)
        return {};
    const std::string typeName = source->TypeName();
    if (typeName == T::kTypeName) {
        if (auto cast = std::dynamic_pointer_cast<T>(source))
            return cast;
    }
    TRACE_DEBUG(T::kCastTrace, typeName.c_str());
    return {};
}

}  // namespace qor
