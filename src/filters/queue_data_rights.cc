/*
 * Decides who may change a queue's shared data, and whether a server address belongs to the queue.
 * IsQueueAdministrator reads only the group database and the user's account. IsQueueServerAddress
 * normalises both addresses through Parsed, matches the host of the device URI first, and
 * otherwise falls back to the address remembered in the queue's PPD, which RememberedAddress
 * reads. Nothing is cached: each call reopens the PPD and queries the account databases again.
 */
#include "filters/queue_data_rights.h"

#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "host/plist_value.h"
#include "serverdata/ppd_file_ptr.h"
#include "serverdata/section_chunks.h"
#include "serverdata/server_data_fetch.h"

namespace orlix {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Host names are lowered here so that every comparison below ignores case; ports stay as
// ParseServerAddress gives them.
std::optional<ParsedAddress> Parsed(std::string_view address) {
  ParsedAddress parsed;
  if (!ParseServerAddress(address, &parsed)) return std::nullopt;
  parsed.host = Lower(parsed.host);
  return parsed;
}

// The address the queue's address list remembers for `queue`.
std::string RememberedAddress(const std::string& ppdPath, const std::string& queue) {
  PpdFilePtr ppd = OpenPpdFile(ppdPath.c_str());
  if (!ppd) return {};
  const SectionReadResult section = ReadSectionFromPpd(ppd.get(), "VXDriverPreference");
  if (section.outcome != SectionReadResult::Outcome::kComplete) return {};
  const std::optional<PlistValue> list = FromPlistXml(section.bytes.view());
  const PlistArray* items = list ? list->AsArray() : nullptr;
  if (items == nullptr) return {};
  // The list is scanned as adjacent pairs at every index, not every second one: the first string
  // equal to the queue name (ignoring case) that is followed by a string gives that string; an
  // unreadable or incomplete section gives empty.
  for (std::size_t i = 0; i + 1 < items->size(); ++i) {
    const std::string* name = (*items)[i].AsString();
    const std::string* address = (*items)[i + 1].AsString();
    if (name != nullptr && address != nullptr && Lower(*name) == Lower(queue)) return *address;
  }
  return {};
}

std::string DeviceHost(const std::string& uri) {
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  // A URI that httpSeparateURI cannot split gives an empty host, which skips the device check
  // below.
  if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                      &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
    return {};
  return host;
}

}  // namespace

bool IsQueueAdministrator(std::string_view user) {
  if (user.empty()) return false;
  const std::string name(user);
  if (name == "root") return true;
  const group* admins = ::getgrnam(kQueueAdministratorGroup);
  if (admins == nullptr) return false;
  for (char** member = admins->gr_mem; member != nullptr && *member != nullptr; ++member)
    if (name == *member) return true;
  const passwd* account = ::getpwnam(name.c_str());
  return account != nullptr && account->pw_gid == admins->gr_gid;
}

bool IsQueueServerAddress(std::string_view address, const std::string& device_uri, const std::string& ppd,
                          const std::string& queue) {
  const std::optional<ParsedAddress> wanted = Parsed(address);
  if (!wanted) return false;
  // The device URI names the server's host; its port is the print path's,
  // not necessarily the server-data port, so only the host is compared.
  const std::string device = Lower(DeviceHost(device_uri));
  // Also accepts the wanted host written as the device host in brackets, as for an IPv6 literal.
  if (!device.empty() && (device == wanted->host || "[" + device + "]" == wanted->host)) return true;
  const std::optional<ParsedAddress> remembered = Parsed(RememberedAddress(ppd, queue));
  return remembered && remembered->host == wanted->host && remembered->port == wanted->port;
}

}  // namespace orlix
