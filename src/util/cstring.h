// CString: an owned 8-bit text that remembers its length and may be null.
//
// Every keyword and text of the option model is a CString. The null state is
// distinct from the empty text: accessors that return "the text or null" map
// a null CString to a null pointer (Get()), while c_str() always gives a
// terminated string ("" when null) for ordinary C++ callers.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

class CString {
 public:
  // A null text.
  CString() = default;
  // Null when `text` is null, otherwise a copy up to its terminator.
  CString(const char* text);  // NOLINT(google-explicit-constructor): keyword literals
  // A copy of `length` bytes; null when `text` is null.
  CString(const char* text, std::size_t length);
  CString(std::string_view text) : text_(text), null_(false) {}  // NOLINT
  CString(const std::string& text) : text_(text), null_(false) {}  // NOLINT
  CString(std::string&& text) : text_(std::move(text)), null_(false) {}  // NOLINT

  CString& operator=(const char* text);
  CString& operator=(std::string_view text);

  bool IsNull() const { return null_; }
  bool empty() const { return text_.empty(); }
  // True when the text is null or has no bytes.
  bool IsNullOrEmpty() const { return null_ || text_.empty(); }
  std::size_t size() const { return text_.size(); }
  std::size_t length() const { return text_.size(); }

  // Always a terminated string; "" for a null text.
  const char* c_str() const { return text_.c_str(); }
  // The terminated text, or null for a null text.
  const char* Get() const { return null_ ? nullptr : text_.c_str(); }
  std::string_view view() const { return text_; }
  const std::string& str() const { return text_; }
  char operator[](std::size_t i) const { return text_[i]; }

  // Appends in place; appending to a null text makes it non-null. A null
  // argument appends nothing.
  CString& Append(const char* text);
  CString& Append(const char* text, std::size_t length);
  CString& Append(std::string_view text);
  CString& Append(char c);
  CString& operator+=(std::string_view text) { return Append(text); }
  CString& operator+=(const char* text) { return Append(text); }
  CString& operator+=(char c) { return Append(c); }

  // Replaces the first occurrence of `find` by `replacement`; false when
  // `find` is null, empty or absent.
  bool Replace(const char* find, const char* replacement);

  // Case-insensitive (ASCII) substring test; a null or empty needle is
  // contained in every non-null text.
  bool Contains(std::string_view needle) const;
  bool Contains(const char* needle) const;

  // Makes the text null again.
  void Clear();

  // Both null, or both non-null with the same bytes.
  bool operator==(const CString& other) const {
    return null_ == other.null_ && text_ == other.text_;
  }
  // A null pointer equals only a null text.
  bool operator==(const char* other) const;
  bool operator==(std::string_view other) const { return !null_ && text_ == other; }
  bool operator==(const std::string& other) const { return !null_ && text_ == other; }
  // Null sorts before every non-null text; otherwise byte order.
  std::strong_ordering operator<=>(const CString& other) const;

 private:
  std::string text_;
  bool null_ = true;
};
