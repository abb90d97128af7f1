// Finding and joining the script files, the first-line directives, the label
// table, and turning a script offset into a file and line.
#pragma once

#include <string>
#include <string_view>

namespace vrt {

struct Engine;

// Descrambling keys of the compiled script files (one-byte exclusive-or).
// The scrambled CSV mode and the file and label logs use the key of
// vtcode.dat. Keep tools/ in step with these.
inline constexpr unsigned char kZatKey = 0x71;
inline constexpr unsigned char kDatKey = 0x84;

// Outcome of the first-line directives that the host acts on.
struct FirstLineResult {
  bool screenChanged = false;
  bool borderTooLarge = false;
};

// Builds the script text from the numbered text files or a compiled file and
// applies the first-line directives to the screen size and global border.
FirstLineResult LoadScript(Engine& e);

// Scans the script text for labels. Duplicate labels and more than 10,000
// labels are fatal.
void BuildLabelTable(Engine& e);

// The label's offset, or -1. The name may be in any case.
int FindLabel(const Engine& e, std::string_view name);
// Jumps to the label (fatal when missing) and records it in the label log.
void GotoLabel(Engine& e, std::string_view name);

}  // namespace vrt
