// The workflow-server step of the feature code: opens a session with the
// workflow server through its client library and, in mode 2, creates the
// job there. The library is optional; without it nothing happens.
#include <cstring>
#include <dlfcn.h>
#include <memory>

#include "jobticket/model_lookup.h"
#include "host/host.h"
#include "panel/pde_data.h"
#include "ppdx/ppd_objects/ppdx_control.h"
#include "util/log.h"

namespace {

// Entry points of the workflow client library.
using RLOpenSessionFn = int (*)(const char* address, const char* user, const char* password,
                                const char* language, void** session, int flags);
using RLCreateNewJobExFn = int (*)(void* session, const char* folder, const char* jobName,
                                   const char* xmlPath, char* jobId, int jobIdSize);
using RLCloseSessionFn = int (*)(void* session);

// Each value read from the model is cut to these byte lengths before it reaches the library.
// kJobIdSize is the buffer the library writes the new job's id into.
constexpr std::size_t kCredentialFieldMax = 127;
constexpr std::size_t kWorkflowFieldMax = 255;
constexpr std::size_t kJobNameMax = 255;
constexpr int kJobIdSize = 256;

// Lets the library handle be closed on every return path once dlopen has succeeded.
struct LibraryCloser {
  void operator()(void* handle) const {
    if (handle != nullptr) dlclose(handle);
  }
};

// Reads the control's current value as UTF-8, which is empty when the control or its value is
// missing, and cuts it to max bytes. For example, a 200-byte user name with max 127 keeps its
// first 127 bytes.
std::string Value(KAVPPD* model, const char* keyword, std::size_t max) {
  std::string text = orlix::CurrentValueUTF8(orlix::FindModelControl(model, keyword)).value_or("");
  if (text.size() > max) text.resize(max);
  return text;
}

}  // namespace

// Opens a session with settings taken from the model, creates the job only in mode 2, then closes
// the session. The library is loaded for this call only and unloaded when it returns.
void PDEData::UploadRelayXMLFiles(int mode) {
  const std::string& path = orlix::RelayClientLibraryPath();
  if (path.empty()) return;
  // RTLD_NOW resolves every symbol at load time, so a library with unresolved dependencies fails
  // here rather than at a later call. RTLD_LOCAL keeps its symbols out of the global namespace.
  std::unique_ptr<void, LibraryCloser> library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!library) return;
  auto open_session = reinterpret_cast<RLOpenSessionFn>(dlsym(library.get(), "RLOpenSession"));
  auto create_job = reinterpret_cast<RLCreateNewJobExFn>(dlsym(library.get(), "RLCreateNewJobEx"));
  auto close_session = reinterpret_cast<RLCloseSessionFn>(dlsym(library.get(), "RLCloseSession"));
  if (open_session == nullptr || create_job == nullptr || close_session == nullptr) {
    orlix::LogLine(orlix::LogLevel::kWarning, "workflow: client library " + path + " lacks an entry point");
    return;
  }
  // Without a user-name control in the model, no session is opened.
  if (orlix::FindModelControl(model_, "*VXUserName") == nullptr) return;

  const std::string user = Value(model_, "*VXUserName", kCredentialFieldMax);
  std::string password = Value(model_, "*VXUserPassword", kCredentialFieldMax);
  const std::string address = Value(model_, "*VXIP", kCredentialFieldMax);
  const std::string workflow = Value(model_, "*VXWorkflowName", kWorkflowFieldMax);
  const std::string folder = Value(model_, "*VXWorkflowFolder", kWorkflowFieldMax);

  void* session = nullptr;
  open_session(address.c_str(), user.c_str(), password.c_str(), "english", &session, 0);
  // The password copy is overwritten right after the session call, so it does not stay in memory
  // until the string is freed.
  explicit_bzero(password.data(), password.size());
  // Without a session handle the method returns here. Every path after this point reaches
  // close_session.
  if (session == nullptr) return;

  std::string job_name;
  orlix::PlistValue name;
  if (PMPrintSettingsGetValue(print_settings_, "com.apple.print.JobInfo.PMJobName", &name) == orlix::kHostOk &&
      name.AsString() != nullptr) {
    job_name = name.AsString()->substr(0, kJobNameMax);
  }

  // In any other mode the session is only opened and closed.
  if (mode == 2) {
    // The workflow name becomes a file name in the temporary folder.
    if (workflow.find('/') != std::string::npos || workflow == "..") {
      orlix::LogLine(orlix::LogLevel::kWarning, "workflow: workflow name refused (it names another folder)");
    } else {
      const std::string xml_path = orlix::JoinFolder(orlix::CurrentHost().TemporaryFolder(), workflow + ".xml");
      char job_id[kJobIdSize] = {};
      create_job(session, folder.c_str(), job_name.c_str(), xml_path.c_str(), job_id, kJobIdSize);
      // Terminates the id even if the library filled all kJobIdSize bytes.
      job_id[kJobIdSize - 1] = '\0';
      for (const char* keyword : {"*VXRelayJobId", "*VXRLNewJobID"}) {
        if (PPDXControl* control = orlix::FindModelControl(model_, keyword)) {
          control->SetCurrentControlWithCFString(job_id);
        }
      }
    }
  }
  close_session(session);
}
