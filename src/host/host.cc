#include "host/host.h"

#include "host/memory_host.h"

namespace orlix {

namespace {

// The dialog runs on one thread; the installed host is plain process state.
Host* g_installed_host = nullptr;

MemoryHost& EmbeddedHost() {
  static MemoryHost host;
  return host;
}

}  // namespace

Host& CurrentHost() {
  return g_installed_host != nullptr ? *g_installed_host : EmbeddedHost();
}

Host* SetCurrentHost(Host* host) {
  Host* previous = g_installed_host;
  g_installed_host = host;
  return previous;
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string path = folder;
  if (path.back() != '/') path += '/';
  std::size_t skip = 0;
  while (skip < name.size() && name[skip] == '/') ++skip;
  path.append(name, skip, std::string::npos);
  return path;
}

}  // namespace orlix
