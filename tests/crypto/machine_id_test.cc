// The machine/time identifier and the choice of the primary MAC address.
#include <gtest/gtest.h>
#include <net/if_arp.h>

#include <cstring>

#include "crypto/machine_id.h"

namespace {

// Worked example for the last line. s = 0x12345678 gives bits 0-19 = 0x45678, placed at bit 4 as
// 0x00456780. u = 0x0a00 gives bits 8-11 = 0xa, placed as 0x0a000000. s bits 24-27 = 0x2 become
// 0x20000000. The sum is 0x2a456780.
TEST(MachineIdentifier, TimeWordBitLayout) {
  // bits 4-23: s bits 0-19; bits 24-27: u bits 8-11; bits 28-31: s bits 24-27.
  EXPECT_EQ(orlix::IdentifierTimeWord(0x000fffff, 0), 0x00fffff0u);
  EXPECT_EQ(orlix::IdentifierTimeWord(0, 0x0f00), 0x0f000000u);
  EXPECT_EQ(orlix::IdentifierTimeWord(0x0f000000, 0), 0xf0000000u);
  // In 0xf0f00000, s bits 20-23 and 28-31 are set, and u = 0xf0ff has bits 8-11 clear, so every
  // set bit lands in a dropped range.
  EXPECT_EQ(orlix::IdentifierTimeWord(0xf0f00000, 0xf0ff), 0u);  // unused bits dropped
  EXPECT_EQ(orlix::IdentifierTimeWord(0x12345678, 0x0a00), 0x2a456780u);
}

// Layout: the six MAC bytes come first, then the time word low byte first at bytes 6 to 9.
// 0x2a456780 becomes 80 67 45 2a, and bytes 10 to 15 are zero. Filling the buffer with 0xff
// beforehand proves that every byte is written.
TEST(MachineIdentifier, Layout) {
  const std::array<uint8_t, 6> mac = {0x00, 0x1b, 0x21, 0xaa, 0xbb, 0xcc};
  unsigned char guid[16];
  std::memset(guid, 0xff, sizeof guid);
  orlix::MakeMachineIdentifier(mac, {0x12345678, 0x0a00}, guid);
  const unsigned char expected[16] = {0x00, 0x1b, 0x21, 0xaa, 0xbb, 0xcc, 0x80, 0x67,
                                      0x45, 0x2a, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(guid, expected, 16));
}

// Each result must come after the previous one. The same instant moves on by one microsecond,
// 999999 carries into the next second, and an earlier time continues from the last value. A later
// time is used as given.
TEST(MachineIdentifier, ClockNeverRepeatsATime) {
  orlix::IdentifierClock clock;
  auto a = clock.Next({100, 5});
  auto b = clock.Next({100, 5});  // same microsecond
  auto c = clock.Next({100, 5});
  EXPECT_EQ(a.microseconds, 5u);
  EXPECT_EQ(b.microseconds, 6u);
  EXPECT_EQ(c.microseconds, 7u);
  auto d = clock.Next({200, 999999});
  auto e = clock.Next({200, 999999});  // carries into the seconds
  EXPECT_EQ(d.seconds, 200u);
  EXPECT_EQ(e.seconds, 201u);
  EXPECT_EQ(e.microseconds, 0u);
  auto f = clock.Next({150, 0});  // clock stepped back
  EXPECT_EQ(f.seconds, 201u);
  EXPECT_EQ(f.microseconds, 1u);
  auto g = clock.Next({300, 0});
  EXPECT_EQ(g.seconds, 300u);
}

// The first entry that passes the filters wins, so eth0 beats eth1. An entry is passed over if it
// is non-Ethernet, has an all-zero address or, like lo2, has its second field set despite an
// Ethernet type.
TEST(MachineIdentifier, PrimaryMacIsTheFirstRealEthernetAddress) {
  using Hw = orlix::InterfaceHardware;
  const std::vector<Hw> interfaces = {
      {"lo", true, ARPHRD_LOOPBACK, {0, 0, 0, 0, 0, 0}},
      {"lo2", true, ARPHRD_ETHER, {2, 0, 0, 0, 0, 1}},
      {"tun0", false, ARPHRD_NONE, {}},
      {"dummy", false, ARPHRD_ETHER, {0, 0, 0, 0, 0, 0}},
      {"ib0", false, ARPHRD_INFINIBAND, std::vector<uint8_t>(20, 7)},
      {"eth0", false, ARPHRD_ETHER, {0x52, 0x54, 0, 0x12, 0x34, 0x56}},
      {"eth1", false, ARPHRD_ETHER, {0x52, 0x54, 0, 0x65, 0x43, 0x21}},
  };
  auto mac = orlix::ChoosePrimaryMac(interfaces);
  ASSERT_TRUE(mac);
  EXPECT_EQ((*mac)[3], 0x12);
  // The first five entries alone contain no usable address, so the result is empty.
  EXPECT_FALSE(orlix::ChoosePrimaryMac({interfaces.begin(), interfaces.begin() + 5}));
}

TEST(MachineIdentifier, PlatformCallsAgreeWithEachOther) {
  unsigned char* mac = nullptr;
  // The buffer is filled even on failure, and status is either 0 or kMacLookupNoInterface.
  const int status = goGetMACAddress(&mac);
  ASSERT_NE(mac, nullptr);
  ASSERT_TRUE(status == 0 || status == orlix::kMacLookupNoInterface);
  const bool all_zero = std::all_of(mac, mac + 6, [](unsigned char b) { return b == 0; });
  // An all-zero address goes with a non-zero status, and a non-zero status goes with an all-zero
  // address.
  EXPECT_EQ(all_zero, status != 0);

  unsigned char guid[16];
  ASSERT_EQ(CreateGUID(guid), 1);
  EXPECT_EQ(0, std::memcmp(guid, mac, 6));
  // The low four bits of byte 6 are time-word bits 0-3, which the time-word layout leaves empty.
  EXPECT_EQ(guid[6] & 0x0f, 0);
  for (int i = 10; i < 16; ++i) EXPECT_EQ(guid[i], 0);
  EXPECT_EQ(CreateGUID(nullptr), 0);
  // A null output fails, with the same code as a missing interface.
  EXPECT_EQ(goGetMACAddress(nullptr), orlix::kMacLookupNoInterface);
}

}  // namespace
