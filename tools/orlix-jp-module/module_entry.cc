// The module's entry points. One session at a time; the window runs
// modally on the caller's thread, inside the caller's QApplication or one
// the module creates (kept for the life of the process).
#include <QApplication>
#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "job_properties_window.h"
#include "module_session.h"
#include "script_runner.h"
#include "ui/qt_translations.h"

// C linkage and default visibility keep the exported names unmangled and visible, so the plug-in
// can look them up by name even when the library hides symbols by default.
#define ORLIXJP_EXPORT extern "C" __attribute__((visibility("default")))

using orlixjp::ModuleSession;

namespace {

// The handle is the pointer JP1_1BeginSession handed out. Its type is not checked, only the null
// checks made by callers.
ModuleSession* AsSession(void* handle) { return static_cast<ModuleSession*>(handle); }

bool HaveScreen() {
  // Any one of these variables counts as a screen. Setting QT_QPA_PLATFORM alone is enough, even
  // without an X or Wayland display.
  return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
         qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

// The caller's QApplication, or one of ours when the caller runs none (kept
// for the life of the process). Null when the caller runs a Qt application
// without widgets: a second application object cannot be made there.
QApplication* EnsureApplication() {
  // Three cases: a running QApplication is reused. Another kind of core application (no widgets)
  // gives null. No application at all leads to one made here.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  if (QCoreApplication::instance() != nullptr) return nullptr;
  // Static because QApplication keeps references to argc and argv for as long as it lives, so they
  // must outlive this call.
  static int argc = 1;
  static char name[] = "orlixjp";
  static char* argv[] = {name, nullptr};
  // A function-local static is built once, even across threads. The translations are installed
  // right after the application exists, and only that once.
  static QApplication* app = [] {
    auto* made = new QApplication(argc, argv);
    orlix::ui::InstallQtTranslations();
    return made;
  }();
  return app;
}

// The member pointer chooses which Pairs field of the session is filled. The field is replaced as
// a whole, and a null list makes it empty.
int SetList(void* handle, SDMKeyValueList* list, orlixjp::Pairs ModuleSession::*field) {
  if (handle == nullptr) return kSDMNullArgument;
  AsSession(handle)->*field = orlixjp::FromList(list);
  return kSDMSuccess;
}

int SetKeys(void* handle, SDMKeyValueList* list, std::set<QString> ModuleSession::*field) {
  if (handle == nullptr) return kSDMNullArgument;
  // Keys are added and the values ignored. Nothing is cleared first, so sending {A} and then {B}
  // leaves {A, B}.
  for (const auto& [key, value] : orlixjp::FromList(list)) (AsSession(handle)->*field).insert(key);
  return kSDMSuccess;
}

}  // namespace

ORLIXJP_EXPORT int JP1_1BeginSession(void** table, void** session) {
  if (table == nullptr || session == nullptr) return kSDMNullArgument;
  // The session lives until JP1_1EndSession deletes it. The callback table is kept as a pointer,
  // so it must stay valid for the whole session.
  auto* s = new ModuleSession;
  s->table = table;
  *session = s;
  return kSDMSuccess;
}

// Reports ready for any non-null session; nothing else is checked.
ORLIXJP_EXPORT int JP1_1IsServerReady(void* session) { return session != nullptr ? 1 : 0; }

ORLIXJP_EXPORT int JP1_1SetJobKeyValues(void* session, SDMKeyValueList* list) {
  return SetList(session, list, &ModuleSession::settings);
}

ORLIXJP_EXPORT int JPSetJobReadOnlyKeys(void* session, SDMKeyValueList* list) {
  return SetKeys(session, list, &ModuleSession::readOnly);
}

ORLIXJP_EXPORT int JP1_1SetJobVeiledKeys(void* session, SDMKeyValueList* list) {
  return SetKeys(session, list, &ModuleSession::veiled);
}

ORLIXJP_EXPORT int JP1_1SetWatermarks(void* session, SDMKeyValueList* list) {
  return SetList(session, list, &ModuleSession::watermarks);
}

// The three 32-bit integer arguments are not used. The outcome is always written to *result
// whenever both pointers are non-null.
ORLIXJP_EXPORT int JP1_1OpenUI(void* handle, const char* title, std::int32_t, std::int32_t, std::int32_t* result) {
  if (handle == nullptr || result == nullptr) return kSDMNullArgument;
  ModuleSession& session = *AsSession(handle);
  QByteArray script = qgetenv(orlixjp::kScriptVariable);
  // A non-empty script variable takes precedence over the screen. The result is then whatever the
  // script left in session.result.
  if (!script.isEmpty()) {
    orlixjp::RunScript(QString::fromLocal8Bit(script), session);
  } else if (!HaveScreen()) {
    std::fprintf(stderr, "orlixjp: no screen to show the job properties on (set %s for a scripted run)\n",
                 orlixjp::kScriptVariable);
    session.result = kJPResultCancelled;
  } else {
    // Without a widget application no dialog can be made, so the run counts as cancelled and still
    // reports success to the caller.
    if (EnsureApplication() == nullptr) {
      std::fprintf(stderr, "orlixjp: the calling program runs Qt without widgets; no window can be shown\n");
      session.result = kJPResultCancelled;
      *result = session.result;
      return kSDMSuccess;
    }
    orlixjp::JobPropertiesWindow window(session, QString::fromUtf8(title != nullptr ? title : ""));
    // exec runs a nested event loop on the caller's thread until the user closes the window.
    bool accepted = window.exec() == QDialog::Accepted;
    // The pages' edits reach the session only on acceptance.
    if (accepted) window.StoreInto(session);
    session.result = accepted ? kJPResultAccepted : kJPResultCancelled;
  }
  *result = session.result;
  return kSDMSuccess;
}

// The list and every string in it come from AllocateBlock, so the plug-in releases them through
// JP1_1Free. A failed allocation reports kSDMFailure.
ORLIXJP_EXPORT int JP1_1GetJobKeyValues(void* session, std::int32_t, std::int32_t*, SDMKeyValueList** list) {
  if (session == nullptr || list == nullptr) return kSDMNullArgument;
  *list = orlixjp::NewList(AsSession(session)->settings);
  return *list != nullptr ? kSDMSuccess : kSDMFailure;
}

ORLIXJP_EXPORT int JP1_1GetWatermarks(void* session, SDMKeyValueList** list) {
  if (session == nullptr || list == nullptr) return kSDMNullArgument;
  *list = orlixjp::NewList(AsSession(session)->watermarks);
  return *list != nullptr ? kSDMSuccess : kSDMFailure;
}

ORLIXJP_EXPORT int JP1_1Free(void** block) {
  if (block == nullptr || *block == nullptr) return kSDMNullArgument;
  // Clearing the caller's pointer means a second JP1_1Free on the same pointer returns
  // kSDMNullArgument instead of freeing twice.
  orlixjp::ReleaseBlock(*block);
  *block = nullptr;
  return kSDMSuccess;
}

ORLIXJP_EXPORT int SDMAllocMemory(void* handle, void** block, std::size_t bytes) {
  // The handle is only checked for null; the block comes from the same allocator that JP1_1Free
  // releases.
  if (handle == nullptr || block == nullptr) return kSDMNullArgument;
  *block = orlixjp::AllocateBlock(bytes);
  return *block != nullptr ? kSDMSuccess : kSDMFailure;
}

ORLIXJP_EXPORT int SDMTerminate(void*) { return kSDMSuccess; }
ORLIXJP_EXPORT int SDMDllEnd() { return kSDMSuccess; }

ORLIXJP_EXPORT int JP1_1EndSession(void* session) {
  // Deleting a null session does nothing.
  delete AsSession(session);
  return kSDMSuccess;
}

ORLIXJP_EXPORT int JP1_1DllEnd() { return kSDMSuccess; }
