// The module's scripted mode, for use without a screen: when the
// environment variable ORLIX_JP_SCRIPT names a file, OpenUI follows it
// instead of showing the window. One instruction a line ('#' comments):
//
//   result N            the window's result (0 accepted, 1 cancelled, ...)
//   set KEY=VALUE       change (or add) a job setting
//   watermark NAME      add a watermark
//   clear-watermarks    remove every watermark
//   report PATH         write what the module learnt through the callbacks
//                       (settings, trays, toners, server facts, features,
//                       presets) to PATH, one "section: ..." line per item
//
// The report is replaced atomically, so a test never reads half of it.
#pragma once

#include <QString>

#include "module_session.h"

namespace orlixjp {

inline constexpr char kScriptVariable[] = "ORLIX_JP_SCRIPT";

// Runs the script at `path` on `session`; false (result 1) when it cannot
// be read. Unknown instructions are reported on standard error and skipped.
bool RunScript(const QString& path, ModuleSession& session);

}  // namespace orlixjp
