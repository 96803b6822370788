/*
 * Converts property-list values to and from libplist node trees and XML text, and gives each value
 * a short text form. PlistDictionary keeps its entries in a vector sorted by key, so lookup,
 * insertion and removal all start from one binary search. ToPlistNode and FromNode recurse through
 * arrays and dictionaries, and ToPlistXml and FromPlistXml wrap them around libplist's XML writer
 * and reader. When XML is read, dates come from the text itself through XmlDates. They are handed
 * out in the order FromNode meets date nodes, and only when the text has as many date elements as
 * the tree has date nodes.
 */
#include "host/plist_value.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace orlix {

namespace {
// Seconds between 1970-01-01 and 2001-01-01, the property-list epoch.
constexpr long long kPlistEpoch = 978307200;
}  // namespace

// ---- PlistDictionary ----

std::vector<PlistDictionary::Entry>::iterator PlistDictionary::LowerBound(std::string_view key) {
  // Binary search over entries sorted by key: the first entry whose key is not less than `key`, or
  // end(). For keys {"a", "c"}, searching "b" gives the "c" entry, which serves both as the miss
  // test and as the insertion point.
  return std::lower_bound(entries_.begin(), entries_.end(), key,
                          [](const Entry& entry, std::string_view k) { return entry.first < k; });
}

std::vector<PlistDictionary::Entry>::const_iterator PlistDictionary::LowerBound(
    std::string_view key) const {
  return std::lower_bound(entries_.begin(), entries_.end(), key,
                          [](const Entry& entry, std::string_view k) { return entry.first < k; });
}

const PlistValue* PlistDictionary::Find(std::string_view key) const {
  auto it = LowerBound(key);
  // A lower bound is a hit only when its key equals `key`; otherwise it points at the next larger
  // key or at end, and the answer is null.
  return (it != entries_.end() && it->first == key) ? &it->second : nullptr;
}

PlistValue* PlistDictionary::Find(std::string_view key) {
  auto it = LowerBound(key);
  return (it != entries_.end() && it->first == key) ? &it->second : nullptr;
}

void PlistDictionary::Set(std::string_view key, PlistValue value) {
  auto it = LowerBound(key);
  if (it != entries_.end() && it->first == key) {
    it->second = std::move(value);
  } else {
    // Inserting at the lower bound keeps the vector sorted with no re-sort: setting "b" into {"a",
    // "c"} places it before "c". An existing key is replaced in place above, so keys stay unique.
    entries_.emplace(it, std::string(key), std::move(value));
  }
}

bool PlistDictionary::Erase(std::string_view key) {
  auto it = LowerBound(key);
  // Nothing is removed when the key is absent, and the false return tells the caller so.
  if (it == entries_.end() || it->first != key) return false;
  entries_.erase(it);
  return true;
}

bool PlistDictionary::operator==(const PlistDictionary& other) const {
  // With sorted, unique keys, two dictionaries holding the same pairs have equal vectors whatever
  // order they were built in, so an element-wise compare is enough.
  return entries_ == other.entries_;
}

// ---- libplist conversion ----

PlistPtr ToPlistNode(const PlistValue& value) {
  switch (value.type()) {
    case PlistValue::Type::kString:
      // Each case reads through the typed view that matches the switch tag, so the dereferenced
      // pointer is never null here.
      return PlistPtr(plist_new_string(value.AsString()->c_str()));
    case PlistValue::Type::kInteger:
      // libplist keeps integers as 64-bit patterns and writes them signed,
      // so negative site numbers survive the round trip.
      return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(*value.AsInteger())));
    case PlistValue::Type::kReal:
      return PlistPtr(plist_new_real(*value.AsReal()));
    case PlistValue::Type::kBoolean:
      return PlistPtr(plist_new_bool(*value.AsBoolean() ? 1 : 0));
    case PlistValue::Type::kData: {
      const PlistData& bytes = *value.AsData();
      // Data is passed with an explicit length, so zero bytes inside it are kept.
      return PlistPtr(plist_new_data(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<std::uint64_t>(bytes.size())));
    }
    case PlistValue::Type::kDate:
      return PlistPtr(plist_new_date(value.AsDate()->seconds, value.AsDate()->microseconds));
    case PlistValue::Type::kArray: {
      PlistPtr array(plist_new_array());
      for (const PlistValue& item : *value.AsArray()) {
        // The array takes ownership of the appended node.
        plist_array_append_item(array.get(), ToPlistNode(item).release());
      }
      return array;
    }
    case PlistValue::Type::kDictionary: {
      PlistPtr dict(plist_new_dict());
      for (const auto& [key, item] : *value.AsDictionary()) {
        // The key is passed as a C string, and the child node is handed over to the dictionary as
        // in the array case.
        plist_dict_set_item(dict.get(), key.c_str(), ToPlistNode(item).release());
      }
      return dict;
    }
  }
  // Reached only when type() yields a value outside the enumerators; the empty pointer stands for
  // no node.
  return PlistPtr();
}

namespace {

// Frees a string handed out by libplist.
struct PlistStringDeleter {
  // Strings that libplist returns are released with free rather than delete, hence this deleter.
  void operator()(char* text) const { std::free(text); }
};
using PlistString = std::unique_ptr<char, PlistStringDeleter>;

}  // namespace

namespace {

// The dates of an XML property list in document order, read here: the XML
// reader of libplist 2.2 leaves part of its broken-down time uninitialised
// and answers a wrong date now and then.
class XmlDates {
 public:
  explicit XmlDates(std::string_view xml) {
    static constexpr std::string_view kOpen = "<date>", kClose = "</date>";
    // Scans the raw text for each <date>...</date> pair in order. An opening tag with no closing
    // tag ends the scan, so no later dates are collected.
    for (std::size_t at = xml.find(kOpen); at != std::string_view::npos; at = xml.find(kOpen, at)) {
      at += kOpen.size();
      const std::size_t end = xml.find(kClose, at);
      if (end == std::string_view::npos) break;
      // A date whose text cannot be parsed is still stored, as an empty optional, so the positions
      // of later dates stay aligned with the date nodes.
      dates_.push_back(Parse(xml.substr(at, end - at)));
      at = end + kClose.size();
    }
  }
  std::size_t size() const { return dates_.size(); }
  // The next date in document order, when it could be read.
  std::optional<PlistDate> Next() { return next_ < dates_.size() ? dates_[next_++] : std::nullopt; }

 private:
  // "YYYY-MM-DDTHH:MM:SSZ" (UTC), as property lists write dates.
  static std::optional<PlistDate> Parse(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char zone = 0;
    // sscanf needs a terminated string, which a string_view slice does not guarantee.
    const std::string copy(text);
    // All seven fields must convert and the last character must be 'Z'. A missing zone or an
    // offset in its place gives nothing, and FromNode then keeps libplist's value.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &zone) != 7 ||
        zone != 'Z')
      return std::nullopt;
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm reads the fields as UTC, and subtracting the epoch counts from 2001. Example:
    // 2001-01-01T00:00:10Z gives 978307210, which becomes 10 seconds.
    const long long seconds = static_cast<long long>(timegm(&utc)) - kPlistEpoch;
    // Results outside the 32-bit field of PlistDate are refused rather than truncated.
    if (seconds < std::numeric_limits<std::int32_t>::min() || seconds > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    // The XML form carries no fraction of a second, so microseconds are zero.
    return PlistDate{static_cast<std::int32_t>(seconds), 0};
  }
  std::vector<std::optional<PlistDate>> dates_;
  std::size_t next_ = 0;
};

// Counts date nodes in the same walk order FromNode uses, so FromPlistXml can tell whether the
// text scan found exactly one date per node.
std::size_t CountDates(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_DATE:
      return 1;
    case PLIST_ARRAY: {
      std::size_t n = 0;
      for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i) n += CountDates(plist_array_get_item(node, i));
      return n;
    }
    case PLIST_DICT: {
      std::size_t n = 0;
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      while (iter != nullptr) {
        char* key = nullptr;
        plist_t item = nullptr;
        // The key is not needed for counting and is freed at once; a null item means the iterator
        // has passed the last pair.
        plist_dict_next_item(node, iter, &key, &item);
        std::free(key);
        if (item == nullptr) break;
        n += CountDates(item);
      }
      std::free(iter);
      return n;
    }
    default:
      return 0;
  }
}

std::optional<PlistValue> FromNode(plist_t node, XmlDates* dates);

}  // namespace

// Without an XmlDates, date nodes keep the values libplist reports.
std::optional<PlistValue> FromPlistNode(plist_t node) { return FromNode(node, nullptr); }

namespace {

std::optional<PlistValue> FromNode(plist_t node, XmlDates* dates) {
  if (node == nullptr) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_STRING:
    case PLIST_KEY: {
      char* raw = nullptr;
      // Strings and dictionary keys both become text values; only the getter differs by node type.
      if (plist_get_node_type(node) == PLIST_STRING) {
        plist_get_string_val(node, &raw);
      } else {
        plist_get_key_val(node, &raw);
      }
      PlistString text(raw);
      // A null result from libplist becomes an empty string.
      return PlistValue(std::string(text ? text.get() : ""));
    }
    case PLIST_UINT: {
      std::uint64_t number = 0;
      plist_get_uint_val(node, &number);
      // The 64-bit pattern is reinterpreted as signed, matching how ToPlistNode stores negative
      // integers.
      return PlistValue(static_cast<std::int64_t>(number));
    }
    case PLIST_REAL: {
      double number = 0;
      plist_get_real_val(node, &number);
      return PlistValue(number);
    }
    case PLIST_BOOLEAN: {
      std::uint8_t flag = 0;
      plist_get_bool_val(node, &flag);
      return PlistValue(flag != 0);
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
      // A null data pointer yields empty bytes instead of a range built from null.
      return PlistValue(bytes != nullptr ? PlistData(begin, begin + length) : PlistData());
    }
    case PLIST_DATE: {
      PlistDate date;
      plist_get_date_val(node, &date.seconds, &date.microseconds);
      // Next is called once per date node in walk order, so the n-th date node takes the n-th
      // <date> text. A text that could not be parsed leaves libplist's value in place.
      if (dates != nullptr)
        if (std::optional<PlistDate> read = dates->Next()) date = *read;
      return PlistValue(date);
    }
    case PLIST_ARRAY: {
      PlistArray items;
      const std::uint32_t count = plist_array_get_size(node);
      items.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        // Unsupported items such as UIDs are skipped, so the result can be shorter than the node's
        // array.
        if (auto item = FromNode(plist_array_get_item(node, i), dates)) items.push_back(std::move(*item));
      }
      return PlistValue(std::move(items));
    }
    case PLIST_DICT: {
      PlistDictionary dict;
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      while (iter != nullptr) {
        char* raw_key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &raw_key, &item);
        // Owning the key at once frees it on every path, including the break below.
        PlistString key(raw_key);
        if (item == nullptr) break;
        // Set sorts the pairs by key again, and a null key is stored as the empty key.
        if (auto converted = FromNode(item, dates)) dict.Set(key ? key.get() : "", std::move(*converted));
      }
      std::free(iter);
      return PlistValue(std::move(dict));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string ToPlistXml(const PlistValue& value) {
  PlistPtr node = ToPlistNode(value);
  char* raw = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(node.get(), &raw, &length);
  // A failed conversion gives the empty string rather than an error.
  if (raw == nullptr) return std::string();
  // The returned length is used, so the buffer is not read as a C string.
  std::string xml(raw, length);
  plist_to_xml_free(raw);
  return xml;
}

std::optional<PlistValue> FromPlistXml(std::string_view xml) {
  // Empty text is refused, as is text longer than libplist's 32-bit length parameter can carry.
  if (xml.empty() || xml.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  plist_t raw = nullptr;
  plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &raw);
  PlistPtr node(raw);
  if (!node) return std::nullopt;
  // Our own reading of the dates, when each date node has its text.
  XmlDates dates(xml);
  // The text's own dates are used only when there is at least one and their number equals the
  // number of date nodes; on a mismatch, libplist's dates are kept throughout.
  const bool own = dates.size() > 0 && dates.size() == CountDates(node.get());
  return FromNode(node.get(), own ? &dates : nullptr);
}

std::string PlistValueToText(const PlistValue& value) {
  switch (value.type()) {
    case PlistValue::Type::kString:
      return *value.AsString();
    case PlistValue::Type::kInteger:
      return std::to_string(*value.AsInteger());
    case PlistValue::Type::kReal: {
      char buffer[64];
      // %g keeps six significant digits, so 3.14159265 becomes "3.14159".
      std::snprintf(buffer, sizeof buffer, "%g", *value.AsReal());
      return buffer;
    }
    case PlistValue::Type::kBoolean:
      return *value.AsBoolean() ? "true" : "false";
    case PlistValue::Type::kData: {
      const PlistData& bytes = *value.AsData();
      // Bytes are copied as they are, with no encoding.
      return std::string(bytes.begin(), bytes.end());
    }
    case PlistValue::Type::kDate: {
      // Seconds count from 2001, so the epoch offset is added back: 0 gives
      // "2001-01-01T00:00:00Z". Microseconds are not shown.
      const std::time_t when = kPlistEpoch + value.AsDate()->seconds;
      std::tm utc{};
      gmtime_r(&when, &utc);
      char buffer[32];
      std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
      return buffer;
    }
    case PlistValue::Type::kArray:
    case PlistValue::Type::kDictionary:
      // Containers have no short form and are shown as their whole XML.
      return ToPlistXml(value);
  }
  return std::string();
}

}  // namespace orlix
