// Machine identifier and primary MAC address on Linux.
#include "crypto/machine_id.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/time.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace orlix {

// Collects one record for each link-level entry that getifaddrs reports, in the order it reports
// them. If getifaddrs fails, the result is empty rather than an error. The unique_ptr frees the
// list on every return path after it is taken.
std::vector<InterfaceHardware> ListInterfaceHardware() {
  std::vector<InterfaceHardware> result;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return result;
  std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, freeifaddrs);
  // Link-level (AF_PACKET) entries carry the hardware address and type.
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // Entries with no address or with an IP family are skipped, so an interface appears once,
    // through its AF_PACKET entry.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    InterfaceHardware hw;
    hw.name = entry->ifa_name ? entry->ifa_name : "";
    hw.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    hw.hardware_type = link->sll_hatype;
    // sll_halen is clamped to the size of sll_addr, so a reported length longer than the array
    // cannot read past its end.
    size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
    hw.address.assign(link->sll_addr, link->sll_addr + length);
    result.push_back(std::move(hw));
  }
  return result;
}

// The first match in list order wins, so the choice follows the order in which
// ListInterfaceHardware received the interfaces.
std::optional<std::array<uint8_t, 6>> ChoosePrimaryMac(
    const std::vector<InterfaceHardware>& interfaces) {
  for (const InterfaceHardware& hw : interfaces) {
    if (hw.loopback || hw.hardware_type != ARPHRD_ETHER || hw.address.size() != 6) continue;
    // An address of six zero bytes passes the type and size checks, so it is rejected here.
    if (std::all_of(hw.address.begin(), hw.address.end(), [](uint8_t b) { return b == 0; })) {
      continue;
    }
    std::array<uint8_t, 6> mac;
    std::copy(hw.address.begin(), hw.address.end(), mac.begin());
    return mac;
  }
  return std::nullopt;
}

// Example: seconds 0x12345678 and microseconds 0x0A00 give 0x45678 << 4 = 0x456780, 0xA << 24 =
// 0x0A000000 and 0x2 << 28 = 0x20000000, so the word is 0x2A456780. Bits 20-23 and 28 and up of
// the seconds do not enter the word.
uint32_t IdentifierTimeWord(uint64_t seconds, uint32_t microseconds) {
  const uint32_t s = static_cast<uint32_t>(seconds);
  return (s & 0x000fffffu) << 4 | ((microseconds >> 8) & 0xfu) << 24 | ((s >> 24) & 0xfu) << 28;
}

// Example: with last {10, 999999}, a now of {10, 999999} yields {11, 0}, while a now of {12, 5} is
// returned unchanged and becomes the new last.
IdentifierClock::Time IdentifierClock::Next(Time now) {
  const bool after_last = !any_ || now.seconds > last_.seconds ||
                          (now.seconds == last_.seconds && now.microseconds > last_.microseconds);
  if (!after_last) {
    // Same microsecond as the last identifier (or the clock stepped back):
    // step on from the last time so no two identifiers share one.
    now = last_;
    if (++now.microseconds >= 1000000) {
      now.microseconds = 0;
      ++now.seconds;
    }
  }
  last_ = now;
  any_ = true;
  return now;
}

void MakeMachineIdentifier(const std::array<uint8_t, 6>& mac, IdentifierClock::Time time,
                           unsigned char* guid16) {
  std::memset(guid16, 0, 16);
  std::memcpy(guid16, mac.data(), mac.size());
  const uint32_t word = IdentifierTimeWord(time.seconds, time.microseconds);
  // The word is stored least significant byte first, so 0x2A456780 becomes bytes 80 67 45 2A at
  // offsets 6 to 9.
  for (int b = 0; b < 4; ++b) guid16[6 + b] = static_cast<unsigned char>(word >> (8 * b));
}

}  // namespace orlix

int goGetMACAddress(unsigned char** mac) {
  // Every caller receives a pointer to this same static buffer, so the next call overwrites what
  // an earlier caller was given.
  static unsigned char buffer[6];
  if (mac == nullptr) return orlix::kMacLookupNoInterface;
  // The buffer is zeroed before the lookup, so on failure *mac still points to six zero bytes.
  std::memset(buffer, 0, sizeof buffer);
  *mac = buffer;
  std::optional<std::array<uint8_t, 6>> found =
      orlix::ChoosePrimaryMac(orlix::ListInterfaceHardware());
  if (!found) return orlix::kMacLookupNoInterface;
  std::memcpy(buffer, found->data(), sizeof buffer);
  return 0;
}

int CreateGUID(unsigned char* guid16) {
  if (guid16 == nullptr) return 0;
  static std::mutex mutex;
  // The clock is shared by every call, and the mutex below lets only one thread at a time compare
  // with and update its last time.
  static orlix::IdentifierClock clock;

  std::array<uint8_t, 6> mac{};
  unsigned char* found = nullptr;
  // When no interface matches, mac stays all zero and an identifier is still produced.
  if (goGetMACAddress(&found) == 0) std::memcpy(mac.data(), found, mac.size());

  timeval now{};
  gettimeofday(&now, nullptr);
  orlix::IdentifierClock::Time time;
  {
    std::lock_guard<std::mutex> lock(mutex);
    time = clock.Next({static_cast<uint64_t>(now.tv_sec), static_cast<uint32_t>(now.tv_usec)});
  }
  orlix::MakeMachineIdentifier(mac, time, guid16);
  return 1;
}
