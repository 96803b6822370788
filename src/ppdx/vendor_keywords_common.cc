// Shared helpers of the vendor keyword readers.
#include <cstring>

#include "ppdx/option_tree.h"
#include "ppdx/text_converter.h"
#include "ppdx/vendor_keywords.h"
#include "ppdx/vendor_tokens.h"
#include "ppdx/ppd_file_stream.h"
#include "ppdx/ppdx.h"

namespace orlix {

bool ReadToken(PPDStream& stream, std::string* token, const char* delimiters, bool strip) {
  std::string_view text;
  bool result = PPDX::NextTokenView(stream, &text, delimiters, strip);
  token->assign(text);
  return result;
}

bool ReadToken(PPDStream& stream, PPDToken* token, const char* delimiters, bool strip) {
  std::string_view text;
  bool result = PPDX::NextTokenView(stream, &text, delimiters, strip);
  token->Assign(text);
  return result;
}

bool VendorKeywordParser::NextLine(PPDLine* line) {
  PPDFileStream* file = reader_.FileStream();
  line->bytes_[0] = '\0';
  line->size_ = 0;
  if (!file || file->EndReported()) return false;
  bool ok = file->GetLine(line->bytes_);
  if (ok && line->bytes_[0] == '\0' && file->IsCRLFRemainder()) ok = file->GetLine(line->bytes_);
  // A false result ends the document: the line is not examined.
  if (!ok) line->bytes_[0] = '\0';
  // The size is the file stream's count for the line just read, and is zero on every false return.
  line->size_ = ok ? file->LineSize() : 0;
  return ok;
}

bool VendorKeywordParser::NextLine(std::string* line) {
  PPDLine read;
  bool ok = NextLine(&read);
  line->assign(read.view());
  return ok;
}

bool VendorKeywordParser::PeekNextLine(PPDLine* line) {
  PPDFileStream* file = reader_.FileStream();
  line->bytes_[0] = '\0';
  line->size_ = 0;
  if (!file || file->EndReported()) return false;
  bool ok = file->PeekLine(line->bytes_);
  if (ok && line->bytes_[0] == '\0' && file->IsCRLFRemainder()) {
    // Consuming the remainder here means the peeked line is the one TakePeekedLine reads next.
    file->GetLine(line->bytes_);  // what a CR LF leaves behind is no line of its own
    ok = file->PeekLine(line->bytes_);
  }
  if (!ok) line->bytes_[0] = '\0';
  line->size_ = ok ? file->LineSize() : 0;
  return ok;
}

void VendorKeywordParser::TakePeekedLine() {
  if (PPDFileStream* file = reader_.FileStream()) {
    // PeekNextLine already copied the line; this read only advances the file stream, into a
    // throwaway buffer.
    char buffer[kLineSizeLimit];
    file->GetLine(buffer);
  }
}

std::string VendorKeywordParser::Translate(const std::string& text) const {
  std::string out;
  Translate(std::string_view(text.c_str()), &out);  // the text as a C string reads it
  return out;
}

void VendorKeywordParser::Translate(std::string_view text, std::string* out) const {
  if (converter_) {
    converter_->ConvertToCFString(text, out);
  } else {
    out->clear();
  }
}

bool VendorKeywordParser::NextFlag(PPDStream& stream, std::string_view* flag) {
  // Empty tokens are skipped, so only non-empty flags are returned while bytes remain.
  while (!stream.AtEnd()) {
    PPDX::NextTokenView(stream, flag, kFlagKeywordDelimiters, true);
    if (!flag->empty()) return true;
  }
  *flag = {};
  return false;
}

bool VendorKeywordParser::NextFlagToken(PPDStream& stream, std::string* token) {
  std::string_view flag;
  bool found = NextFlag(stream, &flag);
  token->assign(flag);
  return found;
}

std::vector<std::string> VendorKeywordParser::FlagTokens(PPDStream& stream) {
  std::vector<std::string> flags;
  for (std::string_view flag; NextFlag(stream, &flag);) flags.emplace_back(flag);
  return flags;
}

void VendorKeywordParser::Warn(int16_t code, const std::string& keyword) {
  // Warnings are added at once as non-fatal entries, and dropped when the reader has no error
  // list.
  if (PPDXErrors* errors = reader_.GetErrors()) errors->Add(code, false, CString(keyword));
}

VendorKeywordParser::Error VendorKeywordParser::Fail(int16_t code, bool fatal,
                                                     const std::string& keyword) {
  // The error is only built and handed back to the caller, unlike Warn, which adds its entry at
  // once.
  return MakePPDError(code, fatal, CString(keyword));
}

char* VendorKeywordParser::CodeBuffer() {
  // Allocated on first use and reused by every later call.
  if (codeBuffer_.empty()) codeBuffer_.resize(kQuotesStringSizeLimit + 1);
  return codeBuffer_.data();
}

bool VendorKeywordParser::ControlExists(const std::string& keyword) const {
  return tree_.Controls().Contains(keyword);
}

}  // namespace orlix
