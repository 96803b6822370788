/*
 * Drives the PPD parser over in-memory text and files and checks what the resulting model holds.
 * This covers header validation, the values of standard and vendor keywords, skipped lines,
 * conditions that end a parse early, and how errors are gathered and marked fatal. Most tests
 * build the model with ParsePPDText, often wrapping the body with WithHeader, then read it back
 * through the model's accessors and ErrorCodes. The end-of-document marker sets state that
 * outlasts a single parse, so PPDStream::ClearEndOfDocument resets it where a fresh parse matters.
 * ErrorRaisingPPD overrides the keyword reader to inject warnings and fatal errors into the parse
 * loop.
 */
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ppd_test_support.h"
#include "ppdx/keyword_dispatch.h"
#include "util/host_application.h"

namespace {

using orlix::ParsePPDText;
using orlix::testing::ErrorCodes;
using orlix::testing::PPDTest;
using orlix::testing::WithHeader;

class ParserTest : public PPDTest {};

TEST_F(ParserTest, HeaderTest) {
  // Each case gives the text, whether the model must be valid, the exact error codes and whether a
  // model name was read.
  struct Case {
    std::string text;
    bool valid;
    std::vector<int> errors;
    bool model_name_read;
  } cases[] = {
      {"*PPD-Adobe: \"4.3\"\n*ModelName: \"M\"\n", true, {}, true},
      {"*PPD-Adobe: \"4.3\"\r\n*ModelName: \"M\"\r\n", true, {}, true},
      {"*PPD-Adobe: \"4.2\"\n*ModelName: \"M\"\n", false, {PPDErr_NotPPDFile}, false},
      {"*PPD-Adobe: 4.3\n*ModelName: \"M\"\n", false, {PPDErr_NotPPDFile}, false},
      {"%!PS-Adobe-3.0\n*ModelName: \"M\"\n", false, {PPDErr_NotPPDFile}, false},
      // No first token: no test, the lines are parsed, the model is not valid.
      {"\n*ModelName: \"M\"\n", false, {}, true},
      {"", false, {PPDErr_FileError}, false},  // no bytes: nothing to read
  };
  for (const Case& c : cases) {
    // The end-of-document state persists between parses, so it is cleared before each case.
    PPDStream::ClearEndOfDocument();
    auto ppd = ParsePPDText(c.text);
    EXPECT_EQ(ppd->IsValidPPD(), c.valid) << c.text;
    EXPECT_EQ(ErrorCodes(*ppd), c.errors) << c.text;
    EXPECT_EQ(ppd->ModelName() != nullptr, c.model_name_read) << c.text;
    // Any case that reports errors must have a fatal one first.
    if (!c.errors.empty()) {
      EXPECT_TRUE(IsErrorFatal(FirstError(ppd->GetErrors())));
    }
  }
}

TEST_F(ParserTest, StandardHeaderValues) {
  // The spaces around the LanguageVersion value are trimmed, and *%VXFileVersion is read without
  // quotes. No *%VXVersion line is present, so VXVersion stays null.
  auto ppd = ParsePPDText(WithHeader(
      "*FormatVersion: \"4.3\"\n*FileVersion: \"1.4\"\n*PCFileName: \"ORX7500.PPD\"\n"
      "*LanguageVersion:  English \n*LanguageEncoding: ISOLatin1\n*ModelName: \"Orlix X7500\"\n"
      "*ModelName: \"\"\n*APDialogExtension: \"/Library/Printers/Orlix/PDE.plugin\"\n"
      "*%VXFileVersion: 1.4.0\n"));
  EXPECT_STREQ(ppd->FormatVersion(), "4.3");
  EXPECT_STREQ(ppd->FileVersion(), "1.4");
  EXPECT_STREQ(ppd->PCFileName(), "ORX7500.PPD");
  EXPECT_STREQ(ppd->LanguageVersion(), "English");
  EXPECT_STREQ(ppd->LanguageEncoding(), "ISOLatin1");
  EXPECT_STREQ(ppd->ModelName(), "Orlix X7500");  // an empty value keeps the old one
  EXPECT_STREQ(ppd->PathToPDE(), "/Library/Printers/Orlix/PDE.plugin");
  EXPECT_STREQ(ppd->VXFileVersion(), "1.4.0");
  EXPECT_EQ(ppd->VXVersion(), nullptr);
  EXPECT_TRUE(ppd->IsValidPPD());
  EXPECT_TRUE(ErrorCodes(*ppd).empty());  // only the empty-model reports
}

TEST_F(ParserTest, VendorVersionPrecedence) {
  // The Mac variant wins over the plain one in either order; between two plain ones the later one
  // wins.
  struct Case {
    const char* body;
    const char* version;
  } cases[] = {
      {"*%VXVersion: 7.1\n", "7.1"},
      {"*%VXVersion: 7.1\n*%VXVersionMac: 7.2\n", "7.2"},
      {"*%VXVersionMac: 7.2\n*%VXVersion: 7.1\n", "7.2"},
      {"*%VXVersion: 7.1\n*%VXVersion: 7.3\n", "7.3"},
  };
  for (const Case& c : cases) {
    auto ppd = ParsePPDText(WithHeader(c.body));
    EXPECT_STREQ(ppd->VXVersion(), c.version) << c.body;
  }
}

TEST_F(ParserTest, ServerDataLinesAreSkipped) {
  // Neither the quoted *ModelName in the first value nor the one inside the third keyword is
  // taken; the name comes from the last line.
  auto ppd = ParsePPDText(WithHeader(
      "*VXTrayInfo: \"*ModelName\"\n*VXServerInfo0001: x\n*%VXlocalPreset*ModelName: y\n"
      "*ModelName: \"Kept\"\n"));
  EXPECT_STREQ(ppd->ModelName(), "Kept");
  EXPECT_TRUE(orlix::IsSkippedKeyword("*VXUpdatedTonerInfoFile"));
  EXPECT_FALSE(orlix::IsSkippedKeyword("*VXDuplex"));
  // A part counts wherever it stands in the keyword, also after another
  // "VX" or overlapping one ("VXVXTray...").
  for (const char* keyword : {"VXTrayInfo", "*VXTonerInfo0003", "*%VXlocalPreset*ModelName", "*XVXChromata",
                              "*VXVXPagesCount", "*VXDuplexVXBidiData", "*VXVVXCalibration", "VXServerValFrmDictx"}) {
    EXPECT_TRUE(orlix::IsSkippedKeyword(keyword)) << keyword;
  }
  // A keyword is not skipped when the part is cut short, differs in case, is split by a space,
  // lacks the VX before it or is only VX. Text after a complete part, as in VXServerValFrmDictx
  // above, still counts as skipped.
  for (const char* keyword : {"", "VX", "*VXTrayInf", "*vxTrayInfo", "*VX TrayInfo", "*V XTonerInfo", "*VXVX",
                              "*VXServerValFrmDic", "*TrayInfo"}) {
    EXPECT_FALSE(orlix::IsSkippedKeyword(keyword)) << keyword;
  }
}

TEST_F(ParserTest, OverlongOrUnterminatedLineEndsTheParse) {
  // A 300-character line ends the parse before the following model name is read, yet the model
  // still counts as valid.
  auto long_line = ParsePPDText(WithHeader("*Comment: \"" + std::string(300, 'x') +
                                           "\"\n*ModelName: \"After\"\n"));
  EXPECT_EQ(long_line->ModelName(), nullptr);
  EXPECT_TRUE(long_line->IsValidPPD());

  // A last line without a newline is not read.
  auto unterminated = ParsePPDText(WithHeader("*ModelName: \"Last\""));
  EXPECT_EQ(unterminated->ModelName(), nullptr);
}

TEST_F(ParserTest, EndOfDocumentMarkerEndsThisAndLaterParses) {
  // The marker also holds for the next parse until ClearEndOfDocument resets it.
  auto first = ParsePPDText(WithHeader("*% End of PPD file\n*ModelName: \"After\"\n"));
  EXPECT_EQ(first->ModelName(), nullptr);
  auto second = ParsePPDText(WithHeader("*ModelName: \"Second\"\n"));
  EXPECT_EQ(second->ModelName(), nullptr);
  PPDStream::ClearEndOfDocument();
  auto third = ParsePPDText(WithHeader("*ModelName: \"Third\"\n"));
  EXPECT_STREQ(third->ModelName(), "Third");
}

TEST_F(ParserTest, HostStopRule) {
  // A note line carrying the annotate end marker stops the parse only for some host applications.
  const std::string text = WithHeader(
      "*%Note: APLANNOTATE END\n*ModelName: \"After\"\n");
  struct Case {
    std::optional<std::string> host;
    bool stops;
  } cases[] = {
      {"org.example.preview", true},
      {"org.example.INDESIGN.app", true},
      {"net.example.Vectorworks2026", true},
      {"org.example.texteditor", false},
      {std::nullopt, false},
  };
  for (const Case& c : cases) {
    // The host identifier is set only for the scope of each case. Having no identifier behaves
    // like an unlisted host.
    orlix::ScopedHostApplication host(c.host);
    auto ppd = ParsePPDText(text);
    EXPECT_EQ(ppd->ModelName() == nullptr, c.stops) << c.host.value_or("<none>");
  }
}

TEST_F(ParserTest, DMTInjectionLinesAreCollected) {
  // Every line containing *DMT_Injection, in its keyword or in its value, is kept verbatim with
  // its newline. Nothing goes into the customization text.
  auto ppd = ParsePPDText(WithHeader(
      "*DMT_Injection0000: \"abc\"\n*Other: \"x *DMT_Injection y\"\n*ModelName: \"M\"\n"));
  EXPECT_EQ(ppd->DMTInjectionText(),
            "*DMT_Injection0000: \"abc\"\n*Other: \"x *DMT_Injection y\"\n");
  EXPECT_EQ(ppd->CustomizationText(), nullptr);
}

TEST_F(ParserTest, InstallableOptionsGroupFlag) {
  // Opening the InstallableOptions group sets the flag, and it stays set when the text ends
  // without a matching CloseGroup.
  auto inside = ParsePPDText(WithHeader("*OpenGroup: InstallableOptions/Options Installed\n"));
  EXPECT_TRUE(inside->InsideInstallableOptions());
  auto closed = ParsePPDText(WithHeader(
      "*OpenGroup: InstallableOptions/Options Installed\n*CloseGroup: InstallableOptions\n"));
  EXPECT_FALSE(closed->InsideInstallableOptions());
}

// A model whose generic keyword reader raises errors on request, to drive
// the loop's error handling.
class ErrorRaisingPPD : public KAVPPD {
 public:
  // DeferBuild holds off parsing, so the all-fatal setting is applied before Build reads the text.
  ErrorRaisingPPD(const std::string& text, bool all_fatal)
      : KAVPPD(std::make_unique<orlix::MemoryPPDFile>(text), 3, nullptr, DeferBuild{}) {
    AllErrorsFatal(all_fatal);
    Build();
  }
  // *Warn yields a non-fatal duplicate error and *Fail a fatal popup error. Every other keyword
  // goes to the normal reader.
  std::unique_ptr<PPDXErrorObj> ParsePSKeywords(PPDStream& stream, const char* keyword) override {
    if (!std::strcmp(keyword, "*Warn")) return MakePPDError(PPDErr_Duplicate, false, "*Warn");
    if (!std::strcmp(keyword, "*Fail")) return MakePPDError(PPDErr_PopupParsing, true, "*Fail");
    return KAVPPD::ParsePSKeywords(stream, keyword);
  }
  // Records that the end-of-parse step ran, then runs the normal one.
  void FinishParse() override {
    finished = true;
    KAVPPD::FinishParse();
  }
  bool finished = false;
};

TEST_F(ParserTest, ErrorsAreCollectedAndFatalOnesStop) {
  const std::string text =
      WithHeader("*Warn: 1\n*Fail: 2\n*ModelName: \"After\"\n*Warn: 3\n");
  // The warning is kept and the fatal error stops the loop, so neither the model name nor the
  // second *Warn is read.
  ErrorRaisingPPD ppd(text, false);
  EXPECT_EQ(ErrorCodes(ppd), (std::vector<int>{PPDErr_Duplicate, PPDErr_PopupParsing}));
  EXPECT_EQ(ppd.ModelName(), nullptr);
  EXPECT_TRUE(ppd.finished);  // the clean-up runs after a fatal stop
  EXPECT_FALSE(ppd.IsValidPPD());
  EXPECT_STREQ(GetErrorKeyword(FirstError(ppd.GetErrors())), "*Warn");

  ErrorRaisingPPD warn_only(WithHeader("*Warn: 1\n*ModelName: \"M\"\n"), false);
  EXPECT_TRUE(warn_only.IsValidPPD());
  EXPECT_STREQ(warn_only.ModelName(), "M");

  // With all errors fatal, the first warning already stops the parse and leaves the model invalid.
  ErrorRaisingPPD all_fatal(WithHeader("*Warn: 1\n*ModelName: \"M\"\n"), true);
  EXPECT_EQ(ErrorCodes(all_fatal), (std::vector<int>{PPDErr_Duplicate}));
  EXPECT_EQ(all_fatal.ModelName(), nullptr);
  EXPECT_FALSE(all_fatal.IsValidPPD());
}

TEST_F(ParserTest, UnreadableFileIsAFatalFileError) {
  // A path that cannot be opened gives only the file error code and an invalid model.
  KAVPPD ppd(std::string("/nonexistent/dir/x.ppd"), 3, nullptr);
  EXPECT_EQ(ErrorCodes(ppd), (std::vector<int>{PPDErr_FileError}));
  EXPECT_FALSE(ppd.IsValidPPD());
}

TEST_F(ParserTest, SampleIsValid) {
  KAVPPD ppd(std::string(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd"), 3, nullptr);
  EXPECT_TRUE(ppd.IsValidPPD());
  EXPECT_STREQ(ppd.PCFileName(), "ORX7500.PPD");
  EXPECT_STREQ(ppd.VXVersion(), "7.20.14");
  EXPECT_STREQ(ppd.LanguageEncoding(), "ISOLatin1");
}

TEST_F(ParserTest, ReferenceCount) {
  // A new model starts with one reference. Release returns false while a reference remains and
  // true when the last one goes.
  KAVPPD ppd(3);
  EXPECT_EQ(ppd.RetainCount(), 1);
  ppd.Retain();
  EXPECT_FALSE(ppd.Release());
  EXPECT_TRUE(ppd.Release());
}

TEST(PPDErrors, FlatAccessorsAreNullSafe) {
  EXPECT_EQ(FirstError(nullptr), nullptr);
  EXPECT_EQ(NextError(nullptr), nullptr);
  EXPECT_TRUE(ErrorListIsEmpty(nullptr));
  EXPECT_EQ(ErrorCount(nullptr), 0);
  EXPECT_EQ(GetErrorKeyword(nullptr), nullptr);
  EXPECT_EQ(GetErrorDescription(nullptr), nullptr);
  EXPECT_FALSE(IsErrorFatal(nullptr));
  EXPECT_STREQ(orlix::PPDErrorName(28), "PPDErr_NotPPDFile");
  EXPECT_STREQ(orlix::PPDErrorName(37), "PPDErr_SubGroupNameParsing");
  // A code with no entry has no name.
  EXPECT_EQ(orlix::PPDErrorName(2), nullptr);

  PPDXErrors errors;
  // Adding null records nothing, so the count is one after a single real error. An error added by
  // code alone has an empty description, and NextError stays null once past the end.
  errors.Add(nullptr);
  errors.Add(PPDErr_NoGroups, false);
  EXPECT_EQ(ErrorCount(&errors), 1);
  EXPECT_STREQ(GetErrorDescription(FirstError(&errors)), "");
  EXPECT_EQ(NextError(&errors), nullptr);
  EXPECT_EQ(NextError(&errors), nullptr);
}

}  // namespace
