/*
 * Names, parses and consumes the per-user job ticket files. TicketFileName ties a file to its user
 * by hashing the user name, and ParseTicketReference turns the job's option into an id and a
 * document count. LoadJobTicket combines them: it picks the base file or this job's claimed copy
 * and reads it only through ReadOwnedFile. It then removes or renames the file before parsing, so
 * a ticket that has been read never stays under the name it was read from.
 */
#include "filters/ticket_lookup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "crypto/sha1.h"
#include "util/safe_files.h"

namespace orlix {

namespace {

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool IsJobId(std::string_view text) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

// Example: "0a1b2c3d-0000-4000-8000-00000000abcd" passes; dashes must sit at positions 8, 13, 18
// and 23, and every other character must be a hex digit.
bool IsTicketId(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (dash ? c != '-' : !hex) return false;
  }
  return true;
}

std::string TicketFileName(std::string_view user, std::string_view id) {
  if (user.empty() || !IsTicketId(id)) return {};
  SHA1 sha;
  sha.Input(user.data(), static_cast<unsigned>(user.size()));
  unsigned digest[5];
  if (!sha.Result(digest)) return {};
  char hex[41];
  // Each of the five 32-bit words becomes 8 hex digits; each snprintf's terminating NUL is
  // overwritten by the next word, and the last one lands at hex[40], leaving exactly 40
  // characters.
  for (int i = 0; i < 5; ++i) std::snprintf(hex + 8 * i, 9, "%08x", digest[i]);
  return std::string(hex, 40) + "." + UpperCase(id);
}

std::optional<TicketReference> ParseTicketReference(std::string_view text) {
  TicketReference reference;
  const std::size_t slash = text.find('/');
  if (!IsTicketId(text.substr(0, slash))) return std::nullopt;
  reference.id = UpperCase(text.substr(0, slash));
  if (slash == std::string_view::npos) return reference;
  const std::string_view count = text.substr(slash + 1);
  // At most three digits and no leading zero keep the count within 1..999, so "/0", "/01" and
  // "/1000" are all refused.
  if (count.empty() || count.size() > 3 || count[0] == '0') return std::nullopt;
  int n = 0;
  for (char c : count) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMaxTicketDocuments) return std::nullopt;
  reference.documents = n;
  return reference;
}

JobTicketLookup LoadJobTicket(std::string_view reference_text, std::string_view user, std::string_view job_id,
                              const QueueFolders& folders) {
  JobTicketLookup result;
  if (reference_text.empty()) return result;  // no ticket named: print unchanged
  const std::optional<TicketReference> reference = ParseTicketReference(reference_text);
  if (!reference) {
    result.error = "the job's ticket reference is not a ticket id";
    return result;
  }
  const std::string name = TicketFileName(user, reference->id);
  if (name.empty() || !IsPlainFileName(name)) {
    result.error = "no usable user name for the job's ticket";
    return result;
  }
  // Which file: the unused ticket, or (for a later document of a job that
  // shares it) the copy this job claimed after its k-th document.
  std::string path = folders.tickets + name;
  int used = 0;
  // Example for three documents: the first reads the base file and renames it ".<job>.1", the
  // second finds ".1" and renames it ".2", the third finds ".2" and removes it.
  if (reference->documents > 1 && !Exists(path)) {
    if (!IsJobId(job_id)) {
      result.error = "no job id for a shared ticket";
      return result;
    }
    for (int k = 1; k < reference->documents; ++k) {
      const std::string claimed = folders.tickets + name + "." + std::string(job_id) + "." + std::to_string(k);
      if (Exists(claimed)) {
        path = claimed;
        used = k;
        break;
      }
    }
  }
  std::string xml;
  const OwnedFileStatus status = ReadOwnedFile(path, kMaxTicketBytes, &xml);
  if (status == OwnedFileStatus::kMissing) {
    result.error = "no ticket " + reference->id + " for this job's user (never written, already used, or another user's)";
    return result;
  }
  if (status != OwnedFileStatus::kOk) {
    result.error = "ticket " + reference->id + " not used: " + OwnedFileStatusText(status);
    return result;
  }
  // Used once: a ticket never applies to a second job.
  if (used + 1 >= reference->documents || !IsJobId(job_id)) {
    ::unlink(path.c_str());
  } else {
    const std::string next = folders.tickets + name + "." + std::string(job_id) + "." + std::to_string(used + 1);
    // On a failed rename the ticket is removed rather than left for another job, and the error
    // keeps this document from printing.
    if (std::rename(path.c_str(), next.c_str()) != 0) {
      ::unlink(path.c_str());
      result.error = "ticket " + reference->id + " cannot be kept for the job's next document: " + std::strerror(errno);
      return result;
    }
  }
  // Parsing comes after the removal or rename, so a damaged ticket is consumed too.
  result.fragments = ParseTicketXml(xml);
  if (!result.fragments) result.error = "ticket " + reference->id + " is damaged";
  return result;
}

}  // namespace orlix
