// Settings::Save and Settings::Read over data streams.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model_like_settings.h"
#include "settings/data_stream.h"
#include "settings/settings.h"
#include "settings/settings_flatten.h"

namespace {

using orlix::kSettingsBadStream;
using orlix::kSettingsOk;

// A stream whose every answer the test sets, counting the calls it gets.
class ScriptedStream : public DataStream {
 public:
  // Answer for IsUsable; false makes Save and Read give up before any transfer.
  bool usable = true;
  // Answers for Write and Read; false stands for a failed transfer such as a full disk or a short
  // read.
  bool write_ok = true;
  bool read_ok = true;
  // What Length reports; Read with size 0 takes this as the amount to read.
  unsigned long length = 0;
  // Call counters, so a test can check how many transfers happened or that none did.
  int writes = 0;
  int reads = 0;
  // The byte count of the most recent Write or Read.
  unsigned long last_count = 0;

  bool IsUsable() const override { return usable; }
  bool Write(const void*, unsigned long count) override {
    ++writes;
    last_count = count;
    return write_ok;
  }
  // Only reports success; the buffer is left untouched.
  bool Read(void*, unsigned long count) override {
    ++reads;
    last_count = count;
    return read_ok;
  }
  unsigned long Length() const override { return length; }
};

TEST(SettingsStream, SaveThenReadRoundTripsInOneWriteAndOneRead) {
  Settings original = orlix_test::ModelLikeSettings();
  orlix::MemoryDataStream stream;
  ASSERT_EQ(original.Save(&stream), kSettingsOk);
  orlix::SettingsHandle handle;
  original.GetSettingsHandle(handle);
  // Save writes exactly the flattened form that GetSettingsHandle produces.
  EXPECT_EQ(stream.Bytes(), handle);

  Settings restored;
  ASSERT_EQ(restored.Read(&stream, 0), kSettingsOk);
  EXPECT_EQ(restored.Collection()->Items(), original.Collection()->Items());
  // Length reports what is left to read, so a full read leaves 0.
  EXPECT_EQ(stream.Length(), 0u);

  ScriptedStream counted;
  ASSERT_EQ(original.Save(&counted), kSettingsOk);
  // The whole form goes out in a single write of the handle's size.
  EXPECT_EQ(counted.writes, 1);
  EXPECT_EQ(counted.last_count, handle.size());
}

TEST(SettingsStream, ReadTakesAnExplicitSizeAndAddsToWhatIsThere) {
  Settings first;
  first.Add(1, 1, "one", 3);
  Settings second;
  second.Add(2, 2, "two", 3);
  orlix::MemoryDataStream stream;
  first.Save(&stream);
  // The stream length after the first save marks where the second form begins.
  const unsigned long first_size = stream.Length();
  second.Save(&stream);

  Settings target;
  target.Add(0, 0, "zero", 4);
  // The explicit size stops this read at the end of the first form; the next read with 0 takes the
  // rest.
  ASSERT_EQ(target.Read(&stream, first_size), kSettingsOk);
  ASSERT_EQ(target.Read(&stream, 0), kSettingsOk);
  // Read adds items after those already present: 0, then 1, then 2, so the third item visited has
  // tag 2.
  EXPECT_EQ(target.Count(), 3);
  unsigned tag;
  int id, size, attributes;
  target.First(tag, id, size, attributes);
  target.Next(tag, id, size, attributes);
  target.Next(tag, id, size, attributes);
  EXPECT_EQ(tag, 2u);

  // Nothing left: a length of 0 reads nothing and succeeds.
  EXPECT_EQ(target.Read(&stream, 0), kSettingsOk);
  EXPECT_EQ(target.Count(), 3);
}

TEST(SettingsStream, StreamFailuresGive201AndLeaveTheContainerAlone) {
  Settings settings;
  settings.Add(1, 1, "x", 1);

  EXPECT_EQ(settings.Save(nullptr), kSettingsBadStream);
  EXPECT_EQ(settings.Read(nullptr, 0), kSettingsBadStream);

  ScriptedStream unusable;
  unusable.usable = false;
  unusable.length = 100;
  EXPECT_EQ(settings.Save(&unusable), kSettingsBadStream);
  EXPECT_EQ(settings.Read(&unusable, 0), kSettingsBadStream);
  // An unusable stream is refused before any write or read is attempted.
  EXPECT_EQ(unusable.writes + unusable.reads, 0);

  // A write that fails (a full disk) is not a successful save.
  ScriptedStream full;
  full.write_ok = false;
  EXPECT_EQ(settings.Save(&full), kSettingsBadStream);
  EXPECT_EQ(settings.LastError(), kSettingsBadStream);

  ScriptedStream short_read;
  short_read.read_ok = false;
  short_read.length = 64;
  EXPECT_EQ(settings.Read(&short_read, 0), kSettingsBadStream);
  // The failing read is attempted once and not retried.
  EXPECT_EQ(short_read.reads, 1);

  // More than the stream holds, or more than any flattened form may be, is
  // refused before anything is allocated or read.
  ScriptedStream small;
  small.length = 10;
  // Asking for 11 bytes from a stream holding 10 is a stream error. A stream longer than
  // kSettingsMaxFlattenedSize is refused as too large. Neither check reads anything.
  EXPECT_EQ(settings.Read(&small, 11), kSettingsBadStream);
  small.length = orlix::kSettingsMaxFlattenedSize + 1;
  EXPECT_EQ(settings.Read(&small, 0), orlix::kSettingsTooLarge);
  EXPECT_EQ(small.reads, 0);

  // Forty identical bytes are not a flattened form, and the refused read leaves the one existing
  // item in place.
  orlix::MemoryDataStream garbage(std::vector<std::uint8_t>(40, 0x5A));
  EXPECT_EQ(settings.Read(&garbage, 0), orlix::kSettingsBadFlattenedData);
  EXPECT_EQ(settings.Count(), 1);
}

class SettingsFileStream : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orlix-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // remove_all deletes the directory together with any file a test left in it.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(SettingsFileStream, SavesToAndReadsFromAFile) {
  const std::string path = dir_ / "model.settings";
  Settings original = orlix_test::ModelLikeSettings();
  {
    orlix::FileDataStream out(path, orlix::FileDataStream::Mode::kWrite);
    ASSERT_EQ(original.Save(&out), kSettingsOk);
  }
  orlix::FileDataStream in(path, orlix::FileDataStream::Mode::kRead);
  // A file stream reports the whole file size, so Read with size 0 takes the entire file.
  EXPECT_EQ(in.Length(), std::filesystem::file_size(path));
  Settings restored;
  ASSERT_EQ(restored.Read(&in, 0), kSettingsOk);
  EXPECT_EQ(restored.Collection()->Items(), original.Collection()->Items());
}

TEST_F(SettingsFileStream, MissingFileAndFullDiskAreStreamErrors) {
  Settings settings = orlix_test::ModelLikeSettings();
  orlix::FileDataStream missing((dir_ / "absent").string(), orlix::FileDataStream::Mode::kRead);
  EXPECT_FALSE(missing.IsUsable());
  EXPECT_EQ(settings.Read(&missing, 0), kSettingsBadStream);

  // Writes to /dev/full fail for lack of space although opening it succeeds; where the device is
  // missing the check is skipped.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  orlix::FileDataStream full("/dev/full", orlix::FileDataStream::Mode::kWrite);
  ASSERT_TRUE(full.IsUsable());
  EXPECT_EQ(settings.Save(&full), kSettingsBadStream);
}

}  // namespace
