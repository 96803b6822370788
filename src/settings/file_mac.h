// FileMac: a file named by path, with whole-fork reads and writes and a
// sticky error code in the classic file-service numbering.
//
// The file reference of the original platform is the file's path here; the
// "volume and directory" pair is the parent directory's path. Resource forks
// do not exist on this platform: the resource-fork operations report that no
// fork is open. Nothing throws; every operation's result becomes the last
// error.
#pragma once

#include <cstdint>
#include <string>

namespace orlix {

// Results of the file operations (classic file-service codes).
enum FileStatus : int16_t {
  kFileNoErr = 0,
  kFileIOErr = -36,       // read or write failed
  kFileNotOpenErr = -38,  // fork operation on a closed fork
  kFileEOFErr = -39,      // read reached the end of the file
  kFileDuplicateErr = -48,  // create: the file exists already
  kFileParamErr = -50,
  kFileNotFoundErr = -43,
  kFilePermErr = -54,
  kFileResNotFoundErr = -193,
};

// Maps an errno value to a FileStatus.
int16_t FileStatusFromErrno(int error);

}  // namespace orlix

// Open permissions for openDataFork.
enum : int8_t { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };

class FileMac {
 public:
  // An invalid object naming no file.
  FileMac() = default;
  // `directory` plus `name`; valid when `name` is not empty and at most 255
  // bytes. An empty directory means the current directory.
  FileMac(const std::string& directory, const std::string& name);
  // A file reference (a path); valid when its last component is a usable
  // name.
  explicit FileMac(const std::string& fileReference);
  virtual ~FileMac();
  FileMac(const FileMac&) = delete;
  FileMac& operator=(const FileMac&) = delete;

  bool valid() const { return valid_; }
  int16_t getError() const { return error_; }

  // The file reference (path).
  virtual void getFileInfo(std::string& fileReference);
  // The parent directory and the file name.
  virtual void getFileInfo(std::string& directory, std::string& name);
  virtual const std::string& getFileInfo();
  virtual void getFileName(std::string& name);
  // True when the file's catalogue information (stat) can be read.
  virtual bool exists();
  // Opens the data fork; the open flag follows the result. Opening an open
  // fork closes it first.
  virtual int16_t openDataFork(int8_t permission);
  virtual int16_t closeDataFork();
  // Creates the file (not replacing an existing one).
  virtual int16_t createDataFork();
  // The open descriptor, or -1.
  virtual int getDataForkRefNum();
  virtual bool dataForkOpen();
  // Writes `count` bytes at the start of the fork.
  virtual int16_t dataForkWrite(const void* bytes, long count);
  // Reads up to *count bytes from the start of the fork; *count becomes the
  // number read. A short read reports kFileEOFErr.
  virtual int16_t dataForkRead(void* bytes, long* count);
  // The same from `offset`.
  virtual int16_t dataForkReadWithOffset(void* bytes, long* count, long offset);
  // The open fork's size in bytes, or -1 when it is not open or unknown.
  virtual long dataForkSize();

  // Resource forks: not available on this platform.
  int16_t OpenResourceFork(int8_t permission);
  int16_t CloseResourceFork();
  bool ResourceForkOpen() const { return false; }
  int GetResourceForkRefNum() const { return -1; }
  bool Use() { return false; }
  void Restore() {}

 protected:
  int16_t SetError(int16_t error) { return error_ = error; }

 private:
  int16_t error_ = orlix::kFileNoErr;
  bool valid_ = false;
  std::string path_;
  std::string directory_;
  std::string name_;
  bool data_fork_open_ = false;
  int data_fd_ = -1;
};
