// CUtil: the administrator override document (DMT) reader.
//
// The document is scanned as plain text for fixed markers, not parsed as
// XML: only the markers below count, entities and other quoting are not
// interpreted. Entries live in the first <Category name="UI-Modification">
// element, in <Controls> (default values), <Lock> and <Show> sections, one
// <KAVPPD key="..." default/value="..."/> element per line.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "util/secret_keys.h"

class CUtil {
 public:
  // Ordered by key, character by character; the first entry for a key wins.
  using OverrideMap = std::map<std::wstring, std::wstring>;

  // Each reads one kind of entry from `document` into `map` and writes the
  // reader's diagnostic lines to standard error, with the values of secret
  // keys masked (secret by name, or among `secrets`: what the model knows,
  // when given). True when `map` holds at least one entry afterwards.
  static bool GetControlKeyValFromDMTXmlData(std::wstring_view document, OverrideMap& map,
                                             const orlix::SecretKeys* secrets = nullptr);
  static bool GetLockedKeyValFromDMTXmlData(std::wstring_view document, OverrideMap& map,
                                            const orlix::SecretKeys* secrets = nullptr);
  static bool GetHiddenKeyValFromDMTXmlData(std::wstring_view document, OverrideMap& map,
                                            const orlix::SecretKeys* secrets = nullptr);

  // From the first `start` (included) to the first `end` after it
  // (excluded). False when either is missing.
  static bool GetNodeDataFromXMLData(std::wstring_view start, std::wstring_view end,
                                     std::wstring_view text, std::wstring& out);
  // The text between the first `open` and the next `close` after it.
  static bool GetKeyFromXMLData(std::wstring_view open, std::wstring_view close,
                                std::wstring_view text, std::wstring& out);
  static bool GetValueFromXMLData(std::wstring_view open, std::wstring_view close,
                                  std::wstring_view text, std::wstring& out);
  // The text from `position` through the next `delimiter` (included), and
  // the position after it. False when no delimiter follows.
  static bool GetNextLineFromXMLData(std::size_t position, std::wstring_view delimiter,
                                     std::wstring_view text, std::wstring& line, std::size_t& next);
};
