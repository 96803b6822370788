// Files shipped with the programs are found from the program's own folder:
// the layouts of a package under /usr, a filter in the CUPS filter folder, a
// custom prefix and the build folder, and the environment's override.
#include "util/program_location.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orlix {
namespace {

namespace fs = std::filesystem;

class ProgramLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orlix-location-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    unsetenv(kVariable);
  }
  void TearDown() override {
    unsetenv(kVariable);
    fs::remove_all(root_);
  }
  void Touch(const std::string& relative) {
    fs::create_directories(fs::path(root_ + "/" + relative).parent_path());
    std::ofstream(root_ + "/" + relative) << "x";
  }
  static constexpr char kVariable[] = "ORLIX_LOCATION_TEST";
  std::string root_;
};

TEST_F(ProgramLocationTest, FindsTheFileFromTheProgramsFolder) {
  struct Case {
    const char* program_folder;  // below root_
    const char* file;            // below root_, made before the look-up
    const char* relative;
  };
  const Case cases[] = {
      {"usr/bin", "usr/share/orlixpde/b/Info", "share/orlixpde/b/Info"},                // package
      {"usr/lib/cups/filter", "usr/share/orlixpde/b/Info", "share/orlixpde/b/Info"},    // CUPS filter
      {"opt/orlix/bin", "opt/orlix/lib/orlixpde/m.so", "lib/orlixpde/m.so"},            // custom prefix
      {"build/tools/orlixpde", "build/lib/orlixpde/m.so", "lib/orlixpde/m.so"},         // build folder
      {"build/tests/ui", "build/share/orlixpde/b/Info", "share/orlixpde/b/Info"},      // a test program
  };
  for (const Case& c : cases) {
    Touch(c.file);
    LocatedFile found = LocateBesideFolder(root_ + "/" + c.program_folder, kVariable, c.relative);
    EXPECT_EQ(found.path, root_ + "/" + c.file) << c.program_folder;
    fs::remove_all(root_ + "/usr");
    fs::remove_all(root_ + "/opt");
    fs::remove_all(root_ + "/build");
  }
}

TEST_F(ProgramLocationTest, TheNearestInstallationWins) {
  Touch("usr/share/orlixpde/x");
  Touch("usr/local/share/orlixpde/x");
  EXPECT_EQ(LocateBesideFolder(root_ + "/usr/local/bin", kVariable, "share/orlixpde/x").path,
            root_ + "/usr/local/share/orlixpde/x");
}

TEST_F(ProgramLocationTest, NothingFoundNamesEveryPlaceLookedAt) {
  LocatedFile found = LocateBesideFolder(root_ + "/a/b/c/d/e", kVariable, "lib/m.so");
  EXPECT_EQ(found.path, "");
  EXPECT_EQ(found.searched,
            (std::vector<std::string>{root_ + "/a/b/c/d/e/lib/m.so", root_ + "/a/b/c/d/lib/m.so",
                                      root_ + "/a/b/c/lib/m.so", root_ + "/a/b/lib/m.so"}));
  // Near the root the walk stops there.
  EXPECT_EQ(LocateBesideFolder("/usr", kVariable, "no-such/orlix-file").searched,
            (std::vector<std::string>{"/usr/no-such/orlix-file", "/no-such/orlix-file"}));
}

TEST_F(ProgramLocationTest, TheEnvironmentOverridesAndAnAbsolutePathStands) {
  Touch("usr/share/orlixpde/x");
  setenv(kVariable, "/elsewhere/x", 1);
  LocatedFile found = LocateBesideFolder(root_ + "/usr/bin", kVariable, "share/orlixpde/x");
  EXPECT_EQ(found.path, "/elsewhere/x");  // as given: a test names what it means
  EXPECT_EQ(found.searched, (std::vector<std::string>{std::string(kVariable) + "=/elsewhere/x"}));
  setenv(kVariable, "", 1);  // empty: as if unset
  EXPECT_EQ(LocateBesideFolder(root_ + "/usr/bin", kVariable, "share/orlixpde/x").path,
            root_ + "/usr/share/orlixpde/x");

  Touch("abs/m.so");
  EXPECT_EQ(LocateBesideFolder("/somewhere/bin", nullptr, root_ + "/abs/m.so").path, root_ + "/abs/m.so");
  EXPECT_EQ(LocateBesideFolder("/somewhere/bin", nullptr, root_ + "/abs/none.so").path, "");
}

TEST(ProgramFolder, IsTheFolderOfThisTestProgram) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::exists(folder + "/util_tests")) << folder;
}

}  // namespace
}  // namespace orlix
