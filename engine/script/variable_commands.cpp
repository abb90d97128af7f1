// Commands on variables and strings: assignment and arithmetic, string
// handling, the declarations of the definition section (arrays, limits,
// aliases) and the readers of a subroutine's arguments and of a text tag.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/random.h"
#include "core/errors.h"
#include "platform/encoding.h"
#include "core/commands.h"
#include "script/command_rows.h"
#include "script/call_stack.h"
#include "script/readers.h"

namespace vrt {
namespace {

constexpr double kRadiansPerDegree = 0.01745329277777778;  // 3.1415927 / 180
// All declared arrays together hold at most this many elements (64 MiB).
constexpr uint64_t kMaxArrayElements = 16777216;

std::string Dec(int64_t v) { return std::to_string(v); }

int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// `%` and a variable number; any other first byte is the command's own
// syntax error.
int ReadNumTarget(Engine& e, std::string_view wrongUtf8) {
  if (SkipBlanks(e) != '%') Fail(e, "構文エラー", wrongUtf8);
  return ReadNumVarNumber(e);
}

int ReadStrTarget(Engine& e, std::string_view wrongUtf8) {
  if (SkipBlanks(e) != '$') Fail(e, "構文エラー", wrongUtf8);
  return ReadStrVarNumber(e);
}

// The common `%v, num` argument list.
std::pair<int, int32_t> ReadVarAndNumber(Engine& e, std::string_view wrongUtf8) {
  int v = ReadNumTarget(e, wrongUtf8);
  ExpectComma(e);
  return {v, EvalNumber(e)};
}

// A result in thousandths, rounded half away from zero; tan near its poles
// saturates at the int32 range instead of overflowing the conversion.
int32_t Thousandths(double x) {
  double v = std::round(x * 1000.0);
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// The pieces of `text` between separator bytes; a separator byte that is
// the second byte of a two-byte character does not split.
std::vector<std::string> SplitBytes(const std::string& text, char sep) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsSjisLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      pieces.back() += text.substr(i++, 2);
    } else if (text[i] == sep) {
      pieces.emplace_back();
    } else {
      pieces.back() += text[i];
    }
  }
  return pieces;
}

// A `$s` or `%v` target of split, gettag and getparam.
struct Target {
  char kind;  // '$' or '%'
  int number;
};

// Reads `target, target, ...` up to the end of the list; `wrongUtf8` is the
// error (caption "エラー") for a target that is neither kind.
std::vector<Target> ReadTargets(Engine& e, std::string_view wrongUtf8) {
  std::vector<Target> targets;
  for (;;) {
    char c = SkipBlanks(e);
    if (c == '$') targets.push_back({'$', ReadStrVarNumber(e)});
    else if (c == '%') targets.push_back({'%', ReadNumVarNumber(e)});
    else Fail(e, "エラー", wrongUtf8);
    if (SkipBlanks(e) != ',') return targets;
    ExpectComma(e);
  }
}

// Stores split pieces: strings as they are, numbers read like atoi; the
// targets left over when the pieces run out get empty strings and 0. No
// limits are applied.
void StorePieces(Engine& e, const std::vector<Target>& targets,
                 const std::vector<std::string>& pieces) {
  ScriptState& s = e.script;
  for (size_t i = 0; i < targets.size(); ++i) {
    std::string piece = i < pieces.size() ? pieces[i] : std::string();
    if (targets[i].kind == '$') s.vars.strVars[targets[i].number] = std::move(piece);
    else s.vars.numVars[targets[i].number] = AtoiBytes(piece);
  }
}

// The separator of split and splitnum: exactly one byte.
char ReadSeparator(Engine& e) {
  std::string sep = EvalString(e);
  if (sep.size() != 1) Fail(e, "エラー", "splitの分割文字は一文字です");
  return sep[0];
}

// The return offset of the subroutine frame on top of the call stack, which
// `command` reads its caller's text from; a loop frame or an empty stack
// has no caller text.
int32_t& CallerOffset(Engine& e, std::string_view command) {
  ScriptState& s = e.script;
  if (s.session.callDepth == 0 || !IsScriptOffset(e, s.session.callStack[s.session.callDepth - 1]))
    Fail(e, "エラー", "%sはサブルーチンの中で使ってください。", {command});
  return s.session.callStack[s.session.callDepth - 1];
}

// ---- Assignment and arithmetic -------------------------------------------

void cmd_mov(Engine& e) {
  ScriptState& s = e.script;
  char c = SkipBlanks(e);
  if (c == '%') {
    int v = ReadNumVarNumber(e);
    ExpectComma(e);
    SetNumVar(e, v, EvalNumber(e));
  } else if (c == '$') {
    int v = ReadStrVarNumber(e);
    ExpectComma(e);
    s.vars.strVars[v] = EvalString(e);
  } else if (c == '?') {
    ++s.scriptPos;
    ArrayRef ref = ReadArrayRef(e, ArrayRefMode::Check);
    ExpectComma(e);
    int32_t value = EvalNumber(e);
    ArrayElement(ref) = value;
    ApplyIntLimits(e);  // as every storing command does, though arrays have no limits
  } else {
    Fail(e, "構文エラー", "movの第一引数は数字／文字変数／配列です。");
  }
}

// mov3 ... mov10. Kept from the original engine: each value is stored as
// soon as it is read, so a later value that names an earlier target sees the
// new value.
template <int N>
void cmd_movn(Engine& e) {
  if (SkipBlanks(e) != '%') Fail(e, "構文エラー", "mov%dの第一引数は数字変数です。", {Dec(N)});
  int v = ReadNumVarNumber(e);
  if (v + N - 1 >= kVarCount) Fail(e, "エラー", "変数番号が範囲外をさしています。");
  for (int i = 0; i < N; ++i) {
    ExpectComma(e);
    e.script.vars.numVars[v + i] = EvalNumber(e);
  }
  ApplyIntLimits(e);
}

// movl ?a[s1]...[sn-1], x0, x1, ...: one value per index of the last
// dimension, from 0 to its maximum, each stored as it is read (as mov3 does).
void cmd_movl(Engine& e) {
  if (SkipBlanks(e) != '?') Fail(e, "エラー", "movlの第一引数は?数字です。");
  ++e.script.scriptPos;
  ArrayRef ref = ReadArrayRef(e, ArrayRefMode::RowOfLast);
  int32_t* row = &ArrayElement(ref);
  const int32_t count = ref.array->maxIndex.back() + 1;
  for (int32_t i = 0; i < count; ++i) {
    ExpectComma(e);
    row[i] = EvalNumber(e);
  }
  ApplyIntLimits(e);
}

void cmd_add(Engine& e) {
  ScriptState& s = e.script;
  char c = SkipBlanks(e);
  if (c == '$') {
    int v = ReadStrVarNumber(e);
    ExpectComma(e);
    std::string tail = EvalString(e);
    // Kept: the sum may not reach 8,190 bytes, one less than a plain string.
    if (s.vars.strVars[v].size() + tail.size() >= static_cast<size_t>(kMaxStringBytes))
      Fail(e, "エラー", "足し合わせた結果の文字列が長すぎます。");
    s.vars.strVars[v] += tail;
    return;
  }
  if (c != '%') Fail(e, "構文エラー", "addの第一引数は数字／文字変数です。");
  int v = ReadNumVarNumber(e);
  ExpectComma(e);
  int32_t n = EvalNumber(e);
  SetNumVar(e, v, Wrap(U(s.vars.numVars[v]) + U(n)));
}

void cmd_sub(Engine& e) {
  auto [v, n] = ReadVarAndNumber(e, "subの第一引数は数字変数です。");
  SetNumVar(e, v, Wrap(U(e.script.vars.numVars[v]) - U(n)));
}

void cmd_mul(Engine& e) {
  auto [v, n] = ReadVarAndNumber(e, "mulの第一引数は数字変数です。");
  SetNumVar(e, v, Wrap(U(e.script.vars.numVars[v]) * U(n)));
}

void cmd_div(Engine& e) {
  auto [v, n] = ReadVarAndNumber(e, "divの第一引数は数字変数です。");
  if (n == 0) Fail(e, "０除算エラー", "０で除算しました。");
  int32_t x = e.script.vars.numVars[v];
  // The one quotient that does not fit wraps to itself.
  SetNumVar(e, v, (x == INT32_MIN && n == -1) ? INT32_MIN : x / n);
}

void cmd_mod(Engine& e) {
  auto [v, n] = ReadVarAndNumber(e, "modの第一引数は数字変数です。");
  if (n == 0) Fail(e, "０除算エラー", "０で剰余演算しました。");
  int32_t x = e.script.vars.numVars[v];
  SetNumVar(e, v, n == -1 ? 0 : x % n);
}

void cmd_inc(Engine& e) {
  int v = ReadNumTarget(e, "incの引数は数字変数です。");
  SetNumVar(e, v, Wrap(U(e.script.vars.numVars[v]) + 1u));
}

void cmd_dec(Engine& e) {
  int v = ReadNumTarget(e, "decの引数は数字変数です。");
  SetNumVar(e, v, Wrap(U(e.script.vars.numVars[v]) - 1u));
}

void cmd_rnd(Engine& e) {
  auto [v, n] = ReadVarAndNumber(e, "rndの第一引数は数字変数です。");
  if (n == 0) Fail(e, "エラー", "rndの範囲に０が指定されました。");
  SetNumVar(e, v, NextRandom(e.host.randSeed) % n);
}

void cmd_rnd2(Engine& e) {
  auto [v, low] = ReadVarAndNumber(e, "rnd2の第一引数は数字変数です。");
  ExpectComma(e);
  int32_t high = EvalNumber(e);
  int64_t span = int64_t{high} - low + 1;
  if (span <= 0)
    Fail(e, "エラー", "rnd2の範囲指定が間違っています（最小値%d 最大値%d）", {Dec(low), Dec(high)});
  SetNumVar(e, v, static_cast<int32_t>(NextRandom(e.host.randSeed) % span + low));
}

void cmd_sin(Engine& e) {
  auto [v, deg] = ReadVarAndNumber(e, "sinの第一引数は数字変数です。");
  SetNumVar(e, v, Thousandths(std::sin(deg * kRadiansPerDegree)));
}

void cmd_cos(Engine& e) {
  auto [v, deg] = ReadVarAndNumber(e, "cosの第一引数は数字変数です。");
  SetNumVar(e, v, Thousandths(std::cos(deg * kRadiansPerDegree)));
}

void cmd_tan(Engine& e) {
  auto [v, deg] = ReadVarAndNumber(e, "tanの第一引数は数字変数です。");
  SetNumVar(e, v, Thousandths(std::tan(deg * kRadiansPerDegree)));
}

// intlimit n, min, max: n is a plain numeric term; a maximum of -1 removes
// the limit. The values are clamped by the next command that stores one.
void cmd_intlimit(Engine& e) {
  ScriptState& s = e.script;
  int32_t n = ReadNumTerm(e);
  ExpectComma(e);
  int32_t low = EvalNumber(e);
  ExpectComma(e);
  int32_t high = EvalNumber(e);
  if (n < 0 || n >= kVarCount) Fail(e, "エラー", "変数番号が範囲外をさしています。");
  s.defs.intMin[n] = low;
  s.defs.intMax[n] = high;
  auto listed = std::find(s.defs.limitedVars.begin(), s.defs.limitedVars.end(), n);
  if (high == -1 && listed != s.defs.limitedVars.end()) s.defs.limitedVars.erase(listed);
  if (high != -1 && listed == s.defs.limitedVars.end()) s.defs.limitedVars.push_back(n);
}

// ---- Strings ---------------------------------------------------------------

void cmd_len(Engine& e) {
  int v = ReadNumTarget(e, "lenの第一引数は数字変数です。");
  ExpectComma(e);
  std::string text = EvalString(e);
  e.script.vars.numVars[v] = static_cast<int32_t>(text.size());
}

// mid $s, text, start, count: bytes, not characters; a negative start counts
// as 0.
void cmd_mid(Engine& e) {
  int v = ReadStrTarget(e, "midの第一引数は文字変数です。");
  ExpectComma(e);
  std::string text = EvalString(e);
  ExpectComma(e);
  int32_t start = EvalNumber(e);
  ExpectComma(e);
  int32_t count = EvalNumber(e);
  size_t from = static_cast<size_t>(std::max(start, 0));
  if (count <= 0 || from >= text.size()) e.script.vars.strVars[v].clear();
  else e.script.vars.strVars[v] = text.substr(from, static_cast<size_t>(count));
}

void cmd_cmp(Engine& e) {
  int v = ReadNumTarget(e, "cmpの第一引数は数字変数です。");
  ExpectComma(e);
  std::string a = EvalString(e);
  ExpectComma(e);
  std::string b = EvalString(e);
  int order = a.compare(b);  // byte-wise on unsigned bytes, as memcmp
  e.script.vars.numVars[v] = order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void cmd_itoa(Engine& e) {
  int v = ReadStrTarget(e, "itoaの第一引数は文字変数です。");
  ExpectComma(e);
  int32_t n = EvalNumber(e);
  e.script.vars.strVars[v] = std::to_string(n);
}

// itoa2: full-width digits (0x82 0x4F..0x58) and full-width minus (0x81 0x7C).
void cmd_itoa2(Engine& e) {
  // Kept: itoa2 reports its first argument under itoa's name.
  int v = ReadStrTarget(e, "itoaの第一引数は文字変数です。");
  ExpectComma(e);
  int64_t n = EvalNumber(e);
  std::string out = n < 0 ? "\x81\x7C" : "";
  for (char d : std::to_string(n < 0 ? -n : n)) {
    out += '\x82';
    out += static_cast<char>(0x4F + (d - '0'));
  }
  e.script.vars.strVars[v] = std::move(out);
}

void cmd_atoi(Engine& e) {
  int v = ReadNumTarget(e, "atoiの第一引数は数字変数です。");
  ExpectComma(e);
  std::string text = EvalString(e);
  e.script.vars.numVars[v] = AtoiBytes(text);
}

void cmd_split(Engine& e) {
  std::string text = EvalString(e);
  ExpectComma(e);
  char sep = ReadSeparator(e);
  ExpectComma(e);
  std::vector<Target> targets =
      ReadTargets(e, "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）");
  StorePieces(e, targets, SplitBytes(text, sep));
}

// splitnum: split with a numeric argument after the separator that is read
// and has no effect.
void cmd_splitnum(Engine& e) {
  std::string text = EvalString(e);
  ExpectComma(e);
  char sep = ReadSeparator(e);
  ExpectComma(e);
  EvalNumber(e);
  ExpectComma(e);
  std::vector<Target> targets =
      ReadTargets(e, "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）");
  StorePieces(e, targets, SplitBytes(text, sep));
}

// ---- Declarations ------------------------------------------------------------

// dim ?n[max1][max2]...: the bracketed numbers are the highest indexes.
void cmd_dim(Engine& e) {
  ScriptState& s = e.script;
  if (SkipBlanks(e) != '?') Fail(e, "エラー", "Dim文の第一引数は~数字です。");
  ++s.scriptPos;
  ArrayRef decl = ReadArrayRef(e, ArrayRefMode::NoCheck);
  if (s.defs.arrayIndex.count(decl.number)) Fail(e, "エラー", "配列変数の二重宣言です。");
  if (s.defs.arrays.size() >= static_cast<size_t>(kMaxArrays))
    Fail(e, "エラー", "配列変数が多すぎます。");
  size_t dims = decl.subscripts.size();
  if (dims == 0 || dims > static_cast<size_t>(kMaxDimensions))
    Fail(e, "エラー", "配列の次元数は1から20までです（指定値%d）", {Dec(dims)});
  uint64_t total = 0;
  for (const ScriptArray& a : s.defs.arrays) total += a.elements.size();
  uint64_t count = 1;
  for (int32_t max : decl.subscripts) {
    if (max < 0) Fail(e, "エラー", "配列の添字の最大値が負です（指定値%d）", {Dec(max)});
    count *= static_cast<uint64_t>(max) + 1;
    if (total + count > kMaxArrayElements) Fail(e, "エラー", "配列変数の要素数が多すぎます。");
  }
  s.defs.arrayIndex.emplace(decl.number, static_cast<int>(s.defs.arrays.size()));
  s.defs.arrays.push_back({decl.number, std::move(decl.subscripts), std::vector<int32_t>(count, 0)});
}

void cmd_numalias(Engine& e) {
  ScriptState& s = e.script;
  std::string name = ReadToken(e);
  ExpectComma(e);
  int32_t value = EvalNumber(e);
  if (name.empty()) Fail(e, "構文エラー", "数字エイリアスの名前がありません。");
  if (s.defs.numAliases.count(name))
    Fail(e, "エラー", "数字エイリアス%sが二重定義されています。", {name});
  if (s.defs.numAliasOrder.size() >= static_cast<size_t>(kMaxAliases))
    Fail(e, "エラー", "数字エイリアスが多すぎます。");
  s.defs.numAliases.emplace(name, value);
  s.defs.numAliasOrder.push_back(std::move(name));
}

void cmd_stralias(Engine& e) {
  ScriptState& s = e.script;
  std::string name = ReadToken(e);
  ExpectComma(e);
  std::string value = EvalString(e);
  if (name.empty()) Fail(e, "構文エラー", "文字列エイリアスの名前がありません。");
  if (s.defs.strAliases.count(name))
    Fail(e, "エラー", "文字列エイリアス%sが二重定義されています。", {name});
  if (s.defs.strAliasOrder.size() >= static_cast<size_t>(kMaxAliases))
    Fail(e, "エラー", "文字列エイリアスが多すぎます。");
  s.defs.strAliases.emplace(name, std::move(value));
  s.defs.strAliasOrder.push_back(std::move(name));
}

// ---- Subroutine arguments --------------------------------------------------

// One argument of a user command as getparam's target asks for it.
struct Param {
  char kind;   // '$', '%', 'i' (i%v) or 's' (s%v)
  int target;  // the variable getparam stores into
  int32_t number = 0;
  std::string text;
};

// Reads one target of getparam's own list at scriptPos.
Param ReadParamTarget(Engine& e) {
  const std::string& t = e.script.program.scriptText;
  int& pos = e.script.scriptPos;
  char c = SkipBlanks(e);
  if (c == '$') return {'$', ReadStrVarNumber(e), 0, {}};
  if (c == '%') return {'%', ReadNumVarNumber(e), 0, {}};
  char prefix = static_cast<char>(c | 0x20);  // i% and s% in either case
  if ((prefix == 'i' || prefix == 's') && t[pos + 1] == '%') {
    ++pos;
    return {prefix, ReadNumVarNumber(e), 0, {}};
  }
  Fail(e, "エラー", "getparam指定が間違っています。");
}

// Reads the caller's argument for `p` at scriptPos.
void ReadParamValue(Engine& e, Param& p) {
  char c = SkipBlanks(e);
  if (p.kind == '$') {
    p.text = c == '*' ? "*" + ReadLabelRef(e) : EvalString(e);
  } else if (p.kind == '%') {
    p.number = EvalNumber(e);
  } else if (p.kind == 'i') {
    if (c != '%') Fail(e, "エラー", "数字変数があるべきところで数字変数がありません");
    p.number = ReadNumVarNumber(e);
  } else {
    if (c != '$') Fail(e, "エラー", "文字列変数があるべきところで文字列変数がありません");
    p.number = ReadStrVarNumber(e);
  }
}

// getparam target, ...: reads the current user command's arguments from the
// caller's text, then moves the return offset behind the ones it read. All
// arguments are read before any target is stored; no limits are applied.
void cmd_getparam(Engine& e) {
  ScriptState& s = e.script;
  int32_t& caller = CallerOffset(e, "getparam");
  int own = s.scriptPos, at = caller;
  std::vector<Param> params;
  for (bool more = true; more;) {
    params.push_back(ReadParamTarget(e));
    more = SkipBlanks(e) == ',';
    if (more) ExpectComma(e);
    own = std::exchange(s.scriptPos, at);
    if (params.size() > 1) ExpectComma(e);
    ReadParamValue(e, params.back());
    at = std::exchange(s.scriptPos, own);
    // Each argument is stored as soon as it is read, as the original engine
    // does: a later argument that names an earlier target sees its new value.
    const Param& p = params.back();
    if (p.kind == '$') s.vars.strVars[p.target] = p.text;
    else s.vars.numVars[p.target] = p.number;
  }
  caller = at;
}

// The position after a tag that opens at `open`: past its closing ']' and
// any further ']' directly after it.
int AfterTag(const std::string& text, int open) {
  int end = open + 1;
  // A two-byte character may have ']' as its second byte.
  while (text[end] != ']' && text[end] != '\0')
    end += (IsSjisLead(static_cast<unsigned char>(text[end])) && text[end + 1] != '\0') ? 2 : 1;
  while (text[end] == ']') ++end;
  return end;
}

// Stores the tag's elements into the targets; a target past the last element
// is cleared. A numeric element is read as a numeric term where it stands in
// the script, right after the tag's '[' at `open`.
void StoreTagElements(Engine& e, const std::vector<Target>& targets,
                      const std::vector<std::string>& elements, int open) {
  ScriptState& s = e.script;
  int own = s.scriptPos, elementStart = open + 1;
  for (size_t i = 0; i < targets.size(); ++i) {
    std::string element = i < elements.size() ? elements[i] : std::string();
    if (targets[i].kind == '$') {
      s.vars.strVars[targets[i].number] = element;
    } else if (element.empty()) {
      s.vars.numVars[targets[i].number] = 0;
    } else {
      s.scriptPos = elementStart;
      s.vars.numVars[targets[i].number] = ReadNumTerm(e);
    }
    elementStart += static_cast<int>(element.size()) + 1;
  }
  s.scriptPos = own;
}

// gettag target, ...: the elements of the current text line's tag, split at
// '/', go to the targets in order, and the return offset moves behind the
// tag. When the caller is not at a tag every target is cleared.
void cmd_gettag(Engine& e) {
  ScriptState& s = e.script;
  int32_t& caller = CallerOffset(e, "gettag");
  std::vector<Target> targets = ReadTargets(e, "gettag指定が間違っています。");
  if (s.program.scriptText[caller] != '[') {
    StoreTagElements(e, targets, {}, caller);
    return;
  }
  StoreTagElements(e, targets, SplitBytes(s.session.tagString, '/'), caller);
  caller = AfterTag(s.program.scriptText, caller);
}

constexpr CommandRow kRows[] = {
    {"mov",      Avail::Both,       cmd_mov},
    {"mov3",     Avail::Both,       cmd_movn<3>},
    {"mov4",     Avail::Both,       cmd_movn<4>},
    {"mov5",     Avail::Both,       cmd_movn<5>},
    {"mov6",     Avail::Both,       cmd_movn<6>},
    {"mov7",     Avail::Both,       cmd_movn<7>},
    {"mov8",     Avail::Both,       cmd_movn<8>},
    {"mov9",     Avail::Both,       cmd_movn<9>},
    {"mov10",    Avail::Both,       cmd_movn<10>},
    {"movl",     Avail::Both,       cmd_movl},
    {"add",      Avail::Both,       cmd_add},
    {"sub",      Avail::Both,       cmd_sub},
    {"mul",      Avail::Both,       cmd_mul},
    {"div",      Avail::Both,       cmd_div},
    {"mod",      Avail::Both,       cmd_mod},
    {"inc",      Avail::Both,       cmd_inc},
    {"dec",      Avail::Both,       cmd_dec},
    {"rnd",      Avail::Both,       cmd_rnd},
    {"rnd2",     Avail::Both,       cmd_rnd2},
    {"sin",      Avail::Both,       cmd_sin},
    {"cos",      Avail::Both,       cmd_cos},
    {"tan",      Avail::Both,       cmd_tan},
    {"intlimit", Avail::DefineOnly, cmd_intlimit},
    {"len",      Avail::Both,       cmd_len},
    {"mid",      Avail::Both,       cmd_mid},
    {"cmp",      Avail::Both,       cmd_cmp},
    {"itoa",     Avail::Both,       cmd_itoa},
    {"itoa2",    Avail::Both,       cmd_itoa2},
    {"atoi",     Avail::Both,       cmd_atoi},
    {"split",    Avail::Both,       cmd_split},
    {"splitnum", Avail::Both,       cmd_splitnum},
    {"dim",      Avail::DefineOnly, cmd_dim},
    {"numalias", Avail::DefineOnly, cmd_numalias},
    {"stralias", Avail::DefineOnly, cmd_stralias},
    {"getparam", Avail::Both,       cmd_getparam},
    {"gettag",   Avail::Both,       cmd_gettag},
};

}  // namespace

std::span<const CommandRow> VariableCommands() { return kRows; }

}  // namespace vrt
