// The machine/time identifier packed into credential tokens, and the MAC
// address of the primary Ethernet interface it starts with.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Points *mac at a process-wide 6-byte buffer holding the hardware address of
// the primary Ethernet interface: the first interface that is not loopback
// and has a non-zero Ethernet address. The buffer is zeroed first. Returns 0,
// or 5 when no interface matched (or mac is null; then nothing is set).
int goGetMACAddress(unsigned char** mac);

// Writes the 16-byte identifier: bytes 0-5 the MAC address (zeros when none),
// bytes 6-9 a little-endian time word, bytes 10-15 zero. Returns 1, or 0 for
// a null pointer.
int CreateGUID(unsigned char* guid16);

namespace orlix {

inline constexpr int kMacLookupNoInterface = 5;

struct InterfaceHardware {
  std::string name;
  bool loopback = false;
  unsigned short hardware_type = 0;  // ARPHRD_* of the link
  std::vector<uint8_t> address;
};

// The interfaces of this machine with a link-level address, in system order.
std::vector<InterfaceHardware> ListInterfaceHardware();

// The primary Ethernet address among `interfaces`: the first one that is not
// loopback, is of Ethernet type and has a 6-byte, non-zero address.
std::optional<std::array<uint8_t, 6>> ChoosePrimaryMac(
    const std::vector<InterfaceHardware>& interfaces);

// The time word of the identifier from seconds s and microseconds u:
// bits 4-23 from bits 0-19 of s, bits 24-27 from bits 8-11 of u, bits 28-31
// from bits 24-27 of s, bits 0-3 zero.
uint32_t IdentifierTimeWord(uint64_t seconds, uint32_t microseconds);

// Hands out strictly increasing times: a time not after the last one handed
// out becomes the last one plus a microsecond (carrying into seconds).
class IdentifierClock {
 public:
  struct Time {
    uint64_t seconds = 0;
    uint32_t microseconds = 0;
  };
  Time Next(Time now);

 private:
  Time last_{};
  bool any_ = false;
};

// Fills the 16-byte identifier from a MAC address and a time.
void MakeMachineIdentifier(const std::array<uint8_t, 6>& mac, IdentifierClock::Time time,
                           unsigned char* guid16);

}  // namespace orlix
