#include "host/plist_value.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace orlix {

// ---- PlistDictionary ----

std::vector<PlistDictionary::Entry>::iterator PlistDictionary::LowerBound(std::string_view key) {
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
    entries_.emplace(it, std::string(key), std::move(value));
  }
}

bool PlistDictionary::Erase(std::string_view key) {
  auto it = LowerBound(key);
  if (it == entries_.end() || it->first != key) return false;
  entries_.erase(it);
  return true;
}

bool PlistDictionary::operator==(const PlistDictionary& other) const {
  return entries_ == other.entries_;
}

// ---- libplist conversion ----

PlistPtr ToPlistNode(const PlistValue& value) {
  switch (value.type()) {
    case PlistValue::Type::kString:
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
      return PlistPtr(plist_new_data(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<std::uint64_t>(bytes.size())));
    }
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
        plist_dict_set_item(dict.get(), key.c_str(), ToPlistNode(item).release());
      }
      return dict;
    }
  }
  return PlistPtr();
}

namespace {

// Frees a string handed out by libplist.
struct PlistStringDeleter {
  void operator()(char* text) const { std::free(text); }
};
using PlistString = std::unique_ptr<char, PlistStringDeleter>;

}  // namespace

std::optional<PlistValue> FromPlistNode(plist_t node) {
  if (node == nullptr) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_STRING:
    case PLIST_KEY: {
      char* raw = nullptr;
      if (plist_get_node_type(node) == PLIST_STRING) {
        plist_get_string_val(node, &raw);
      } else {
        plist_get_key_val(node, &raw);
      }
      PlistString text(raw);
      return PlistValue(std::string(text ? text.get() : ""));
    }
    case PLIST_UINT: {
      std::uint64_t number = 0;
      plist_get_uint_val(node, &number);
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
      return PlistValue(bytes != nullptr ? PlistData(begin, begin + length) : PlistData());
    }
    case PLIST_ARRAY: {
      PlistArray items;
      const std::uint32_t count = plist_array_get_size(node);
      items.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        if (auto item = FromPlistNode(plist_array_get_item(node, i))) items.push_back(std::move(*item));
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
        PlistString key(raw_key);
        if (item == nullptr) break;
        if (auto converted = FromPlistNode(item)) dict.Set(key ? key.get() : "", std::move(*converted));
      }
      std::free(iter);
      return PlistValue(std::move(dict));
    }
    default:
      return std::nullopt;
  }
}

std::string ToPlistXml(const PlistValue& value) {
  PlistPtr node = ToPlistNode(value);
  char* raw = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(node.get(), &raw, &length);
  if (raw == nullptr) return std::string();
  std::string xml(raw, length);
  plist_to_xml_free(raw);
  return xml;
}

std::optional<PlistValue> FromPlistXml(std::string_view xml) {
  if (xml.empty() || xml.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  plist_t raw = nullptr;
  plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &raw);
  PlistPtr node(raw);
  return FromPlistNode(node.get());
}

std::string PlistValueToText(const PlistValue& value) {
  switch (value.type()) {
    case PlistValue::Type::kString:
      return *value.AsString();
    case PlistValue::Type::kInteger:
      return std::to_string(*value.AsInteger());
    case PlistValue::Type::kReal: {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%g", *value.AsReal());
      return buffer;
    }
    case PlistValue::Type::kBoolean:
      return *value.AsBoolean() ? "true" : "false";
    case PlistValue::Type::kData: {
      const PlistData& bytes = *value.AsData();
      return std::string(bytes.begin(), bytes.end());
    }
    case PlistValue::Type::kArray:
    case PlistValue::Type::kDictionary:
      return ToPlistXml(value);
  }
  return std::string();
}

}  // namespace orlix
