// A workflow client library for the tests: records every call in order and
// answers with a fixed job id. A user named "nobody" gets no session.
#include <cstdio>
#include <cstring>
#include <string>

namespace {
std::string g_calls;
int g_session_token = 0;
}  // namespace

extern "C" {

int RLOpenSession(const char* address, const char* user, const char* password, const char* language,
                  void** session, int flags) {
  g_calls += std::string("open ") + address + " " + user + " " + password + " " + language + " " +
             std::to_string(flags) + "\n";
  *session = std::strcmp(user, "nobody") == 0 ? nullptr : &g_session_token;
  return *session != nullptr ? 0 : 1;
}

int RLCreateNewJobEx(void* session, const char* folder, const char* job_name, const char* xml_path, char* job_id,
                     int job_id_size) {
  g_calls += std::string("create ") + (session == &g_session_token ? "session " : "other ") + folder + " " +
             job_name + " " + xml_path + "\n";
  std::snprintf(job_id, static_cast<std::size_t>(job_id_size), "%s", "job-42");
  return 0;
}

int RLCloseSession(void* session) {
  g_calls += session == &g_session_token ? "close\n" : "close other\n";
  return 0;
}

// For the tests.
const char* WorkflowStubCalls() { return g_calls.c_str(); }
void WorkflowStubReset() { g_calls.clear(); }
}
