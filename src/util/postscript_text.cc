/*
 * Rewrites text so it cannot begin a new line of a job. OneLineText turns line breaks into blanks,
 * PostScriptStringText escapes everything special inside a literal string, and LineBreaksEscaped
 * escapes only line breaks in text whose other specials are already escaped.
 */
#include "util/postscript_text.h"

namespace orlix {

std::string OneLineText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The CR is dropped and the following LF gives the blank, so "a\r\nb" becomes "a b", not "a
    // b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF: one blank
    out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
  }
  return out;
}

std::string PostScriptStringText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string LineBreaksEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace orlix
