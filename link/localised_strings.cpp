#include "link/localised_strings.h"

#include <array>

#include "diag/trace.h"
#include "link/string_block.h"

namespace qor {
namespace {

struct LibraryCandidate {
    const wchar_t* suffix;  // appended to the application's directory
    bool traceFailure;
};

// Beside the application, in its "32" subdirectory, then in a sibling directory whose name is
// the application's directory followed by "64".
constexpr std::array<LibraryCandidate, 3> kLibraryCandidates = {{
    {L"\\OrvelaI18nQor.dll", true},
    {L"\\32\\OrvelaI18nQor.dll", true},
    {L"64\\OrvelaI18NxQor.dll", false},
}};

// Up to, not including, the last backslash of the main module's path.
std::wstring ApplicationDirectory()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A full buffer may hold a cut path, whose directory would be a different one.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.rfind(L'\\'));
}

// The library holds nothing but strings: map it as a resource image and never run its code,
// so that a file planted beside the application cannot run inside it.
ModuleOwner LoadLocalisationLibrary()
{
    const std::wstring directory = ApplicationDirectory();
    for (const LibraryCandidate& candidate : kLibraryCandidates) {
        const std::wstring path = directory + candidate.suffix;
        if (HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
            return ModuleOwner(module);
        const DWORD error = GetLastError();
        if (candidate.traceFailure)
            TRACE_DEBUG("Couldn't Load OrvelaI18n 0x%x\r\n", static_cast<unsigned>(error));
    }
    return nullptr;
}

UserLanguages SystemUserLanguages()
{
    return {GetUserDefaultUILanguage(), LANGIDFROMLCID(GetUserDefaultLCID())};
}

std::wstring SystemLookup(HMODULE module, UINT id)
{
    // With a zero size the system hands out a read-only pointer into the resource.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

std::wstring StringTableLookup(HMODULE module, UINT id, uint16_t language)
{
    const HRSRC resource = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
    if (!resource)
        return {};
    const HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return {};
    const std::span<const uint8_t> block(static_cast<const uint8_t*>(data), SizeofResource(module, resource));
    const std::u16string text = StringBlockEntry(block, id % 16);
    return std::wstring(text.begin(), text.end());
}

}  // namespace

LocalisedStringSource::LocalisedStringSource(std::u16string_view selector)
    : m_library(LoadLocalisationLibrary()), m_choice(ChooseLanguage(selector, SystemUserLanguages()))
{
}

std::wstring LocalisedStringSource::Load(UINT id) const
{
    // Without a library the lookups go to the application, which normally has no such string.
    const HMODULE module = m_library ? m_library.get() : GetModuleHandleW(nullptr);
    return m_choice.useSystemLookup ? SystemLookup(module, id)
                                    : StringTableLookup(module, id, m_choice.row->languageId);
}

}  // namespace qor
