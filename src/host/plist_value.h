// Property-list values as the host's print settings hold them, and their
// XML form (read and written through libplist).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <plist/plist.h>

namespace orlix {

class PlistValue;

// Owns a libplist node tree; frees it with plist_free.
struct PlistNodeDeleter {
  void operator()(plist_t node) const {
    if (node != nullptr) plist_free(node);
  }
};
using PlistPtr = std::unique_ptr<void, PlistNodeDeleter>;

using PlistData = std::vector<std::uint8_t>;
using PlistArray = std::vector<PlistValue>;

// A property-list date: seconds and microseconds since 2001-01-01 00:00:00
// UTC, as property lists count them. The XML form keeps whole seconds.
struct PlistDate {
  std::int32_t seconds = 0;
  std::int32_t microseconds = 0;
  bool operator==(const PlistDate&) const = default;
};

// A dictionary with text keys, kept sorted by key so that its XML form and
// its iteration order do not depend on the order of insertion.
class PlistDictionary {
 public:
  using Entry = std::pair<std::string, PlistValue>;

  // The value under `key`, or null when there is none.
  const PlistValue* Find(std::string_view key) const;
  PlistValue* Find(std::string_view key);
  // Stores `value` under `key`, replacing an older value.
  void Set(std::string_view key, PlistValue value);
  // Removes `key`; answers whether it was there.
  bool Erase(std::string_view key);

  // Defined below PlistValue: they need Entry to be a complete type.
  std::size_t size() const;
  bool empty() const;
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

  bool operator==(const PlistDictionary& other) const;

 private:
  std::vector<Entry>::iterator LowerBound(std::string_view key);
  std::vector<Entry>::const_iterator LowerBound(std::string_view key) const;

  std::vector<Entry> entries_;
};

// One property-list value: text, integer, real, truth value, array,
// dictionary, raw bytes or date. UIDs (keyed archives only) are not kept.
class PlistValue {
 public:
  enum class Type { kString, kInteger, kReal, kBoolean, kArray, kDictionary, kData, kDate };

  PlistValue() : value_(std::string()) {}
  PlistValue(std::string text) : value_(std::move(text)) {}
  PlistValue(const char* text) : value_(std::string(text != nullptr ? text : "")) {}
  PlistValue(std::string_view text) : value_(std::string(text)) {}
  PlistValue(std::int64_t number) : value_(number) {}
  PlistValue(int number) : value_(static_cast<std::int64_t>(number)) {}
  PlistValue(double number) : value_(number) {}
  PlistValue(bool flag) : value_(flag) {}
  PlistValue(PlistArray array) : value_(std::move(array)) {}
  PlistValue(PlistDictionary dictionary) : value_(std::move(dictionary)) {}
  PlistValue(PlistData bytes) : value_(std::move(bytes)) {}
  PlistValue(PlistDate date) : value_(date) {}

  Type type() const { return static_cast<Type>(value_.index()); }
  bool is_string() const { return type() == Type::kString; }
  bool is_integer() const { return type() == Type::kInteger; }
  bool is_real() const { return type() == Type::kReal; }
  bool is_boolean() const { return type() == Type::kBoolean; }
  bool is_array() const { return type() == Type::kArray; }
  bool is_dictionary() const { return type() == Type::kDictionary; }
  bool is_data() const { return type() == Type::kData; }
  bool is_date() const { return type() == Type::kDate; }

  // Typed views; null when the value has another type.
  const std::string* AsString() const { return std::get_if<std::string>(&value_); }
  const std::int64_t* AsInteger() const { return std::get_if<std::int64_t>(&value_); }
  const double* AsReal() const { return std::get_if<double>(&value_); }
  const bool* AsBoolean() const { return std::get_if<bool>(&value_); }
  const PlistArray* AsArray() const { return std::get_if<PlistArray>(&value_); }
  PlistArray* AsArray() { return std::get_if<PlistArray>(&value_); }
  const PlistDictionary* AsDictionary() const { return std::get_if<PlistDictionary>(&value_); }
  PlistDictionary* AsDictionary() { return std::get_if<PlistDictionary>(&value_); }
  const PlistData* AsData() const { return std::get_if<PlistData>(&value_); }
  const PlistDate* AsDate() const { return std::get_if<PlistDate>(&value_); }

  bool operator==(const PlistValue& other) const { return value_ == other.value_; }

 private:
  std::variant<std::string, std::int64_t, double, bool, PlistArray, PlistDictionary, PlistData, PlistDate> value_;
};

inline std::size_t PlistDictionary::size() const { return entries_.size(); }
inline bool PlistDictionary::empty() const { return entries_.empty(); }

// Builds the libplist node tree of `value`.
PlistPtr ToPlistNode(const PlistValue& value);
// Reads a libplist node tree; null or an unsupported node type (UID) gives
// nothing. Unsupported elements inside arrays and dictionaries are left out.
std::optional<PlistValue> FromPlistNode(plist_t node);

// The XML property-list text of `value`.
std::string ToPlistXml(const PlistValue& value);
// Parses an XML property list; nothing when the text is not one.
std::optional<PlistValue> FromPlistXml(std::string_view xml);

// A short text form of a scalar value, used where a value is shown or stored
// as text: strings as they are, integers in decimal, reals with "%g",
// truth values as "true"/"false", data as its bytes, dates as
// "YYYY-MM-DDTHH:MM:SSZ" (UTC); arrays and dictionaries as their XML.
std::string PlistValueToText(const PlistValue& value);

}  // namespace orlix
