// Helpers for the section tests: fixed pseudo-random data, a temporary
// folder, and the scheduler's way of turning "PPD:" messages into PPD lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/ppd_messages.h"

namespace orlix_test {

// Incompressible bytes, the same on every run.
inline std::string NoiseBytes(std::size_t count, unsigned seed = 7) {
  std::mt19937 engine(seed);
  std::string out(count, '\0');
  for (char& c : out) c = static_cast<char>(engine() & 0xFF);
  return out;
}

// Text that compresses well but not to nothing.
inline std::string ProseBytes(std::size_t count) {
  std::string out;
  for (int i = 0; out.size() < count; ++i) {
    out += "Tray " + std::to_string(i % 97) + "@Letter@Plain@" + std::to_string(i * 31 % 1000) + "\n";
  }
  out.resize(count);
  return out;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orlix-sd-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Write(const std::string& name, const std::string& content) const {
    std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

using orlix::testsupport::PpdLinesFromMessages;

inline std::string MinimalPpd(const std::string& extra_lines) {
  return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*ModelName: \"Orlix Test\"\n" + extra_lines;
}

}  // namespace orlix_test
