// What the cups tests share: the sandbox's environment, its folders, and
// small helpers around its queue and the print server stand-in.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orlix::cups_test {

inline constexpr char kQueue[] = "orlix-x7500";

// True when the sandbox runs (its environment is then set in this process).
bool SandboxRunning();
// The stand-in's folder of received documents.
std::string ServerFolder();
// The ticket folder of the sandbox's filters.
std::string TicketFolder();

// Paths of the documents the stand-in holds now.
std::vector<std::string> ServerDocuments();
// Waits (up to 20 s) for a document that is not in `before`; its text.
std::optional<std::string> WaitForNewDocument(const std::vector<std::string>& before);
// Waits (up to 20 s) for a job to reach a final state (7, 8 or 9), or 6.
int WaitForJobState(int job_id);
// The job's printer-state message (what the filters last reported).
std::string JobMessage(int job_id);
// Submits a file as a job with options; the job id, 0 on failure.
int SubmitFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& options);
// Runs a program (no shell); its exit status, output in *out when given.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr);

std::string ReadFile(const std::string& path);

// The print server stand-in's address ("127.0.0.1:PORT").
std::string ServerAddress();

}  // namespace orlix::cups_test
