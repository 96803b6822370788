// Texts of the widgets from the string tables, as QString.
#pragma once

#include <QString>

#include "customize/string_tables.h"

namespace orlix::ui {

inline QString Tr(const char* table, const char* key, const char* englishDefault) {
  return QString::fromStdString(StringTableText(table, key, englishDefault));
}
inline QString Text(const char* key, const char* englishDefault) {
  return Tr("Localizable", key, englishDefault);
}
inline QString BidiText(const char* key, const char* englishDefault) {
  return Tr("BidiStrings", key, englishDefault);
}
inline QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace orlix::ui
