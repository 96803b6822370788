// orlixpde-add-queue refuses what the panel would not serve before it asks
// CUPS for anything, and its messages name the administrator's own file.
// (The queue it makes is checked against a real cupsd in tests/cups.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cli/cli_runner.h"

namespace {

using orlix_test::Quote;
using orlix_test::RunResult;

class AddQueueTest : public orlix_test::CliTest {
 protected:
  RunResult AddQueue(const std::string& ppd) {
    // A stand-in lpadmin first on PATH: it leaves a mark and fails, so no
    // queue is ever made here and a call shows.
    const std::string fake = dir_ + "/bin/lpadmin";
    std::filesystem::create_directories(dir_ + "/bin");
    std::ofstream(fake) << "#!/bin/sh\ntouch " << Quote(dir_ + "/lpadmin-ran") << "\necho 'stand-in refuses' >&2\nexit 1\n";
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    char err_path[] = "/tmp/orlix-addq-err-XXXXXX";
    int fd = mkstemp(err_path);
    if (fd >= 0) close(fd);
    std::string command = "env PATH=" + Quote(dir_ + "/bin") + ":\"$PATH\" ORLIXPDE=" + Quote(ORLIX_TOOLS_BIN_DIR "/orlixpde") + " /bin/sh " +
                          Quote(ORLIX_SAMPLES_DIR "/../scripts/orlixpde-add-queue") + " q file:/dev/null " +
                          Quote(ppd) + " 2>" + err_path;
    RunResult r{-1, {}, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(err_path);
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    std::remove(err_path);
    return r;
  }
  std::string File(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    return dir_ + "/" + name;
  }
  static std::string Sample() {
    std::ifstream in(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(AddQueueTest, RefusesWhatThePanelDoesNotServeNamingTheUsersFile) {
  std::string other = Sample();
  other.replace(other.find("ORX7500.PPD"), 11, "OTHER.PPD");
  std::string unversioned;
  {
    std::istringstream lines(Sample());
    for (std::string line; std::getline(lines, line);)
      if (line.find("VXVersion") == std::string::npos) unversioned += line + "\n";
  }
  struct Case {
    std::string name, text, says;
  } cases[] = {
      {"report.pdf", "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n", "not a PPD file"},
      {"empty.ppd", "", "empty file"},
      {"other-model.ppd", other, "is not one this driver serves"},
      {"no-version.ppd", unversioned, "is not one this driver serves"},
  };
  for (const Case& c : cases) {
    const std::string path = File(c.name, c.text);
    RunResult r = AddQueue(path);
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("orlixpde-add-queue: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(path), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find("queue.ppd"), std::string::npos) << r.err;  // never the temporary copy
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/lpadmin-ran")) << c.name;
  }
  // Unreadable: named too, exit 2.
  RunResult r = AddQueue(dir_ + "/missing.ppd");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(dir_ + "/missing.ppd"), std::string::npos) << r.err;
}

TEST_F(AddQueueTest, TheSampleGetsAsFarAsLpadmin) {
  // The served PPD passes the check; with no lpadmin on PATH the failure
  // is lpadmin's, named as such.
  RunResult r = AddQueue(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("lpadmin could not create the queue q from '" ORLIX_SAMPLES_DIR
                       "/orlix-x7500.ppd': stand-in refuses"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/lpadmin-ran"));
}

}  // namespace
