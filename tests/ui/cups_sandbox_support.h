// What the widget tests that print through the CUPS sandbox share: its
// environment and the documents its print server stand-in received.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orlix::uitest {

// Reads the "export NAME=VALUE" lines the sandbox wrote; false when the
// sandbox is not running.
inline bool LoadSandboxEnvironment() {
  std::ifstream in(std::string(ORLIX_BUILD_DIR) + "/cups-sandbox/env");
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.rfind("export ", 0) != 0) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    setenv(line.substr(7, eq - 7).c_str(), line.substr(eq + 1).c_str(), 1);
    ++count;
  }
  return count >= 3 && std::getenv("CUPS_SERVER") && std::filesystem::exists(std::getenv("CUPS_SERVER"));
}

// A fresh folder of the test's own under the sandbox for what the app
// remembers (XDG_CONFIG_HOME points at it); the caller removes it.
inline std::string FreshConfigHome(const std::string& name) {
  const std::string folder = std::string(ORLIX_BUILD_DIR) + "/cups-sandbox/" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  return folder;
}

// The folder where the stand-in keeps what it received.
inline std::string ServerFolder() { return std::string(ORLIX_BUILD_DIR) + "/cups-sandbox/server"; }

// The stand-in's address, "127.0.0.1:PORT"; empty when it does not run.
inline std::string ServerAddress() {
  std::ifstream in(std::string(ORLIX_BUILD_DIR) + "/cups-sandbox/server.port");
  std::string port;
  std::getline(in, port);
  return port.empty() ? std::string() : "127.0.0.1:" + port;
}

// The PostScript documents the stand-in received, sorted.
inline std::vector<std::string> ServerDocuments() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(ServerFolder(), ec))
    if (e.path().extension() == ".ps") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace orlix::uitest
