// One conversation with the JP module: the callback table for the current
// mode, the module's session, and the result and edited settings left in
// the panel's shared block.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serverdata/jp_module.h"

// The server language code ("en", "ko_KR", "zh_TW", ...), at most 5
// characters; computed by mainJP and by the panel when it is created.
extern char gServerLanguage[6];

// Runs the full job-properties window on the panel's shared block: sets the
// process locale to "en_US" for the module (the previous locale is back when
// mainJP returns), computes the server language code, builds the callback
// table, writes "0" into the result field and runs OpenUI("jpOpenMainUI").
// 0, or 1 when no panel lends a shared block.
int mainJP();

// Builds the callback table for the mode the shared block asks for (bidi
// field exactly "1": two-way) and marks the module loaded. Opens the module
// library when it is not open yet. Always 0.
int LoadJPModule();

// Ends the module's session and the module (JP1_1EndSession, JP1_1DllEnd).
// True when nothing was loaded, or when JP1_1DllEnd answered 0.
bool UnloadJPModule();

// One conversation (see jp_module.h for the order). The result field of the
// shared block receives "-1" when the module cannot start (missing library
// or entry point, JP1_1BeginSession failing), else the window's result (at
// most 2); after result 0 the block holds the edited settings and
// watermarks.
void OpenUI(const char* command);

// The server language code for a preferred language tag such as "de-CH",
// "zh-Hant-TW" or "pt-BR"; "en" when nothing matches.
std::string LocaleCodeForLanguage(std::string_view languageTag);

// The server language code for `languageTag`, or nothing when the language
// is none the print server speaks.
std::optional<std::string> ServerLanguageCodeFor(std::string_view languageTag);

// The user's preferred languages as language tags, the way desktop programs
// read them: every entry of LANGUAGE (a colon list), else the first set of
// LC_ALL, LC_MESSAGES and LANG ("de_CH.UTF-8" gives "de-CH"; Chinese gets the
// script its country implies: zh_TW is "zh-Hant-TW"); "en" for none or C.
std::vector<std::string> PreferredLanguageTags();
// The first of them.
std::string PreferredLanguageTag();

// The preferred language the panel speaks: the first preferred language the
// print server speaks too ("en" when none). The string tables and the server
// language code both follow it.
std::string PanelLanguageTag();

// Fills gServerLanguage from the panel's language.
void getCurrentLocaleCode();

namespace orlix {

// How long OpenUI waits for JP1_1IsServerReady: polls every `interval`, at
// most `polls` times; a module that never gets ready ends the attempt like a
// failed start (result "-1").
struct JPReadyPoll {
  std::chrono::milliseconds interval{100};
  int polls = 300;
};
void SetJPReadyPoll(JPReadyPoll poll);
JPReadyPoll CurrentJPReadyPoll();

// The table handed to the module by the last LoadJPModule (64 slots).
void* const* CurrentJPFunctionTable();
bool JPModuleLoaded();

}  // namespace orlix
