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
  char buffer[kLineSizeLimit];  // NextToken always terminates it
  bool result = PPDX::NextToken(stream, buffer, delimiters, strip);
  token->assign(buffer);
  return result;
}

bool StartsWith(std::string_view text, const char* prefix) {
  return text.substr(0, std::strlen(prefix)) == prefix;
}

bool VendorKeywordParser::NextLine(std::string* line) {
  PPDFileStream* file = reader_.FileStream();
  line->clear();
  if (!file || file->EndReported()) return false;
  char buffer[kLineSizeLimit] = "";
  bool ok = file->GetLine(buffer);
  if (ok && buffer[0] == '\0' && file->IsCRLFRemainder()) ok = file->GetLine(buffer);
  // A false result ends the document: the line is not examined.
  if (ok) *line = buffer;
  return ok;
}

bool VendorKeywordParser::PeekNextLine(std::string* line) {
  PPDFileStream* file = reader_.FileStream();
  line->clear();
  if (!file || file->EndReported()) return false;
  char buffer[kLineSizeLimit] = "";
  bool ok = file->PeekLine(buffer);
  if (ok && buffer[0] == '\0' && file->IsCRLFRemainder()) {
    file->GetLine(buffer);  // what a CR LF leaves behind is no line of its own
    ok = file->PeekLine(buffer);
  }
  if (ok) *line = buffer;
  return ok;
}

void VendorKeywordParser::TakePeekedLine() {
  if (PPDFileStream* file = reader_.FileStream()) {
    char buffer[kLineSizeLimit];
    file->GetLine(buffer);
  }
}

std::string VendorKeywordParser::Translate(const std::string& text) const {
  return converter_ ? converter_->ConvertToCFString(text.c_str(), kLineSizeLimit) : std::string();
}

bool VendorKeywordParser::NextFlagToken(PPDStream& stream, std::string* token) {
  while (!stream.AtEnd()) {
    ReadToken(stream, token, kFlagKeywordDelimiters, true);
    if (!token->empty()) return true;
  }
  token->clear();
  return false;
}

std::vector<std::string> VendorKeywordParser::FlagTokens(PPDStream& stream) {
  std::vector<std::string> flags;
  std::string token;
  while (NextFlagToken(stream, &token)) flags.push_back(token);
  return flags;
}

void VendorKeywordParser::Warn(int16_t code, const std::string& keyword) {
  if (PPDXErrors* errors = reader_.GetErrors()) errors->Add(code, false, CString(keyword));
}

VendorKeywordParser::Error VendorKeywordParser::Fail(int16_t code, bool fatal,
                                                     const std::string& keyword) {
  return MakePPDError(code, fatal, CString(keyword));
}

char* VendorKeywordParser::CodeBuffer() {
  if (codeBuffer_.empty()) codeBuffer_.resize(kQuotesStringSizeLimit + 1);
  return codeBuffer_.data();
}

bool VendorKeywordParser::ControlExists(const std::string& keyword) const {
  return tree_.Controls().Contains(keyword);
}

}  // namespace orlix
