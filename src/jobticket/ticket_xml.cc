#include "jobticket/ticket_xml.h"

#include <nettle/base64.h>

#include <algorithm>
#include <cstdint>

#include "host/plist_value.h"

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
  return ToPlistXml(PlistValue(PlistArray{}));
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
