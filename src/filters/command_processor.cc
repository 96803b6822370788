#include "filters/command_processor.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "filters/command_answer.h"
#include "filters/queue_data_rights.h"
#include "filters/ticket_command.h"
#include "host/plist_value.h"
#include "serverdata/ppd_file_ptr.h"
#include "serverdata/published_server_data.h"
#include "serverdata/section_chunks.h"
#include "serverdata/server_data_fetch.h"
#include "util/file_lock.h"
#include "util/safe_files.h"

namespace orlix {

namespace {

constexpr char kDelimiter[] = "::DELIMIT::";
constexpr char kMailboxHead[] = "/Library/Caches/KAV/";

bool HasControlCharacters(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// One past the last chunk of `key` in the PPD that still holds data.
std::uint32_t UsedChunkEnd(const std::string& ppdPath, std::string_view key) {
  PpdFilePtr ppd = OpenPpdFile(ppdPath.c_str());
  if (!ppd) return 0;
  std::uint32_t end = 0;
  for (std::uint32_t i = 0; i < 0x10000; ++i) {
    const char* value = FindPpdAttributeValue(ppd.get(), ChunkName(key, i).c_str());
    if (value == nullptr) break;
    if (value[0] != '\0') end = i + 1;
  }
  return end;
}

// "PPD:" lines emptying chunks [from, to) of `key`: the scheduler cannot
// drop a keyword, but an empty value keeps its line short.
std::string ClearChunkMessages(std::string_view key, std::uint32_t from, std::uint32_t to) {
  std::string messages, line;
  for (std::uint32_t i = from; i < to; ++i) {
    const std::string item = " " + ChunkName(key, i) + "=\"\"";
    if (!line.empty() && line.size() + item.size() > kPpdMessageLineLimit) {
      messages += line + "\n";
      line.clear();
    }
    if (line.empty()) line = "PPD:";
    line += item;
  }
  if (!line.empty()) messages += line + "\n";
  return messages;
}

// Stores the text as a server-data section of the queue's PPD; chunks a
// longer earlier text left behind are emptied, so a smaller store leaves
// the PPD no larger than it needs.
CommandOutcome StoreSection(CommandAnswer& answer, const CommandRequest& request, std::string_view text,
                            std::string_view section) {
  if (text.size() > kMaxSectionTextBytes) {
    return answer.Refuse("text of " + std::to_string(text.size()) + " bytes exceeds " +
                         std::to_string(kMaxSectionTextBytes));
  }
  const std::string key = "VX" + std::string(section);
  if (!IsValidSectionKey(key)) return answer.Refuse("unusable section key");
  const std::vector<std::string> chunks = EncodeSectionChunks(text);
  answer.outcome.messages += FormatPpdUpdateMessages(key, chunks);
  const auto terminator = static_cast<std::uint32_t>(chunks.size());
  answer.outcome.messages += ClearChunkMessages(key, terminator + 1, UsedChunkEnd(request.ppd, key));
  return answer.Accept("stored " + std::to_string(text.size()) + " bytes as " + key);
}

// The printer names of an address list (a name, its address, its flag).
std::vector<std::string> AddressListNames(std::string_view xml) {
  std::vector<std::string> names;
  const std::optional<PlistValue> list = FromPlistXml(xml);
  const PlistArray* items = list ? list->AsArray() : nullptr;
  if (items == nullptr) return names;
  for (std::size_t i = 0; i + 2 < items->size(); ++i) {
    const std::string* name = (*items)[i].AsString();
    if (name != nullptr && (*items)[i + 1].AsString() != nullptr && (*items)[i + 2].AsBoolean() != nullptr)
      names.push_back(*name);
  }
  return names;
}

// The address list: every user may store it, as the panel does; only an
// administrator may store text that is not a list, or drop a printer's
// record that others rely on.
CommandOutcome StoreAddressList(CommandAnswer& answer, const CommandRequest& request, std::string_view text) {
  // The lock the panels take turns with (they can open it, not make it).
  if (const std::string name = request.queue + ".lock"; IsPlainFileName(name))
    MakeLockFile(request.folders.bidi + name);
  if (!request.administrator) {
    const std::optional<PlistValue> list = FromPlistXml(text);
    if (!list || !list->AsArray())
      return answer.Refuse("text is not an address list (only an administrator may store other text)");
    PpdFilePtr ppd = OpenPpdFile(request.ppd.c_str());
    const SectionReadResult stored = ReadSectionFromPpd(ppd.get(), "VXDriverPreference");
    if (stored.outcome == SectionReadResult::Outcome::kComplete) {
      const std::vector<std::string> kept = AddressListNames(text);
      for (const std::string& name : AddressListNames(stored.bytes.view())) {
        if (std::find(kept.begin(), kept.end(), name) == kept.end())
          return answer.Refuse("the record of '" + PrintableText(name, 64) +
                               "' would go; only an administrator may remove it");
      }
    }
  }
  return StoreSection(answer, request, text, "DriverPreference");
}

// Remembered popup answers are each user's own now and never kept in the
// queue's PPD, which every user can fetch: an old client's store is
// refused, and whatever such stores left in the PPD is emptied.
CommandOutcome ForgetPopupAnswers(CommandAnswer& answer, const CommandRequest& request) {
  answer.outcome.messages += ClearChunkMessages("VXPopupJnData", 0, UsedChunkEnd(request.ppd, "VXPopupJnData"));
  return answer.Refuse("remembered answers are kept in each user's own settings, not in the queue");
}

CommandOutcome RefuseUnlessAdministrator(CommandAnswer& answer, const CommandRequest& request,
                                        const std::string& what) {
  return answer.Refuse("user '" + PrintableText(request.user, 64) + "' may not " + what +
                       " (only an administrator: root or the group " + kQueueAdministratorGroup + ")");
}

bool IsLocaleCode(std::string_view text) {
  if (text.size() < 2 || text.size() > 35) return false;
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

CommandOutcome KeepLocale(CommandAnswer& answer, const CommandRequest& request, std::string_view text) {
  // Every panel starts with this command: the address list's lock is there
  // before the first store.
  if (const std::string lock = request.queue + ".lock"; IsPlainFileName(lock)) MakeLockFile(request.folders.bidi + lock);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.remove_suffix(1);
  if (!IsLocaleCode(text)) return answer.Refuse("'" + PrintableText(text) + "' is not a language code");
  const std::string name = request.queue + ".locale";
  if (!IsPlainFileName(name)) return answer.Refuse("queue name unusable for a file name");
  std::string error;
  if (!ReplaceFileAtomically(request.folders.bidi, name, std::string(text) + "\n", 0644, &error)) {
    return answer.Refuse(error);
  }
  return answer.Accept("language " + std::string(text));
}

CommandOutcome DeleteUpdateFiles(CommandAnswer& answer, const CommandRequest& request, std::string_view text) {
  // The server data serves every user of the queue.
  if (!request.administrator) return RefuseUnlessAdministrator(answer, request, "delete the queue's server data");
  if (text.size() > kMaxCommandPathBytes || HasControlCharacters(text)) return answer.Refuse("malformed argument");
  const std::string& queue = request.queue;
  struct Candidate {
    const std::string* folder;
    std::string name;
  };
  const Candidate candidates[] = {
      {&request.folders.bidi, queue + ".bididata"},
      {&request.folders.bidi, queue + ".open"},
      {&request.folders.cache, "ConnectionErrorInfoFile" + queue + ".txt"},
  };
  if (!IsPlainFileName(candidates[2].name)) return answer.Refuse("queue name unusable for a file name");
  // The argument may name one of the queue's update files (by name or full
  // path); anything else is refused. Empty means all of them.
  std::string_view wanted = text;
  if (const std::size_t slash = wanted.rfind('/'); slash != std::string_view::npos) wanted.remove_prefix(slash + 1);
  int removed = 0;
  bool matched = wanted.empty();
  for (const Candidate& candidate : candidates) {
    if (!wanted.empty() && wanted != candidate.name) continue;
    matched = true;
    if (::unlink((*candidate.folder + candidate.name).c_str()) == 0) ++removed;
  }
  if (!matched) return answer.Refuse("'" + PrintableText(text) + "' is not an update file of this queue");
  return answer.Accept("removed " + std::to_string(removed) + " update file(s)");
}

CommandOutcome Destination(CommandAnswer& answer, std::string_view text) {
  if (text.size() > kMaxCommandPathBytes || HasControlCharacters(text)) return answer.Refuse("malformed path");
  if (text.substr(0, sizeof kMailboxHead - 1) != kMailboxHead ||
      !IsPlainFileName(text.substr(sizeof kMailboxHead - 1))) {
    return answer.Refuse("'" + PrintableText(text) + "' is not a mailbox path");
  }
  return answer.Accept("mailbox " + std::string(text.substr(sizeof kMailboxHead - 1)));
}

// The language the panel last told the queue ("<queue>.locale"), for the
// description's header; "en" without one.
std::string QueueLanguage(const CommandRequest& request) {
  const std::string name = request.queue + ".locale";
  if (!IsPlainFileName(name)) return "en";
  std::string text;
  if (ReadOwnedFile(request.folders.bidi + name, 64, &text) != OwnedFileStatus::kOk) return "en";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return IsLocaleCode(text) ? text : "en";
}

// The PPD path at the start of the text after the second delimiter (the
// panel appends more information to it).
std::string_view PpdCopyPath(std::string_view rest) {
  const std::size_t ppd = rest.find(".ppd");
  if (ppd != std::string_view::npos) return rest.substr(0, ppd + 4);
  return rest.substr(0, rest.find_first_of(" \t"));
}

}  // namespace

CommandOutcome HandleUpdateCommands(const CommandRequest& request) {
  return HandleUpdateCommands(request, kServerFetchTimeout);
}

CommandOutcome HandleUpdateCommands(const CommandRequest& request, std::chrono::milliseconds timeout) {
  CommandAnswer answer;
  answer.name = "Command_UpdateCommands";
  const std::string_view text = EffectiveText(request.text);
  if (text.size() > kMaxUpdateCommandBytes) return answer.Refuse("text too long");
  const std::size_t first = text.find(kDelimiter);
  const std::size_t second = first == std::string_view::npos
                                 ? std::string_view::npos
                                 : text.find(kDelimiter, first + sizeof kDelimiter - 1);
  if (second == std::string_view::npos) return answer.Refuse("text is not id::DELIMIT::address::DELIMIT::info");
  const std::string_view id = text.substr(0, first);
  const std::string_view address = text.substr(first + sizeof kDelimiter - 1, second - first - (sizeof kDelimiter - 1));
  const std::string_view ppdCopy = PpdCopyPath(text.substr(second + sizeof kDelimiter - 1));
  if (id.size() > 64 || address.size() > 255 || HasControlCharacters(id) || HasControlCharacters(address) ||
      ppdCopy.size() > kMaxCommandPathBytes || HasControlCharacters(ppdCopy)) {
    return answer.Refuse("malformed id, address or PPD path");
  }
  ParsedAddress parsed;
  if (!ParseServerAddress(address, &parsed)) return answer.Refuse("'" + PrintableText(address, 64) + "' is not a server address");
  // The answer replaces the queue's server data for every user: only from
  // the queue's own server, unless an administrator asks.
  if (!request.administrator && !IsQueueServerAddress(address, request.device_uri, request.ppd, request.queue)) {
    return RefuseUnlessAdministrator(answer, request,
                                     "fetch server data from '" + PrintableText(address, 64) +
                                         "', which is not the queue's print server");
  }
  if (!IsPlainFileName(request.queue + ".bididata") || !IsPlainFileName("ConnectionErrorInfoFile" + request.queue + ".txt")) {
    return answer.Refuse("queue name unusable for a file name");
  }

  ServerFetchRequest fetch;
  fetch.address = std::string(address);
  fetch.queue = request.queue;
  fetch.bidiFolder = request.folders.bidi;
  fetch.cacheFolder = request.folders.cache;
  fetch.ppdPath = request.ppd;
  fetch.ppdLocation = std::string(ppdCopy);
  fetch.languageCode = QueueLanguage(request);
  fetch.timeout = timeout;
  std::string reason, text_fetched;
  const FetchResult result = FetchServerData(fetch, &reason, &text_fetched);
  // The same answer through the queue's PPD, for desktops that reach the
  // queue over the network and never see this machine's folders.
  answer.outcome.messages += PublishServerDataMessages(request.ppd, id, result == FetchResult::kWritten,
                                                       result == FetchResult::kWritten ? text_fetched : reason);
  switch (result) {
    case FetchResult::kWritten:
    case FetchResult::kConnectionError:
      return answer.Accept("request " + PrintableText(id, 64) + ": " + PrintableText(reason, 200));
    case FetchResult::kBadRequest:
    case FetchResult::kWriteFailed:
      break;
  }
  return answer.Refuse("request " + PrintableText(id, 64) + ": " + PrintableText(reason, 200));
}

std::string PublishServerDataMessages(const std::string& ppdPath, std::string_view id, bool fetched,
                                      std::string_view textOrReason) {
  std::string messages;
  bool ok = fetched;
  std::string why(textOrReason);
  if (ok && textOrReason.size() > kMaxPublishedDataBytes) {
    ok = false;
    why = "the print server's data (" + std::to_string(textOrReason.size()) + " bytes) is too large for the queue's PPD";
  }
  const std::string line = PublishedAnswerLine(id, ok, why);
  if (line.empty()) return messages;
  if (ok) {
    const std::vector<std::string> chunks = EncodeSectionChunks(textOrReason);
    messages += FormatPpdUpdateMessages(kPublishedDataSection, chunks);
    messages += ClearChunkMessages(kPublishedDataSection, static_cast<std::uint32_t>(chunks.size()) + 1,
                                   UsedChunkEnd(ppdPath, kPublishedDataSection));
  }
  PpdFilePtr ppd = OpenPpdFile(ppdPath.c_str());
  const SectionReadResult previous = ReadSectionFromPpd(ppd.get(), kPublishedAnswersSection);
  const std::string answers = MergePublishedAnswers(
      previous.outcome == SectionReadResult::Outcome::kComplete ? previous.bytes.view() : std::string_view(), line);
  const std::vector<std::string> chunks = EncodeSectionChunks(answers);
  messages += FormatPpdUpdateMessages(kPublishedAnswersSection, chunks);
  messages += ClearChunkMessages(kPublishedAnswersSection, static_cast<std::uint32_t>(chunks.size()) + 1,
                                 UsedChunkEnd(ppdPath, kPublishedAnswersSection));
  return messages;
}

CommandOutcome ProcessCommand(const CommandRequest& request) {
  const std::string_view base = CommandBaseName(request.title);
  CommandAnswer answer;
  answer.name = PrintableText(base, 64);
  if (request.text.size() > kMaxCommandTextBytes) return answer.Refuse("text too long");
  const std::string_view text = EffectiveText(request.text);

  if (base == "Command_KAVPrefs") return StoreAddressList(answer, request, text);
  if (base == "command_PopupJnData") return ForgetPopupAnswers(answer, request);
  if (base == "Command_PRINTERLOCALPRESETS") return StoreSection(answer, request, text, "LocalJPPresets");
  if (base == "Command_LocaleCode") return KeepLocale(answer, request, text);
  if (base == "Command_PSTempFileName") return answer.Accept("ignored: tickets are named by their command job");
  if (base == kWriteTicketCommand) return ProcessTicketCommand(request);
  if (base == "Command_DeleteUpdateFiles") return DeleteUpdateFiles(answer, request, text);
  if (base == "Command_PSVXDestination") return Destination(answer, text);
  if (base == "Command_UpdateCommands") return HandleUpdateCommands(request);
  answer.name = "command processor";
  return answer.Refuse("unknown command '" + PrintableText(request.title) + "'");
}

}  // namespace orlix
