// KAVPPD::Parse: header test and the line loop.
#include <cstring>

#include "constraints/ui_constraints.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/keyword_dispatch.h"
#include "ppdx/ppd_file_stream.h"
#include "ppdx/vendor_tokens.h"

namespace {

constexpr char kAnnotationEnd[] = "APLANNOTATE END";

// Publishes the file stream to the token readers for the scope of a parse.
class PublishedStream {
 public:
  PublishedStream(PPDX& model, PPDFileStream& stream) : model_(model) {
    model_.PublishFileStream(&stream);
  }
  ~PublishedStream() { model_.PublishFileStream(nullptr); }
  PublishedStream(const PublishedStream&) = delete;
  PublishedStream& operator=(const PublishedStream&) = delete;

 private:
  PPDX& model_;
};

}  // namespace

void KAVPPD::Parse() {
  PPDXErrors* errors = GetErrors();
  if (!ModelListsReady()) {
    if (errors) errors->Add(PPDErr_OutOfMemory, true);
    return;
  }
  if (GetFileSpec() == nullptr) return;

  std::unique_ptr<PPDXErrorObj> pending;  // recorded after the clean-up
  {
    PPDFileStream file(GetFileSpec(), true);
    if (file.Bad()) {
      if (errors) errors->Add(PPDErr_FileError, true);
      return;
    }
    PublishedStream published(*this, file);
    // The constraint tables get their room from the file's size up front, so
    // they do not grow (and move) while the lines fill them.
    if (file.FileSize() > 0) constraints_->ReserveForPPD(static_cast<std::size_t>(file.FileSize()));

    // Header test: the first token must be "*PPD-Adobe" with the value "4.3".
    char token[kLineSizeLimit];
    if (NextToken(file, token, kMainKeywordDelimiters, true)) {
      char version[kLineSizeLimit];
      if (!std::strcmp(token, "*PPD-Adobe") &&
          GetQuotedString(file, version, kLineSizeLimit) > 0 && !std::strcmp(version, "4.3")) {
        SetValid(true);
      } else {
        pending = MakePPDError(PPDErr_NotPPDFile, true);
      }
    }

    const bool stops_at_annotation_end = orlix::HostStopsAtAnnotationEnd();
    char line[kLineSizeLimit];
    while (!pending && file.GetLine(line)) {
      std::unique_ptr<PPDXErrorObj> error = DispatchLine(line, file.LineSize());
      bool stop = false;
      if (error) {
        stop = error->IsFatal() || AllErrorsFatal();
        if (errors) errors->Add(std::move(error));
      }
      if (stops_at_annotation_end && std::strstr(line, kAnnotationEnd) != nullptr) {
        stop = true;
      }
      // A handler that met GetLine's false result has met the end of the
      // document; nothing after that line is read.
      if (stop || file.EndReported()) break;
    }
    FinishParse();
  }
  if (pending && errors) errors->Add(std::move(pending));
}

std::unique_ptr<PPDXErrorObj> KAVPPD::DispatchLine(const char* raw, std::size_t size) {
  PPDStream stream(raw, static_cast<long>(size));
  // The keyword is a view of the line; only the keywords no route reads are
  // copied out, for the readers that take them as C strings.
  std::string_view name;
  if (!NextTokenView(stream, &name, kMainKeywordDelimiters, true)) return nullptr;
  // No route's keyword names a skipped entry, so a routed line needs no
  // test for one.
  if (const orlix::KeywordRoute* route = orlix::FindKeywordRoute(name)) {
    if (route->handler == nullptr) return nullptr;
    orlix::KeywordLine line{stream, name, raw};
    return route->handler(*this, line);
  }
  if (orlix::IsSkippedKeyword(name)) return nullptr;
  if (std::strstr(raw, "*DMT_Injection") != nullptr) return ParseDMTInjection(raw);
  orlix::PPDToken keyword;
  keyword.Assign(name);
  return ParsePSKeywords(stream, keyword.c_str());
}
