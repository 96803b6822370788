// Who may change a queue's data for every user of the queue, and the
// checks the command processor makes before a command job changes it.
//
// Every user may store what the panel needs (the address list, the server
// language, the local presets) and fetch server data from the queue's own
// print server. Only an administrator (root, or a member of the group
// "lpadmin", the group CUPS lets manage queues) may delete the queue's
// server data or fetch it from any other address.
#pragma once

#include <string>
#include <string_view>

namespace orlix {

inline constexpr char kQueueAdministratorGroup[] = "lpadmin";

// Whether the account `user` is root or in the administrator group (as a
// listed member or by its primary group).
bool IsQueueAdministrator(std::string_view user);

// Whether `address` ("host" or "host:port") names the queue's own print
// server: the host of the queue's device URI, or the address the queue's
// address list (the "DriverPreference" section of `ppd`) remembers for
// `queue`. Host names compare without case; a missing port is 631.
bool IsQueueServerAddress(std::string_view address, const std::string& device_uri, const std::string& ppd,
                          const std::string& queue);

}  // namespace orlix
