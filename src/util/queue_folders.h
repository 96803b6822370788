// The driver's fixed folders, shared by the queue's filters and the clients:
//   tickets  job-ticket files: written by the command processor, read and
//            removed by the splicing filter (both run as the print
//            system's filter user); nobody else needs them.
//   bidi     the per-queue data the command processor writes for the panel
//            ("<queue>.bididata", its marker "<queue>.open", "<queue>.locale",
//            the address list's lock "<queue>.lock"): writable by the filter
//            user, readable by every printing user.
//   cache    the connection-error file and the timeout override.
//
// Production layout (made by the package; see docs/orlixpde.1):
//   /var/spool/orlixpde/tickets/   owner lp, mode 0700
//   /var/spool/orlixpde/bidi/      owner lp, mode 0755
//   /var/cache/orlixpde/           owner lp, mode 0755
//
// A private print system (the test sandbox) moves all three below one
// folder with the environment variable ORLIXPDE_STATE_DIR: DIR/tickets/,
// DIR/bidi/, DIR/cache/. The filters see it through cupsd's
// "SetEnv ORLIXPDE_STATE_DIR DIR" in that cupsd.conf; clients through their
// own environment. Only an absolute path without ".." is taken; anything
// else is ignored (logged) and the production folders apply.
#pragma once

#include <string>
#include <string_view>

namespace orlix {

inline constexpr char kStateDirVariable[] = "ORLIXPDE_STATE_DIR";

struct QueueFolders {
  std::string tickets;  // each ends with "/"
  std::string bidi;
  std::string cache;
};

// The production folders.
QueueFolders DefaultQueueFolders();
// The folders below `state_dir` (DIR/tickets/, DIR/bidi/, DIR/cache/).
QueueFolders QueueFoldersBelow(std::string_view state_dir);
// The folders for this process: ORLIXPDE_STATE_DIR when set and usable,
// else the production folders.
QueueFolders DriverQueueFolders();

// True for a name that may stand for a file directly in one of our folders:
// 1 to 128 characters of [A-Za-z0-9._-], not starting with '.'.
bool IsPlainFileName(std::string_view name);

// The last component of `path` when the path names a plain file directly in
// `folder` (which ends with "/"): the folder part must equal `folder`
// exactly. Empty otherwise.
std::string PlainNameInFolder(std::string_view path, std::string_view folder);

}  // namespace orlix
