// Strings of the localisation library in one chosen language. The library is a separate file
// beside the application; it is mapped only as a resource image, so nothing in it runs.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "link/language_table.h"

namespace qor {

struct ModuleRelease {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleOwner = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleRelease>;

// One source per use: it loads the localisation library when made and frees it when destroyed.
class LocalisedStringSource {
public:
    // selector: "userUI", "user", "neutral", or a culture or code of the language table.
    explicit LocalisedStringSource(std::u16string_view selector);

    // The string in the chosen language; empty when there is none.
    std::wstring Load(UINT id) const;

private:
    ModuleOwner m_library;  // none when no localisation library was found
    LanguageChoice m_choice;
};

}  // namespace qor
