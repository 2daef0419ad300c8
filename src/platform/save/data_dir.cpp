/*
 * Finds the folder for saved data, creates it and locks it for one process. Acquire runs EnsureDir
 * first, since the lock file needs a folder to sit in, and keeps the open descriptor in fd_ for as
 * long as the lock is held.
 */
#include "platform/save/data_dir.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Platform {

namespace {

// Relative values are ignored, as the XDG base-directory rules ask: they would
// resolve against whatever folder the game happened to start in.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable, an empty one and a relative path all give an empty string, so the caller
  // tries its next choice.
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

std::string DefaultDataDir() {
  if (std::string xdg = AbsoluteEnv("XDG_DATA_HOME"); !xdg.empty()) return xdg + "/dominoes";
  if (std::string home = AbsoluteEnv("HOME"); !home.empty()) return home + "/.local/share/dominoes";
  return {};
}

bool EnsureDir(const std::string& path, std::string* error) {
  auto fail = [error](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
  };
  if (path.empty()) return fail("no folder given");
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return fail(path + ": " + ec.message());
  if (!std::filesystem::is_directory(path, ec)) return fail(path + ": not a folder");
  return true;
}

DataDirLock::~DataDirLock() { Release(); }

void DataDirLock::Release() {
  if (fd_ >= 0) close(fd_);  // closing the last descriptor drops the lock
  fd_ = -1;
}

DataDirLock::Result DataDirLock::Acquire(const std::string& dir, std::string* error) {
  // Any earlier lock goes first, so a failed Acquire leaves this object holding nothing.
  Release();
  if (!EnsureDir(dir, error)) return Result::Unavailable;
  const std::string path = dir + "/lock";
  // O_CLOEXEC keeps the descriptor out of programs the game executes, which could otherwise hold
  // the lock after the game ends.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return Result::Unavailable;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved because close may change errno.
    const int why = errno;
    close(fd);
    if (why == EWOULDBLOCK) {
      *error = "the data folder " + dir + " is in use by another game";
      return Result::HeldByAnother;
    }
    *error = path + ": " + std::strerror(why);
    return Result::Unavailable;
  }
  fd_ = fd;
  return Result::Locked;
}

}  // namespace Platform
