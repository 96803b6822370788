// orlixpde section: encode and decode server-data sections the way the
// queue's command processor stores them (bidi data file lines, "PPD:"
// update messages, PPD attributes).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "serverdata/ppd_file_ptr.h"
#include "serverdata/section_chunks.h"
#include "subcommand.h"

namespace {

// Printed for --help, and after every usage error on standard error.
constexpr const char* kUsage =
    "Usage: orlixpde section encode KEY [--ppd-message]\n"
    "       orlixpde section decode KEY [--ppd FILE]\n"
    "\n"
    "encode  reads a section's bytes from standard input and prints its chunks as\n"
    "        bidi data file lines, or with --ppd-message as \"PPD:\" update message\n"
    "        lines (at most 16 MiB of input).\n"
    "decode  reads bidi data file text from standard input, or with --ppd FILE the\n"
    "        attributes of a PPD file, and writes the section's bytes to standard\n"
    "        output.\n"
    "KEY is the chunk-name prefix exactly as it appears in the data, for example\n"
    "TonerInfo in a bidi data file or VXDriverPreference among PPD attributes.\n"
    "\n"
    "Exit status: 0 done; 1 no such section; 2 usage error, unreadable input or a\n"
    "damaged section (what could be read is still written).\n";

// Unlike the other subcommands, this prints the full usage text after the message, then returns 2.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "orlixpde section: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Reads standard input whole, or up to `limit` + 1 bytes.
std::string ReadStandardInput(std::size_t limit) {
  std::string data;
  char block[65536];
  std::size_t got;
  // The size test runs before each 64 KiB read. Reading stops on the first block that takes data
  // past limit, so the result exceeds limit only when the input does.
  while (data.size() <= limit && (got = std::fread(block, 1, sizeof block, stdin)) > 0) {
    data.append(block, got);
  }
  return data;
}

int Encode(const std::string& key, bool ppd_message) {
  // Key rules: 1 to 36 printable characters, without blanks, ':', '=', '"' or '/'.
  if (!orlix::IsValidSectionKey(key)) {
    return UsageError("KEY '" + key +
                      "' cannot name chunks: use 1 to 36 printable characters without blanks, "
                      "':', '=', '\"' or '/'");
  }
  std::string bytes = ReadStandardInput(orlix::kMaxSectionBytes);
  // ReadStandardInput goes beyond the limit only for oversized input, so this test alone detects
  // input over 16 MiB without reading all of it.
  if (bytes.size() > orlix::kMaxSectionBytes) {
    std::fprintf(stderr, "orlixpde section: standard input is larger than 16 MiB (%zu bytes); "
                         "sections that large are not written\n", orlix::kMaxSectionBytes);
    return 2;
  }
  // The same bytes become either bidi data file lines or "PPD:" update message lines built from
  // the section chunks.
  std::string text = ppd_message ? orlix::FormatPpdUpdateMessages(key, orlix::EncodeSectionChunks(bytes))
                                 : orlix::EncodeBidiDataLines(key, bytes);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

int Decode(const std::string& key, const char* ppd_path) {
  // Decoding checks the key less strictly than encoding: it only has to match the chunk-name
  // prefix found in the data, so any non-empty single-line key is accepted.
  if (key.empty() || key.find_first_of("\r\n") != std::string::npos) {
    return UsageError("KEY must be a non-empty name on one line");
  }
  orlix::SectionReadResult result;
  std::string source = "standard input";
  if (ppd_path != nullptr) {
    source = std::string("'") + ppd_path + "'";
    orlix::PpdFilePtr ppd = orlix::OpenPpdFile(ppd_path);
    if (ppd == nullptr) {
      std::fprintf(stderr, "orlixpde section: cannot read %s as a PPD file\n", source.c_str());
      return 2;
    }
    result = orlix::ReadSectionFromPpd(ppd.get(), key);
  } else {
    // With a limit of the largest size_t minus one, the whole input is read. Size is then judged
    // by ReadSectionFromText, whose kTruncated outcome reports a section over 16 MiB.
    result = orlix::ReadSectionFromText(ReadStandardInput(static_cast<std::size_t>(-2)), key);
  }

  using Outcome = orlix::SectionReadResult::Outcome;
  // A missing section writes nothing to standard output and is the only exit status 1.
  if (result.outcome == Outcome::kMissing) {
    std::fprintf(stderr, "orlixpde section: no section '%s' in %s\n", key.c_str(), source.c_str());
    return 1;
  }
  // The bytes are written before the outcome is judged, so incomplete, truncated or damaged
  // sections still produce what was read.
  std::fwrite(result.bytes.data(), 1, result.bytes.size(), stdout);
  switch (result.outcome) {
    case Outcome::kComplete: return 0;
    case Outcome::kIncomplete:
      std::fprintf(stderr, "orlixpde section: section '%s' in %s ends before its data is complete\n",
                   key.c_str(), source.c_str());
      return 2;
    case Outcome::kTruncated:
      std::fprintf(stderr, "orlixpde section: section '%s' in %s is larger than 16 MiB; output cut\n",
                   key.c_str(), source.c_str());
      return 2;
    case Outcome::kOutOfMemory:
      std::fprintf(stderr, "orlixpde section: out of memory reading section '%s'\n", key.c_str());
      return 2;
    // Every outcome not named above lands here, including corrupt sections.
    default:  // corrupt: the reader has written its error line
      std::fprintf(stderr, "orlixpde section: section '%s' in %s is damaged\n", key.c_str(),
                   source.c_str());
      return 2;
  }
}

int Run(int argc, char** argv) {
  std::vector<std::string> positional;
  bool ppd_message = false;
  const char* ppd_path = nullptr;
  // --ppd always consumes the next argument, even one starting with '-'. Any other argument
  // starting with '-' and longer than one character is refused.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--ppd-message") {
      ppd_message = true;
    } else if (arg == "--ppd") {
      if (i + 1 >= argc) return UsageError("--ppd needs a FILE");
      ppd_path = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + arg + "'");
    } else {
      positional.push_back(arg);
    }
  }
  // Exactly two positionals are needed: the action first, then the KEY.
  if (positional.size() != 2) return UsageError("expected encode or decode and a KEY");
  const std::string& mode = positional[0];
  const std::string& key = positional[1];
  if (mode == "encode") {
    // Each flag belongs to one action; using it with the other action is a usage error rather than
    // being ignored.
    if (ppd_path != nullptr) return UsageError("--ppd goes with decode");
    return Encode(key, ppd_message);
  }
  if (mode == "decode") {
    if (ppd_message) return UsageError("--ppd-message goes with encode");
    return Decode(key, ppd_path);
  }
  return UsageError("unknown action '" + mode + "'");
}

orlixpde::Registrar reg({"section", "encode or decode a server-data section", Run});

}  // namespace
