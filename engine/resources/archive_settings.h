// The archive settings the definition section makes (vta, vt2, vt3,
// vtadir, addvtadir, arc). Each reports its errors through the error box.
#pragma once

#include <string>

namespace vrt {

struct Engine;

// Archives in use, with `prefixBit` (0, 1 for vt2, 2 for vt3) added to the
// prefix bytes: vt2 and vt3 together give 3.
void UseArchives(Engine& e, int prefixBit);
// vtadir / addvtadir (Shift-JIS): at most 255 bytes; one trailing '\' is dropped.
void SetArchiveFolder(Engine& e, std::string folder);
void SetExtraArchiveFolder(Engine& e, std::string folder);
// arc: "archive|library", kept lower-cased; at most 50.
void RegisterPluginArchive(Engine& e, const std::string& registration);

}  // namespace vrt
