/*
 * Reads the terms of script expressions (number literals, numeric and string variables, aliases,
 * bracketed expressions, quoted strings, file and label presence tests, colours and array
 * references) straight from the script text at scriptPos, moving scriptPos past what was read.
 * Number and string terms recurse into each other and into EvalNumber and EvalString, and a
 * NestingGuard on each term level counts the depth in the engine's reader state. Every syntax
 * error goes through Fail, which unwinds by throwing. Numeric stores go through SetNumVar, so the
 * declared limits of every limited variable are applied after each one.
 */
#include "script/readers.h"

#include "core/engine.h"
#include "core/errors.h"
#include "platform/encoding.h"
#include "core/debug.h"
#include "storage/name_log.h"

namespace vrt {
namespace {

// The readers index this pointer without bounds checks; they rely on the text ending in NUL bytes,
// which stop every scan loop.
inline const char* Text(const Engine& e) { return e.script.program.scriptText.data(); }

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Dec(int64_t v) { return std::to_string(v); }

// Terms nest in each other (%%%0, [[1]], ((("f")))...). A script is text
// anyone can write, so the depth is bounded before it can exhaust the stack.
constexpr int kMaxReaderNesting = 256;

// Counts one term level. The constructor fails at the limit and the destructor counts back down,
// so the depth stays balanced whether a term returns or fails. Copying is deleted so that each
// level is counted down exactly once.
class NestingGuard {
 public:
  explicit NestingGuard(Engine& e) : e_(e) {
    // Thrown before counting this level: the guards of the outer levels
    // count back down as the error unwinds them.
    if (e_.script.reader.nesting >= kMaxReaderNesting) Fail(e_, "エラー", "式の入れ子が深すぎます。");
    ++e_.script.reader.nesting;
  }
  ~NestingGuard() { --e_.script.reader.nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  Engine& e_;
};

}  // namespace

char Peek(const Engine& e) { return Text(e)[e.script.scriptPos]; }

char SkipBlanks(Engine& e) {
  const char* t = Text(e);
  int& pos = e.script.scriptPos;
  while (IsBlank(t[pos])) ++pos;
  return t[pos];
}

char SkipWhite(Engine& e) {
  const char* t = Text(e);
  int& pos = e.script.scriptPos;
  while (IsBlank(t[pos]) || t[pos] == '\n') ++pos;
  return t[pos];
}

char ExpectComma(Engine& e) {
  if (SkipBlanks(e) != ',') Fail(e, "構文エラー", "コンマが必要なところにコンマが有りません。");
  ++e.script.scriptPos;
  return SkipBlanks(e);
}

// An identifier starts with a letter or '_' and digits are taken only after the first byte, so
// "a1" is one token but "1a" reads as empty. Bytes are lower-cased before the test, so "Foo"
// becomes "foo". A token longer than kMaxTokenBytes is fatal.
void ReadToken(Engine& e, std::string& out) {
  out.clear();
  const char* t = Text(e);
  int& pos = e.script.scriptPos;
  while (IsBlank(t[pos])) ++pos;
  for (;;) {
    char c = AsciiLower(t[pos]);
    bool ok = (c >= 'a' && c <= 'z') || c == '_' || (!out.empty() && IsDigit(c));
    if (!ok) break;
    if (out.size() >= static_cast<size_t>(kMaxTokenBytes))
      Fail(e, "命令エラー", "長すぎるトークンです:%s", {out});
    out += c;
    ++pos;
  }
  while (IsBlank(t[pos])) ++pos;
}

std::string ReadToken(Engine& e) {
  std::string s;
  ReadToken(e, s);
  return s;
}

// "*abc" and a string expression such as "*abc" both give "abc". Fail does not return, so no
// return follows the last error.
std::string ReadLabelRef(Engine& e) {
  char c = SkipBlanks(e);
  if (c == '*') {
    ++e.script.scriptPos;
    return ReadToken(e);
  }
  if (c == '"' || c == '$') {
    std::string s = EvalString(e);
    if (s.empty() || s[0] != '*')
      Fail(e, "実行時エラー",
           "ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。");
    return s.substr(1);
  }
  Fail(e, "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。");
}

void TraceNumVar(Engine& e, int n, int32_t value) {
  TraceAccess(e, Format("数字変数%%%dへアクセス：値%d", {Dec(n), Dec(value)}));
}

// The blanks skipped are space and '\t' through '\r'. Digits accumulate in an unsigned value so
// overflow wraps instead of being undefined: "-5" gives 0u - 5, which is -5 once cast back.
int32_t AtoiBytes(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint32_t v = 0;
  while (i < s.size() && IsDigit(s[i])) v = v * 10u + static_cast<uint32_t>(s[i++] - '0');
  return static_cast<int32_t>(negative ? 0u - v : v);
}

// The first byte chooses the form: '?' an array element, '%' a numeric variable, '[' a full
// expression, a digit or sign a literal, and anything else a numeric alias.
int32_t ReadNumTerm(Engine& e) {
  NestingGuard nesting(e);
  ScriptState& s = e.script;
  const char* t = Text(e);
  int& pos = s.scriptPos;
  char c = SkipBlanks(e);
  if (c == '?') {
    ++pos;
    ArrayRef ref = ReadArrayRef(e, ArrayRefMode::Check);
    int32_t v = ArrayElement(ref);
    if (e.host.debugWindowOpen)
      TraceAccess(e, Format("配列変数?%dへアクセス：値%d", {Dec(ref.number), Dec(v)}));
    return v;
  }
  if (c == '%') {
    ++pos;
    // The variable number is itself a term, so %%3 reads %3 and uses its value as the number of
    // the variable to read.
    int32_t n = ReadNumTerm(e);
    if (n < 0 || n >= kVarCount) Fail(e, "エラー", "変数番号が範囲外をさしています。");
    SkipBlanks(e);
    int32_t v = s.vars.numVars[n];
    if (e.host.debugWindowOpen) TraceNumVar(e, n, v);
    return v;
  }
  if (c == '[') {
    ++pos;
    int32_t v = EvalNumber(e);
    if (SkipBlanks(e) != ']') Fail(e, "エラー", "数値の記述に間違いがあります");
    ++pos;
    if (e.host.debugWindowOpen) TraceAccess(e, Format("[]内の式の値%d", {Dec(v)}));
    SkipBlanks(e);
    return v;
  }
  if (IsDigit(c) || c == '+' || c == '-') {
    bool negative = false;
    if (c == '-') {
      negative = true;
      ++pos;
    }
    uint32_t v = 0;
    int digits = 0;
    while (IsDigit(t[pos])) {
      // A nineteenth digit is fatal. The message shows the eighteen digits just read.
      if (digits == 18) Fail(e, "構文エラー", "数字が長すぎます。:%s", {std::string_view(t + pos - 18, 18)});
      v = v * 10u + static_cast<uint32_t>(t[pos] - '0');
      ++digits;
      ++pos;
    }
    SkipBlanks(e);
    return static_cast<int32_t>(negative ? 0u - v : v);
  }
  // The shared reader token buffer is reused rather than allocating a string per alias.
  ReadToken(e, e.script.reader.token);
  auto it = s.defs.numAliases.find(e.script.reader.token);
  if (it == s.defs.numAliases.end()) Fail(e, "構文エラー", "数字がくるべきところに数字がありません。");
  if (e.host.debugWindowOpen)
    TraceAccess(e, Format("エイリアス%sへアクセス：値%d", {it->first, Dec(it->second)}));
  return it->second;
}

// Forms: a quoted literal with no escapes, where a line feed inside it is fatal; $n; ("file") or
// [*label] followed by two string terms, one chosen by presence in the file or label log; or a
// string alias.
void ReadStrTerm(Engine& e, std::string& out) {
  NestingGuard nesting(e);
  ScriptState& s = e.script;
  const char* t = Text(e);
  int& pos = s.scriptPos;
  char c = SkipBlanks(e);
  out.clear();
  if (c == '"') {
    ++pos;
    while (t[pos] != '"' && t[pos] != '\0') {
      if (t[pos] == '\n') Fail(e, "構文エラー", "文字列中に改行が有ります。");
      if (out.size() >= static_cast<size_t>(kMaxStringBytes))
        Fail(e, "構文エラー", "文字列が長すぎます。:%s", {out});
      out += t[pos++];
    }
    // An unterminated literal is accepted when the text ends.
    if (t[pos] == '"') ++pos;
  } else if (c == '$') {
    ++pos;
    int32_t n = ReadNumTerm(e);
    if (n < 0 || n >= kVarCount) Fail(e, "エラー", "文字列変数番号が範囲外です。");
    out = s.vars.strVars[n];
    if (e.host.debugWindowOpen)
      TraceAccess(e, Format("文字列変数$%dへアクセス：値\"%s\"", {Dec(n), out}));
  } else if (c == '(' || c == '[') {
    ++pos;
    bool fileForm = c == '(';
    std::string name;
    if (fileForm) ReadStrTerm(e, name);
    else name = ReadLabelRef(e);
    if (SkipBlanks(e) != (fileForm ? ')' : ']'))
      Fail(e, "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。");
    ++pos;
    std::string ifPresent, ifAbsent;
    // Both alternatives are always read, so scriptPos ends after the second whichever one is
    // chosen. For example, ("a.txt") "yes" "no" gives "yes" when a.txt is in the file log.
    ReadStrTerm(e, ifPresent);
    ReadStrTerm(e, ifAbsent);
    bool present = LogHas(fileForm ? e.storage.fileLog : e.storage.labelLog, name);
    out = present ? std::move(ifPresent) : std::move(ifAbsent);
  } else {
    ReadToken(e, e.script.reader.token);
    auto it = s.defs.strAliases.find(e.script.reader.token);
    if (it == s.defs.strAliases.end())
      Fail(e, "構文エラー", "文字列が来るべきところに文字列がありません。");
    out = it->second;
  }
  SkipBlanks(e);
}

std::string EvalString(Engine& e) {
  std::string result, term;
  ReadStrTerm(e, result);
  // Peek does not skip blanks; the term reader already ends with SkipBlanks, which is why "a" +
  // "b" joins.
  while (Peek(e) == '+') {
    ++e.script.scriptPos;
    ReadStrTerm(e, term);
    result += term;
    if (result.size() > static_cast<size_t>(kMaxStringBytes))
      Fail(e, "エラー", "文字列が長すぎます。");
  }
  return result;
}

// The digits are packed high to low, so "ff0000" gives 0xFF0000 = 16711680.
std::optional<int32_t> ParseHexColour(std::string_view six) {
  if (six.size() < 6) return std::nullopt;
  int32_t v = 0;
  for (size_t i = 0; i < 6; ++i) {
    const char c = six[i];
    const int d = (c >= '0' && c <= '9')   ? c - '0'
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                           : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + d;
  }
  return v;
}

// The literal form is read from the text itself. Otherwise a string expression is evaluated and
// its first byte is dropped before parsing; a string of one byte or none parses as empty and is
// fatal.
int32_t ReadColor(Engine& e) {
  auto parse = [&](std::string_view six) {
    const std::optional<int32_t> v = ParseHexColour(six);
    if (!v)
      Fail(e, "構文エラー",
           "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
    return *v;
  };
  if (Peek(e) == '#') {
    // The NUL at the end of the text stops the digits before the buffer ends.
    const char* t = Text(e) + e.script.scriptPos + 1;
    size_t n = 0;
    while (n < 6 && t[n]) ++n;
    int32_t v = parse(std::string_view(t, n));
    e.script.scriptPos += 7;
    return v;
  }
  std::string s = EvalString(e);
  return parse(s.size() > 1 ? std::string_view(s).substr(1) : std::string_view());
}

// The number term comes first, then any count of [expression] subscripts. NoCheck returns without
// an array pointer. Check requires as many subscripts as dimensions and RowOfLast one fewer, and
// each subscript must lie in 0..max.
ArrayRef ReadArrayRef(Engine& e, ArrayRefMode mode) {
  ScriptState& s = e.script;
  int& pos = s.scriptPos;
  ArrayRef ref;
  ref.number = ReadNumTerm(e);
  SkipBlanks(e);
  while (Peek(e) == '[') {
    ++pos;
    ref.subscripts.push_back(EvalNumber(e));
    if (SkipBlanks(e) != ']') Fail(e, "エラー", "配列変数指定が間違っています。");
    ++pos;
  }
  SkipBlanks(e);
  if (mode == ArrayRefMode::NoCheck) return ref;
  auto it = s.defs.arrayIndex.find(ref.number);
  size_t wanted = ref.subscripts.size() + (mode == ArrayRefMode::RowOfLast ? 1 : 0);
  if (it == s.defs.arrayIndex.end() || s.defs.arrays[it->second].maxIndex.size() != wanted)
    Fail(e, "エラー", "配列の添字指定が間違っています。");
  ref.array = &s.defs.arrays[it->second];
  for (size_t k = 0; k < ref.subscripts.size(); ++k) {
    int32_t v = ref.subscripts[k], max = ref.array->maxIndex[k];
    // Negative subscripts are out of range as well: they would address
    // memory before the array.
    if (v > max || v < 0)
      Fail(e, "エラー", "配列の添字が宣言された範囲を超えています（第%d次元 最大値%d 指定値%d）",
           {Dec(k + 1), Dec(max), Dec(v)});
  }
  return ref;
}

// Row-major index: for maxIndex {2,3} and subscripts {1,2}, the index is 1*4+2 = 6. A missing last
// subscript, as in RowOfLast, counts as 0 and gives the row's first element. ref.array must be
// set.
int32_t& ArrayElement(const ArrayRef& ref) {
  const ScriptArray& a = *ref.array;
  size_t index = 0;
  for (size_t k = 0; k < a.maxIndex.size(); ++k) {
    size_t sub = k < ref.subscripts.size() ? static_cast<size_t>(ref.subscripts[k]) : 0;
    index = index * (static_cast<size_t>(a.maxIndex[k]) + 1) + sub;
  }
  return ref.array->elements[index];
}

int ReadNumVarNumber(Engine& e) {
  ++e.script.scriptPos;  // the '%'
  int32_t n = ReadNumTerm(e);
  if (n < 0 || n >= kVarCount) Fail(e, "エラー", "変数番号が範囲外をさしています。");
  return n;
}

int ReadStrVarNumber(Engine& e) {
  ++e.script.scriptPos;  // the '$'
  int32_t n = ReadNumTerm(e);
  if (n < 0 || n >= kVarCount) Fail(e, "エラー", "文字列変数番号が範囲外です。");
  return n;
}

// All limited variables are clamped, not only the one stored. The maximum is applied before the
// minimum, so the minimum wins when it exceeds the maximum.
void ApplyIntLimits(Engine& e) {
  ScriptState& s = e.script;
  for (int n : s.defs.limitedVars) {
    int32_t& v = s.vars.numVars[n];
    if (v > s.defs.intMax[n]) v = s.defs.intMax[n];
    if (v < s.defs.intMin[n]) v = s.defs.intMin[n];
  }
}

// n is not range-checked here.
void SetNumVar(Engine& e, int n, int32_t value) {
  e.script.vars.numVars[n] = value;
  if (!e.script.defs.limitedVars.empty()) ApplyIntLimits(e);
}

}  // namespace vrt
