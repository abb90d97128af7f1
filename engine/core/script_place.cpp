#include "core/script_place.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"

namespace vrt {

void BuildLineIndex(ScriptProgram& p) {
  p.lineEnds.clear();
  const char* text = p.scriptText.data();
  const int length = std::min<int>(p.scriptLength, static_cast<int>(p.scriptText.size()));
  for (int pos = 0; pos < length;) {
    const void* lf = std::memchr(text + pos, '\n', length - pos);
    if (!lf) break;
    int at = static_cast<int>(static_cast<const char*>(lf) - text);
    p.lineEnds.push_back(at);
    pos = at + 1;
  }
}

int LfCountBefore(const ScriptProgram& p, int offset) {
  return static_cast<int>(std::lower_bound(p.lineEnds.begin(), p.lineEnds.end(), offset) -
                          p.lineEnds.begin());
}

FileLine OffsetToFileLine(const ScriptProgram& p, int offset) {
  const int end = std::clamp<int>(offset, 0, static_cast<int>(p.scriptText.size()));
  const int lfs = LfCountBefore(p, end);
  if (!p.compiledName.empty()) return FileLine{-1, lfs + 1};
  // The file number advances before the byte at k when the current file's
  // end is below k, at most once a byte: file f ends at the byte after
  // fileEnds[f], or one byte after the previous advance.
  int file = 0, base = 0, advancedAt = -1;
  while (file < 99) {
    int k = std::max(advancedAt + 1, p.fileEnds[file] + 1);
    if (k >= end) break;
    advancedAt = k;
    base = LfCountBefore(p, k);
    ++file;
  }
  return FileLine{file, lfs - base + 1};
}

std::string ScriptFileName(Engine& e, int file) {
  if (file < 0) return e.script.program.compiledName;
  std::string plain = std::to_string(file) + ".txt";
  return e.files.Resolve(plain) ? plain : "0" + plain;
}

LineBounds LineAround(const ScriptProgram& p, int offset) {
  const int i = LfCountBefore(p, offset);
  int begin = i > 0 ? p.lineEnds[i - 1] + 1 : 0;
  int end = i < static_cast<int>(p.lineEnds.size()) ? p.lineEnds[i] + 1
                                                     : std::max(offset, p.scriptLength);
  return LineBounds{begin, end};
}

}  // namespace vrt
