// The readers every command uses to take its arguments from the script text
// at scriptPos. Each consumes what it recognises and leaves scriptPos behind
// it; every syntax error is fatal, so none returns a failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrt {

struct Engine;
struct ScriptArray;

// The byte at scriptPos (the NUL at the end of the text when past it).
char Peek(const Engine& e);
// Skips spaces and tabs; returns the next byte, not consumed.
char SkipBlanks(Engine& e);
// Skips spaces, tabs and LFs.
char SkipWhite(Engine& e);
// Blanks, one comma (fatal when missing), blanks; returns the next byte.
char ExpectComma(Engine& e);
// Reads an identifier, lower-cased (may be empty); skips blanks around it.
void ReadToken(Engine& e, std::string& out);
std::string ReadToken(Engine& e);
// Reads a label reference: *name, or a string expression beginning with *.
std::string ReadLabelRef(Engine& e);

int32_t ReadNumTerm(Engine& e);
int32_t EvalNumber(Engine& e);
void ReadStrTerm(Engine& e, std::string& out);
std::string EvalString(Engine& e);
int32_t ReadColor(Engine& e);
// The colour of six hex digits "rrggbb" (more bytes are ignored), or none
// when a digit is missing or wrong.
std::optional<int32_t> ParseHexColour(std::string_view six);

// An array reference after its '?'.
enum class ArrayRefMode {
  Check,      // the subscripts must match the declaration
  RowOfLast,  // one subscript fewer than the dimensions (movl)
  NoCheck,    // read only
};
struct ArrayRef {
  int32_t number = 0;
  std::vector<int32_t> subscripts;
  ScriptArray* array = nullptr;  // set in the checking modes
};
ArrayRef ReadArrayRef(Engine& e, ArrayRefMode mode);
// The element a checked reference addresses.
int32_t& ArrayElement(const ArrayRef& ref);

// Reads `%` and a variable number term, checked to 0..4095 (scriptPos must
// be at the '%'). Returns the number.
int ReadNumVarNumber(Engine& e);
// Reads `$` and a string variable number term, checked to 0..4095.
int ReadStrVarNumber(Engine& e);

// Clamps every numeric variable that has limits.
void ApplyIntLimits(Engine& e);
// Stores into a numeric variable and applies the limits.
void SetNumVar(Engine& e, int n, int32_t value);

// Conditions of `if` / `notif`: true when the rest of the line runs.
bool EvalCondition(Engine& e, bool invert);

// C runtime atoi over bytes: blanks, optional sign, digits, 32-bit wrapping.
int32_t AtoiBytes(std::string_view s);

// Builds the display segment of a text statement from scriptPos (the
// variable forms expanded) and leaves scriptPos behind it.
std::string PrepareDisplayLine(Engine& e);

// Variable access trace lines for the debug window.
void TraceNumVar(Engine& e, int n, int32_t value);

}  // namespace vrt
