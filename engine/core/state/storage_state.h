// The storage subsystem's part of the engine state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/surface.h"

namespace vrt {

// The file log and the label log: names of loaded image files and of passed
// labels. Recording is switched on by the game (file log / label log
// commands); the conditional string forms and fchk/lchk read them.
struct NameLog {
  bool enabled = false;
  std::vector<std::string> names;  // normalised, in the order recorded
  std::unordered_set<std::string> index;
};

// The save-point snapshot: the first section of a save file (and, once a
// save has appended it, the second). A save point only notes its script
// position; the state is written into the snapshot when it is next needed
// (a save, or a command that runs while save points are off), before
// anything can have changed it.
inline constexpr size_t kSnapshotBytes = 204800;
struct SaveSnapshot {
  std::string bytes;      // holds at most kSnapshotBytes
  bool tail = false;      // the second section has been appended
  bool pending = false;   // a save point waits to be written into bytes
  bool taken = false;     // there is a save point at all
  int position = 0;       // the script offset of the save point
};

struct StorageState {
  NameLog fileLog;
  NameLog labelLog;
  SaveSnapshot snapshot;
  bool savePointsOn = true;  // saveon / saveoff
  bool globalsOn = false;    // globalon: gloval.sav is written
  // Read marks (kidokuskip): bit j of byte k marks script byte 8k + j as
  // read; empty while they are not in use.
  bool readMarksOn = false;
  std::vector<uint8_t> readMarks;
  bool statementRead = true;  // the statement running now was run before
  Surface screenshot;  // getscreenshot's picture until it is saved or deleted
  std::string saveFolder;    // savedir; empty: the working folder
};

}  // namespace vrt
