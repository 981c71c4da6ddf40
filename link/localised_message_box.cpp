/*
 * Shows a modal error box whose title and body are looked up separately, each in the neutral
 * language first and then in the user-interface language.
 */
#include "link/localised_message_box.h"

#include <string>

#include "link/localised_strings.h"

namespace {

// The neutral text comes first; the user-interface language fills what it leaves empty.
std::wstring LoadText(const qor::LocalisedStringSource& neutral, const qor::LocalisedStringSource& userInterface,
                      UINT id)
{
    std::wstring text = neutral.Load(id);
    return text.empty() ? userInterface.Load(id) : text;
}

}  // namespace

void ShowLocalisedMessageBox(UINT titleId, UINT textId)
{
    // Both sources live until the user closes the box, each holding its own load of the library.
    const qor::LocalisedStringSource neutral(u"neutral");
    const qor::LocalisedStringSource userInterface(u"userUI");
    const std::wstring title = LoadText(neutral, userInterface, titleId);
    const std::wstring text = LoadText(neutral, userInterface, textId);
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}
