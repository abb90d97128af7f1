// The storage subsystem's part of the engine state.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace vrt {

// The file log and the label log: names of loaded image files and of passed
// labels. Recording is switched on by the game (file log / label log
// commands); the conditional string forms and fchk/lchk read them.
struct NameLog {
  bool enabled = false;
  std::vector<std::string> names;  // normalised, in the order recorded
  std::unordered_set<std::string> index;
};

struct StorageState {
  NameLog fileLog;
  NameLog labelLog;
};

}  // namespace vrt
