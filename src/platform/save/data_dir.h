#pragma once

#include <string>

namespace Platform {

// $XDG_DATA_HOME/dominoes, else $HOME/.local/share/dominoes; empty when neither
// variable gives an absolute path, in which case nothing should be written to disk.
std::string DefaultDataDir();

// Creates `path` and any missing parents. On failure returns false and, when
// `error` is given, says why.
bool EnsureDir(const std::string& path, std::string* error);

// Holds a data folder for the one game that uses it: an exclusive lock on the folder's
// `lock` file, which the system releases when the process ends, however it ends. Two games
// on one folder would each overwrite the other's progress.
class DataDirLock {
 public:
  enum class Result {
    Locked,         // this process holds the folder
    HeldByAnother,  // another process does; `error` says which folder
    Unavailable,    // no lock file can be made there (`error` says why)
  };

  DataDirLock() = default;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

  // Creates the folder when it is missing, then takes its lock without waiting.
  Result Acquire(const std::string& dir, std::string* error);
  // Lets the folder go; also done when the lock is destroyed.
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace Platform
