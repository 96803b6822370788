// PPDX: base of the option model. Owns the PPD file, the error list and the
// standard header values, and offers the token readers every keyword handler
// uses. KAVPPD (kav_ppd.h) derives from it and runs the parse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ppdx/ppd_file.h"
#include "ppdx/ppd_limits.h"
#include "ppdx/ppd_stream.h"
#include "ppdx/ppdx_errors.h"
#include "util/cstring.h"

class PPDFileStream;
class Settings;

// The list of allowed PC file names ("*PCFileName" values the plug-in
// serves). A null list means "no restriction".
using PCFileNameList = std::vector<std::string>;

class PPDX {
 public:
  // A model without a file.
  PPDX();
  // Takes the file; with an allowed-name list the valid-printer-name flag is
  // set from ValidateAgainstPCFilename (the list is not kept).
  PPDX(std::unique_ptr<PPDFile> file, const PCFileNameList* allowedNames);
  virtual ~PPDX();
  PPDX(const PPDX&) = delete;
  PPDX& operator=(const PPDX&) = delete;

  // Reference count, starting at 1. Release() drops one reference and
  // returns true when none is left; the owner that gets true destroys the
  // model (it does not delete itself).
  virtual void Retain();
  virtual bool Release();
  long RetainCount() const { return ref_count_; }

  // Reads the PPD into the model; the base has nothing to read.
  virtual void Parse() {}
  // Writes the model header (tag 1000) into `settings`; false at the first
  // failing write.
  virtual bool Save(Settings& settings);
  // Standard header keywords; unknown keywords are ignored. `stream` is the
  // line, positioned after the main keyword. Never returns an error here.
  virtual std::unique_ptr<PPDXErrorObj> ParsePSKeywords(PPDStream& stream, const char* keyword);

  // The verdict: false without a valid header; true without an error list;
  // with all-errors-fatal, false when any error was recorded; otherwise false
  // exactly when a recorded error is fatal.
  bool IsValidPPD() const;
  void AllErrorsFatal(bool fatal) { all_errors_fatal_ = fatal; }
  bool AllErrorsFatal() const { return all_errors_fatal_; }
  bool IsValidPrinterName() const { return valid_printer_name_; }

  // Header values: the text, or null when the PPD gave none.
  const char* PCFileName() const { return pc_file_name_.Get(); }
  const char* FormatVersion() const { return format_version_.Get(); }
  const char* FileVersion() const { return file_version_.Get(); }
  const char* LanguageVersion() const { return language_version_.Get(); }
  const char* LanguageEncoding() const { return language_encoding_.Get(); }
  const char* ModelName() const { return model_name_.Get(); }
  const char* VXVersion() const { return vx_version_.Get(); }
  const char* VXVersionMac() const { return vx_version_mac_.Get(); }
  const char* PathToPDE() const { return dialog_extension_.Get(); }

  PPDXErrors* GetErrors() { return errors_.get(); }
  const PPDXErrors* GetErrors() const { return errors_.get(); }
  // The text converter's output encoding; 0 while there is no converter.
  uint32_t GetStringTextEncoding() const { return 0; }
  PPDFile* GetFileSpec() { return file_.get(); }
  // The file's name, or "" without a file.
  std::string GetPPDFileName() const;

  // Token readers. `buffer` has room for kLineSizeLimit bytes (NextToken)
  // or `limit` bytes.
  //
  // NextToken: reads up to a delimiter byte, LF, a lone CR or the end of the
  // stream (the ending byte is consumed, CR LF counts as LF); at most 255
  // bytes. True when the token as read is non-empty; with `strip` the blanks
  // around it are then removed.
  static bool NextToken(PPDStream& stream, char* buffer, const char* delimiters, bool strip);
  // The same token as a view of the stream's bytes (valid while they are),
  // as the stored token reads: up to a NUL byte, stripped with `strip`.
  static bool NextTokenView(PPDStream& stream, std::string_view* token, const char* delimiters,
                            bool strip);
  // GetQuotedString: the value between double quotes, terminated. A value
  // left open at the end of the line goes on in the following lines of the
  // published file stream. Returns 0 for an empty or missing value,
  // otherwise a positive count (see the .cc for the exact figures).
  long GetQuotedString(PPDStream& stream, char* buffer, long limit);
  // GetPostscriptString: a PostScript invocation value; continuation lines
  // join with LF, "*%" comment lines contribute the rest of the line, any
  // other "*" line ends the value. An LF is added after the value; the
  // result is its length with that LF (0 for an empty or missing value).
  // The bytes are terminated only when there is room.
  long GetPostscriptString(PPDStream& stream, char* buffer, long limit);
  // Copies what follows the first '/' of `text` into `option` (room for
  // kLineSizeLimit bytes); empty without a '/'.
  static void ParseMainKeyword(const char* text, char* option);
  static void StripLeadingWhiteSpace(char* text);
  // Never clears the first byte: "  " becomes " ".
  static void StripTrailingWhiteSpace(char* text);

  // The file stream of the running parse, or null outside a parse. The
  // token readers take continuation lines from it.
  PPDFileStream* FileStream() const { return file_stream_; }
  void PublishFileStream(PPDFileStream* stream) { file_stream_ = stream; }

  // True when no name list is given; otherwise whether the file (opened
  // from `url` when `file` is null) passes ValidateAgainstPCFilename.
  static bool ValidateFileName(const orlix::FileURL& url, const PCFileNameList* allowedNames,
                               PPDFile* file);
  // Whether the file's "*PCFileName" value contains one of the names.
  static bool ValidateAgainstPCFilename(const PCFileNameList* allowedNames, PPDFile* file);

 protected:
  // Reads the model header from settings a model saved: the magic value, the
  // PPD file (from `url` when given, else from the saved file record), the
  // allowed-name check and the header texts; creates the text converter.
  // False when the header is missing or damaged.
  virtual bool BuildFromSettings(Settings& settings, const orlix::FileURL* url,
                                 const PCFileNameList* allowedNames);
  void SetValid(bool valid) { valid_ = valid; }
  bool Valid() const { return valid_; }
  void SetVXVersion(const char* text);
  void SetVXVersionMac(const char* text);
  // Called whenever LanguageVersion or LanguageEncoding is read while the
  // other is known; the text converter is rebuilt here once it exists.
  virtual void LanguageChanged() {}

 private:
  bool valid_ = false;
  bool valid_printer_name_ = true;
  bool all_errors_fatal_ = false;
  std::unique_ptr<PPDFile> file_;
  std::unique_ptr<PPDXErrors> errors_;
  CString format_version_;
  CString file_version_;
  CString pc_file_name_;
  CString language_version_;
  CString language_encoding_;
  CString model_name_;
  CString vx_version_;
  CString vx_version_mac_;
  CString dialog_extension_;
  PPDFileStream* file_stream_ = nullptr;  // not owned; set only while parsing
  long ref_count_ = 1;
};
