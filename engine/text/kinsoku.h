// Japanese line breaking (kinsoku): which of the characters that follow the
// pen must go onto the same line as the next one, so that no line begins
// with a character of the no-line-start table (、。」…) and none ends with
// one of the no-line-end table (「（…).
//
// Characters are compared as their Shift-JIS codes: (lead << 8) | trail for
// a two-byte character, the byte itself for a one-byte one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vrt {

// The code of the character starting at `pos` (0 at or past the end; a lead
// byte without its second byte counts alone). `length` gets its bytes.
uint16_t CharCodeAt(std::string_view text, size_t pos, size_t* length = nullptr);

// Whether a table (a string of Shift-JIS characters) holds the character.
bool InTable(std::string_view table, uint16_t code);
// The same for the character at the start of `character`.
bool InTable(std::string_view table, std::string_view character);

// The characters of display text that follow a position, as the line
// breaking sees them.
struct UpcomingText {
  static constexpr int kMaxChars = 128;
  std::array<uint16_t, kMaxChars> chars{};
  int count = 0;
  // A click wait ('@') or page wait ('\') came before any character.
  bool waitFirst = false;
};

// Scans the display text from `pos` for the characters still to be drawn,
// at most kMaxChars of them. In-line codes draw nothing and are passed over:
// tabs and spaces, "!w" "!d" "!s" with their digits and "!sd", '#' with its
// six hex digits, '&' with its digits, '<' with its digits and '>', '{' to
// its '}', '_', '(' and ')' around a ruby base; the ruby text between '/'
// and its ')' is not drawn on the line and is passed over too. '@' goes on:
// the text continues on the same line after the click. The scan ends at the
// end of the text, a line feed or NUL, a page wait '\' (what follows goes on
// the next page) and a '/' with no ')' after it (a line continuation: the
// following script line is not part of this text). In English mode the
// codes that are printable there ("!…", '#', '&', '(', '/', ')', '<', '>',
// '{', the space) are characters, and so is a '_' unless it stands before
// '@' or '\', which it then makes characters.
UpcomingText ScanUpcoming(std::string_view text, size_t pos, bool englishMode = false);

// The run length m: how many more cells after the pen the next character
// needs on this line. Starting at 0, while at least two characters follow
// position m: a no-line-end character at m, or a no-line-start character
// after it (m + 1), adds one; anything else stops.
int KinsokuRun(const UpcomingText& upcoming, std::string_view noLineStart,
               std::string_view noLineEnd);

}  // namespace vrt
