/*
 * Loads Qt's own qtbase translation for a language tag and keeps at most one such translator
 * installed in the application, replacing the one an earlier call installed.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include "serverdata/jp_conversation.h"

namespace orlix::ui {

bool InstallQtTranslations(const std::string& languageTag) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;
  // One translator per application; a language change replaces it.
  static QPointer<QTranslator> installed;
  // The earlier translator goes before the language is checked, so switching to English or to an
  // unsupported language leaves Qt's texts untranslated rather than in the old language.
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  QLocale locale(QString::fromStdString(languageTag));
  if (locale.language() == QLocale::English || locale.language() == QLocale::C) return false;
  // Parented to the application, so a translator never replaced is freed with it.
  auto* translator = new QTranslator(app);
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return true;
}

bool InstallQtTranslations() { return InstallQtTranslations(PanelLanguageTag()); }

}  // namespace orlix::ui
