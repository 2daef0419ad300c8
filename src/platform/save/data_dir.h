#pragma once

#include <string>

namespace Platform {

// $XDG_DATA_HOME/dominoes, else $HOME/.local/share/dominoes; empty when neither
// variable gives an absolute path, in which case nothing should be written to disk.
std::string DefaultDataDir();

// Creates `path` and any missing parents. On failure returns false and, when
// `error` is given, says why.
bool EnsureDir(const std::string& path, std::string* error);

}  // namespace Platform
