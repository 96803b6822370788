// Qt's own texts (standard buttons, the print dialog, the fields' context
// menus) in the panel's language, from the translations Qt installs
// (qtbase_<language>.qm); the panel's texts come from the bundle's tables.
#pragma once

#include <string>

namespace orlix::ui {

// Installs Qt's translations for `languageTag` ("de-DE", "zh-Hant-TW") into
// the running application, in place of those an earlier call installed.
// False when Qt ships none for the language (English needs none) or no
// application runs.
bool InstallQtTranslations(const std::string& languageTag);
// The same for the panel's language (the user's locale).
bool InstallQtTranslations();

}  // namespace orlix::ui
