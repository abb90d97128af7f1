// The resources subsystem's part of the engine state: which archives the
// game uses and where they lie. The indexes built from them are runtime
// objects of the subsystem. Plain data only.
#pragma once

#include <string>
#include <vector>

namespace vrt {

struct ResourcesState {
  bool archiveMode = false;        // vta, vt2 or vt3 was given
  int archivePrefixBytes = 0;      // 0..3 bytes before each VTA archive's header
  std::string archiveFolder;       // vtadir; empty = the working folder (Shift-JIS)
  std::string extraArchiveFolder;  // addvtadir; empty = none
  bool vt2Mode = false;            // 00.vt2 existed at game start
  bool indexBuilt = false;         // the VTA index is built (once per process)
  // `arc` registrations, lower-cased: archive path, '|', extractor library.
  std::vector<std::string> pluginArchives;
};

}  // namespace vrt
