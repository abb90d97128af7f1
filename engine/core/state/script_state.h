// The script subsystem's part of the engine state, grouped by how long each
// group lives, so that starting a new engine cycle or a new game is an
// assignment of a fresh group. Plain data only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vrt {

inline constexpr int kVarCount = 4096;      // addressable variables 0..4095
inline constexpr int kVarSlots = 4098;      // two spare slots, never addressed
inline constexpr int kMaxLabels = 10000;
inline constexpr int kMaxAliases = 10000;
inline constexpr int kMaxArrays = 4096;
inline constexpr int kMaxDimensions = 20;
inline constexpr int kCallStackSlots = 1000;
inline constexpr int kMaxStringBytes = 8190;  // longest string value
inline constexpr int kMaxTokenBytes = 254;    // longest identifier

struct Label {
  int offset = 0;
  std::string name;  // lower case
};

struct ScriptArray {
  int32_t number = 0;
  std::vector<int32_t> maxIndex;  // per dimension
  std::vector<int32_t> elements;  // row-major, zero at declaration
};

// Transparent hashing so maps keyed by std::string can be searched with a
// string_view without building a string.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V>
using NameMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

// The program: the script text and what is derived from it. Built at the
// start of every engine cycle.
struct ScriptProgram {
  // The joined files or the descrambled compiled file. The buffer is larger
  // than the text: scriptText[scriptLength] is the final NUL and the spare
  // area behind it holds a command handed in from outside at
  // execScratchOffset.
  std::string scriptText;
  int scriptLength = 0;
  int execScratchOffset = 0;
  std::array<int, 100> fileEnds{};
  bool fromTextFiles = false;
  std::string compiledName;  // "vtcode.zat" or "vtcode.dat" for a compiled script

  std::vector<Label> labels;  // in script order
  NameMap<int> labelIndex;    // name -> index in labels
  // Offsets of every LF of the text in ascending order: turns an offset into
  // a line (binary search) and a line into its bounds.
  std::vector<int> lineEnds;
};

// What the definition section declares. Declared afresh in every cycle.
struct ScriptDefinitions {
  std::vector<int32_t> intMin = std::vector<int32_t>(kVarCount, -1);
  std::vector<int32_t> intMax = std::vector<int32_t>(kVarCount, -1);
  std::vector<int> limitedVars;                 // variables whose maximum is not -1
  std::vector<ScriptArray> arrays;              // declaration order
  std::unordered_map<int32_t, int> arrayIndex;  // array number -> index in arrays
  NameMap<int32_t> numAliases;
  std::vector<std::string> numAliasOrder;
  NameMap<std::string> strAliases;
  std::vector<std::string> strAliasOrder;
  std::vector<std::string> userCommands;  // defsub, definition order
  NameMap<int> userCommandIndex;

  // Subroutines the engine itself calls.
  std::string pretextLabel;
  bool pretextOn = false;
  std::string textgosubLabel;
  bool textgosubOn = false;
  std::string rgosubLabel;
  int rightClickMode = 0;
  std::string loadgosubLabel;
  bool loadgosubOn = false;

  std::string versionText = "Vortan Version 2.93";
  std::string versionText2 = "vrt";
};

// One game from *start: emptied by every ResetSession.
struct ScriptSession {
  // Subroutine frames are one slot (return offset >= 0), loop frames four
  // (variable, limit, step, -(offset after the for statement)).
  std::array<int32_t, kCallStackSlots> callStack{};
  int callDepth = 0;

  bool pretextDone = false;
  std::string tagString;  // tag of the current text line
  bool textWaitPending = false;
  int textWaitKind = 0;
  bool textWaitEndedLine = false;
  bool pageClearPending = false;  // texec2: clear the page at the next text
  bool waitRestore = false;
  int waitRestoreKind = 0;
};

// The variables live for the process: the locals below the border are
// cleared by every session, the globals are loaded by every cycle.
struct ScriptVariables {
  std::vector<int32_t> numVars = std::vector<int32_t>(kVarSlots, 0);
  std::vector<std::string> strVars = std::vector<std::string>(kVarSlots);
  int globalBorder = 200;
};

// The CSV file opened by csvopen (the open file itself is a runtime object of
// the script subsystem). The mode flags outlive a close: a mode string that
// is not one of the four keeps them.
struct CsvState {
  std::string csvName;
  bool csvReading = false;
  bool csvScrambled = false;
  bool csvTemporary = false;
  bool csvLineStart = false;
};

// Scratch of the value readers.
struct ReaderScratch {
  std::string token;  // the last identifier read (no allocation per statement)
  int nesting = 0;    // how deeply the readers are nested in each other now
};

struct ScriptState {
  int scriptPos = 0;  // the interpreter's position in program.scriptText
  ScriptProgram program;
  ScriptDefinitions defs;
  ScriptSession session;
  ScriptVariables vars;
  CsvState csv;
  ReaderScratch reader;
};

}  // namespace vrt
