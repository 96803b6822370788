// Texts of the widgets from the bundle's string tables, as QString; the
// English default stands beside each key.
#pragma once

#include <QString>
#include <string>

#include "panel/string_tables.h"

namespace orlix::ui {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline QString Tr(const char* table, const char* key, const char* englishDefault) {
  return Q(Localized(table, key, englishDefault).text);
}
inline QString Text(const char* key, const char* englishDefault) {
  return Tr("Localizable", key, englishDefault);
}
inline QString BidiText(const char* key, const char* englishDefault) {
  return Tr("BidiStrings", key, englishDefault);
}
// A text from outside (the PPD, the print server) on a label, button or
// group box: every "&" shows as itself, never as a keyboard marker.
inline QString Literal(const QString& text) {
  QString out = text;
  return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}
inline QString Literal(const std::string& text) { return Literal(Q(text)); }
// A text the panel looked up already.
inline QString Q(const LocalizedText& text) { return Q(text.text); }

}  // namespace orlix::ui
