// Shift-JIS (code page 932, Microsoft's table) and UTF-8. Everything a script
// or a game file holds is Shift-JIS; conversion happens only at the boundary
// to the system: titles, message boxes, file names, the state dump.
#pragma once

#include <string>
#include <string_view>

namespace vrt {

// True for the lead byte of a two-byte Shift-JIS character.
constexpr bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The one ASCII case fold of the engine: names of commands, labels, files,
// profile keys and the like are compared without regard to ASCII letter case.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Lower-cases every ASCII letter of a text whose other bytes never look like
// ASCII (UTF-8, or plain ASCII names).
std::string AsciiLowerAll(std::string_view text);
// Lower-cases the ASCII letters of a Shift-JIS text; the second byte of a
// two-byte character may look like a letter and is kept as it is.
std::string FoldAsciiCase(std::string_view sjis);
// Whether two Shift-JIS texts are equal once folded.
bool EqualsFoldingAsciiCase(std::string_view a, std::string_view b);

// Converts a Shift-JIS text; a byte or pair that has no Unicode character is
// passed to `onBad` semantics below.
enum class BadBytes {
  Escape,   // written as \xNN
  Replace,  // written as U+FFFD
};
std::string SjisToUtf8(std::string_view sjis, BadBytes bad = BadBytes::Replace);

// Strict conversion: false when any byte does not convert.
bool SjisToUtf8Strict(std::string_view sjis, std::string& out);

// Converts UTF-8 to Shift-JIS; a character that has no Shift-JIS form becomes
// '?'. Used for the engine's own messages and for input from the system.
std::string Utf8ToSjis(std::string_view utf8);

// The engine's own texts are written in UTF-8 in the source; this converts a
// literal once and keeps it (for error messages composed in Shift-JIS).
inline std::string Sj(std::string_view utf8) { return Utf8ToSjis(utf8); }

}  // namespace vrt
