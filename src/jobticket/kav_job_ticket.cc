#include "jobticket/kav_job_ticket.h"

#include <nettle/base64.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <uuid/uuid.h>

#include "util/safe_files.h"
#include "host/host.h"
#include "util/log.h"

namespace {

// Ticket files are read by the queue's filter, which runs as another user;
// nobody but the owner may change one.
constexpr mode_t kTicketFileMode = 0644;

// From this minor release on the queue's filter writes the ticket file.
constexpr int kFilterWritesTicketRelease = 7;

constexpr char kTicketFileHead[] = "Orlix.temp";

}  // namespace

KAVJobTicket::KAVJobTicket(PrintSettingsTicket* settings_ticket, PMPrintSettings settings,
                           std::string_view key)
    : JobTicket(nullptr, settings), settings_ticket_(settings_ticket), key_(key) {}

void KAVJobTicket::Create() {
  fragments_.clear();
}

void KAVJobTicket::Add(PostScriptInjectionSite site, const char* bytes, unsigned long length) {
  Add(site, bytes != nullptr ? std::string_view(bytes, length) : std::string_view());
}

void KAVJobTicket::Add(PostScriptInjectionSite site, std::string_view bytes) {
  fragments_.push_back(orlix::TicketFragment{site, std::string(bytes)});
}

void KAVJobTicket::AddControlCode(PostScriptInjectionSite site, std::string_view keyword,
                                  std::string_view code) {
  if (code.size() > orlix::kMaxControlFeatureCode) {
    orlix::LogLine(orlix::LogLevel::kWarning,
                   "job ticket: feature code of " + std::string(keyword) + " is " +
                       std::to_string(code.size()) + " bytes long; left out");
    return;
  }
  Add(keyword == "*PageSize" ? kSitePageSize : site, code);
}

std::optional<std::string> KAVJobTicket::Save() {
  orlix::Host& host = orlix::CurrentHost();
  const bool filter_writes_file = host.SystemMinorRelease() >= kFilterWritesTicketRelease;
  saved_xml_.clear();

  std::string xml = orlix::TicketXml(fragments_);
  if (filter_writes_file) {
    file_name_ = CreateRandomFileName(orlix::JoinFolder(host.CacheFolder(), kTicketFileHead).c_str(), nullptr);
    saved_xml_ = xml;
  } else {
    std::string path =
        CreateRandomFileName(orlix::JoinFolder(host.TemporaryFolder(), kTicketFileHead).c_str(), nullptr);
    if (!orlix::WriteNewFileExclusively(path, xml, kTicketFileMode)) {
      // A path naming no file would only invite someone else to create it.
      file_name_.clear();
      return xml;
    }
    file_name_ = std::move(path);
  }
  InjectTempFileToPSStream(key_, file_name_);
  return xml;
}

std::string KAVJobTicket::CreateRandomFileName(const char* head, char* out) {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);

  std::string name = head != nullptr ? head : "";
  name += text;
  if (out != nullptr) {
    const std::size_t n = std::min<std::size_t>(name.size(), 255);
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
  }
  return name;
}

void KAVJobTicket::InjectTempFileToPSStream(std::string_view key, std::string_view path) {
  if (settings_ == nullptr) return;
  settings_->SetValue(key, orlix::PlistValue(path));
}

namespace orlix {

namespace {

// The ticket as libplist's plist_to_xml writes an array of integers and data
// (a test holds the two texts equal), written directly: building the value
// tree and libplist's node tree only to print them was half the print path.
// Data is Base64 in lines of 68 characters (51 bytes) at the depth of one
// tab.
std::string WriteTicketXml(const std::vector<TicketFragment>& fragments) {
  constexpr std::size_t kBytesPerLine = 51;
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<array>\n";
  for (const TicketFragment& fragment : fragments) {
    xml += "\t<integer>";
    xml += std::to_string(static_cast<std::int64_t>(fragment.site));
    xml += "</integer>\n\t<data>\n";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(fragment.data.data());
    for (std::size_t at = 0; at < fragment.data.size(); at += kBytesPerLine) {
      std::size_t count = std::min(kBytesPerLine, fragment.data.size() - at);
      xml += '\t';
      std::size_t start = xml.size();
      xml.resize(start + BASE64_ENCODE_RAW_LENGTH(count));
      base64_encode_raw(xml.data() + start, count, bytes + at);
      xml += '\n';
    }
    xml += "\t</data>\n";
  }
  xml += "</array>\n</plist>\n";
  return xml;
}

}  // namespace

std::string TicketXml(const std::vector<TicketFragment>& fragments) {
  if (!fragments.empty()) return WriteTicketXml(fragments);
  // An empty array is written in its own form; libplist knows it.
  PlistArray items;
  items.reserve(fragments.size() * 2);
  for (const TicketFragment& fragment : fragments) {
    items.emplace_back(static_cast<std::int64_t>(fragment.site));
    items.emplace_back(PlistData(fragment.data.begin(), fragment.data.end()));
  }
  return ToPlistXml(PlistValue(std::move(items)));
}

std::optional<std::vector<TicketFragment>> ParseTicketXml(std::string_view xml) {
  std::optional<PlistValue> parsed = FromPlistXml(xml);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  const PlistArray& items = *parsed->AsArray();
  if (items.size() % 2 != 0) return std::nullopt;
  std::vector<TicketFragment> fragments;
  for (std::size_t i = 0; i < items.size(); i += 2) {
    const std::int64_t* site = items[i].AsInteger();
    const PlistData* data = items[i + 1].AsData();
    if (site == nullptr || data == nullptr) return std::nullopt;
    fragments.push_back(TicketFragment{static_cast<PostScriptInjectionSite>(*site),
                                       std::string(data->begin(), data->end())});
  }
  return fragments;
}

}  // namespace orlix
