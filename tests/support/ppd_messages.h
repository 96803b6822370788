// What the scheduler does with a filter's "PPD:" messages, for the tests and
// the fuzz harnesses that store sections without a print system.
#pragma once

#include <sstream>
#include <string>

namespace orlix::testsupport {

// Each item KEY=VALUE of every "PPD:" line becomes the PPD line
// "*KEY: VALUE"; the quoted empty value becomes an empty one. Other lines
// are left out.
inline std::string PpdLinesFromMessages(const std::string& messages) {
  std::string lines;
  std::istringstream in(messages);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PPD:", 0) != 0) continue;
    std::istringstream items(line.substr(4));
    std::string item;
    while (items >> item) {
      const std::size_t eq = item.find('=');
      std::string value = item.substr(eq + 1);
      if (value == "\"\"") value.clear();
      lines += '*';
      lines += item.substr(0, eq) + ": " + value + "\n";
    }
  }
  return lines;
}

}  // namespace orlix::testsupport
