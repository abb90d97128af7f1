#include "storage/persistent.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "platform/encoding.h"
#include "storage/save_stream.h"

namespace vrt {
namespace {

constexpr const char* kGlobalsFile = "gloval.sav";

void SerializeGlobals(Engine& e, SaveStream& s) {
  ScriptVariables& v = e.script.vars;
  for (int i = std::clamp(v.globalBorder, 0, kVarCount); i < kVarCount; ++i) {
    s.Int(v.numVars[static_cast<size_t>(i)]);
    s.Str(v.strVars[static_cast<size_t>(i)], kMaxStringBytes);
  }
}

void ClearVariables(Engine& e, int from, int to) {
  ScriptVariables& v = e.script.vars;
  for (int i = std::max(from, 0); i < std::min(to, kVarCount); ++i) {
    v.numVars[static_cast<size_t>(i)] = 0;
    v.strVars[static_cast<size_t>(i)].clear();
  }
}

}  // namespace

std::string SaveFileName(const Engine& e, std::string_view file) {
  const std::string& folder = e.storage.saveFolder;
  return folder.empty() ? std::string(file) : folder + "\\" + std::string(file);
}

void SaveGlobals(Engine& e) {
  if (!e.storage.globalsOn) return;
  std::string bytes;
  SaveStream s = SaveStream::Writer(bytes, kSnapshotBytes);
  SerializeGlobals(e, s);
  if (s.Overflowed()) Fail(e, "エラー", "セーブデータが大きすぎます");
  const std::string name = SaveFileName(e, kGlobalsFile);
  if (!WriteFileAtomic(e.files.PathForWrite(name), bytes))
    std::fprintf(stderr, "vrt: cannot write %s\n", SjisToUtf8(name).c_str());
  e.files.Invalidate();
}

void LoadGlobals(Engine& e) {
  const int border = std::clamp(e.script.vars.globalBorder, 0, kVarCount);
  ClearVariables(e, 0, border);
  const std::string name = SaveFileName(e, kGlobalsFile);
  auto path = e.files.Resolve(name);
  std::string bytes;
  if (!path || !FileExists(*path) || !ReadWholeFile(*path, bytes)) {
    ClearVariables(e, border, kVarCount);
    return;
  }
  SaveStream s = SaveStream::Reader(bytes);
  SerializeGlobals(e, s);
  if (s.RanOut()) {
    // A file cut short would give half its variables: none are taken.
    std::fprintf(stderr, "vrt: %s is damaged; the global variables start cleared\n",
                 SjisToUtf8(name).c_str());
    ClearVariables(e, border, kVarCount);
  }
}

}  // namespace vrt
