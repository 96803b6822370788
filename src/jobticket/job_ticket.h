// The base of the job tickets: a link to the print session and the print
// settings that a ticket writes to.
#pragma once

#include <string_view>

#include "host/host_calls.h"
#include "host/plist_value.h"

class JobTicket {
 public:
  JobTicket(PMPrintSession session, PMPrintSettings settings) : session_(session), settings_(settings) {}
  virtual ~JobTicket() = default;
  JobTicket(const JobTicket&) = delete;
  JobTicket& operator=(const JobTicket&) = delete;

  // Stores every entry of `values` in the print settings under its own key
  // (the option keyword, "*VXDuplex"), except "*VXSpotPriority" and
  // "*VXGrayOverride" in any letter case: those two travel as dynamic
  // options in the feature code instead. The two text arguments are kept
  // for the callers' sake and not used. Does nothing without print settings.
  void Set(std::string_view unused_key, std::string_view unused_name, const orlix::PlistDictionary& values);

  // Reads an integer stored under `key` into `value`. Answers a non-zero
  // HostStatus when there are no settings or no value; otherwise 1 when the
  // value is a number that converted to an int without loss, 0 when it is not
  // a number or lost precision (`value` then holds the truncated number, or
  // is left unchanged for a non-number).
  int Get(std::string_view key, int& value) const;

  PMPrintSession session() const { return session_; }
  PMPrintSettings settings() const { return settings_; }

 protected:
  PMPrintSession session_;    // not owned
  PMPrintSettings settings_;  // not owned
};

// The ticket through which PPD option values reach the print settings.
class PrintSettingsTicket : public JobTicket {
 public:
  using JobTicket::JobTicket;
};
