// CString: owned 8-bit text with a null state.
#include "util/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstring>

CString::CString(const char* text) {
  // A null pointer keeps the default null state, while any real pointer, even one to "", makes the
  // text non-null.
  if (text != nullptr) {
    text_ = text;
    null_ = false;
  }
}

CString::CString(const char* text, std::size_t length) {
  if (text != nullptr) {
    // Copies exactly `length` bytes, embedded zero bytes included.
    text_.assign(text, length);
    null_ = false;
  }
}

CString& CString::operator=(const char* text) {
  // Assigning a null pointer makes the text null, not empty.
  if (text == nullptr) {
    Clear();
  } else {
    text_ = text;
    null_ = false;
  }
  return *this;
}

CString& CString::operator=(std::string_view text) {
  // A string_view always gives a non-null text, even an empty view.
  text_ = text;
  null_ = false;
  return *this;
}

CString& CString::Append(const char* text) {
  return text ? Append(std::string_view(text)) : *this;
}

CString& CString::Append(const char* text, std::size_t length) {
  return text ? Append(std::string_view(text, length)) : *this;
}

CString& CString::Append(std::string_view text) {
  text_.append(text);
  null_ = false;
  return *this;
}

CString& CString::Append(char c) {
  text_.push_back(c);
  null_ = false;
  return *this;
}

bool CString::Replace(const char* find, const char* replacement) {
  // A null text is never searched: it reports false and stays null.
  if (null_ || find == nullptr || *find == '\0') return false;
  std::size_t at = text_.find(find);
  if (at == std::string::npos) return false;
  // Only the first occurrence changes, and a null replacement just deletes the found bytes.
  text_.replace(at, std::strlen(find), replacement ? replacement : "");
  return true;
}

bool CString::Contains(std::string_view needle) const {
  if (null_) return false;
  auto lower_eq = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  // With an empty text and an empty needle, search returns begin, which equals end, so the
  // needle.empty() test is what makes that case true.
  return std::search(text_.begin(), text_.end(), needle.begin(), needle.end(), lower_eq) !=
         text_.end() || needle.empty();
}

bool CString::Contains(const char* needle) const {
  return Contains(needle ? std::string_view(needle) : std::string_view());
}

void CString::Clear() {
  text_.clear();
  null_ = true;
}

bool CString::operator==(const char* other) const {
  // A non-null pointer never equals a null text, even when it points at "".
  if (other == nullptr) return null_;
  return !null_ && text_ == other;
}

std::strong_ordering CString::operator<=>(const CString& other) const {
  // If either side is null, both null compare equal and the null side sorts first. For example,
  // this null and other not gives false <=> true, which is less.
  if (null_ || other.null_) return other.null_ <=> null_;
  return text_.compare(other.text_) <=> 0;
}
