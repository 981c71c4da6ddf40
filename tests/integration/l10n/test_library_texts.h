// The texts of the tests' localisation library, as orvela_i18n_test.rc holds them.
#pragma once

namespace qor::test::l10n {

// The search test asks for ids 4000 and 4001 and expects this title and the text below when the
// library is found. link_integration_test.cpp spells out both strings itself, so a change here
// must be repeated there.
inline constexpr const wchar_t* kNeutralVersionTitle = L"Neutral: other service version";
inline constexpr const wchar_t* kNeutralVersionText = L"Neutral: the tablet service has another version.";
// Has no neutral text beside it: the neutral block lacks string 4003, and the stopped-service test
// expects an empty text.
inline constexpr const wchar_t* kNeutralStoppedTitle = L"Neutral: service stopped";
inline constexpr const wchar_t* kEnglishStoppedText = L"English: the tablet service is stopped.";
inline constexpr const wchar_t* kUsEnglishSystemOnly = L"US English: found by the system lookup";
inline constexpr const wchar_t* kFrenchVersionTitle = L"Français : autre version du service";
inline constexpr const wchar_t* kFrenchStoppedText = L"Français : le service de la tablette est arrêté.";
inline constexpr const wchar_t* kGermanVersionText = L"Deutsch: Der Tablettdienst hat eine andere Version.";
inline constexpr const wchar_t* kChineseVersionTitle = L"繁體中文：服務版本不同";
inline constexpr const wchar_t* kChineseStoppedText = L"繁體中文：數位板服務已停止。";

}  // namespace qor::test::l10n
