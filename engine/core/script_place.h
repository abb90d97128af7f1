// Where an offset of the script text lies: the file and the line that the
// error box, the debug trace and the state dump name.
#pragma once

#include <string>

#include "core/state/script_state.h"

namespace vrt {

struct Engine;

struct FileLine {
  int file;  // the numbered file 0..99; -1 for a compiled script
  int line;  // from 1
};

// Records the offset of every LF of the text (up to scriptLength). Called
// whenever the text is built.
void BuildLineIndex(ScriptProgram& program);

// The file and line of an offset. For numbered text files this keeps the
// original engine's rule: walking the bytes before the offset, the file
// number advances (at most once a byte) past each byte whose offset exceeds
// the end recorded for the current file, and the line counts the LFs since
// the file began. A compiled script is one file: the line counts every LF.
FileLine OffsetToFileLine(const ScriptProgram& program, int offset);

// The name of a file as the error box and the state dump give it: "N.txt"
// when that file exists in the working folder, else "0N.txt"; the compiled
// file's own name for a compiled script.
std::string ScriptFileName(Engine& e, int file);

// The bytes of the line holding `offset`: from after the LF before it up to
// and including the LF that ends it (or the end of the text).
struct LineBounds {
  int begin, end;
};
LineBounds LineAround(const ScriptProgram& program, int offset);

// Offsets of the LFs before `offset` (how many).
int LfCountBefore(const ScriptProgram& program, int offset);

}  // namespace vrt
