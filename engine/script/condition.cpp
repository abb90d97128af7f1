// Condition lists of `if` and `notif`: items joined all by && or all by ||.
#include <cstring>

#include "core/engine.h"
#include "core/errors.h"
#include "script/readers.h"
#include "storage/name_log.h"

namespace vrt {
namespace {

// Every malformed condition ends in this one fatal error.
[[noreturn]] void BadCondition(Engine& e) { Fail(e, "エラー", "if条件式が間違っています。"); }

enum class Cmp : uint8_t { Eq, Ne, Gt, Ge, Lt, Le };

Cmp ReadOperator(Engine& e) {
  const char* t = e.script.program.scriptText.data();
  int& pos = e.script.scriptPos;
  // `a` is the first non-blank character and `b` the one after it, the two that can form an
  // operator.
  char a = SkipBlanks(e), b = t[pos + 1];
  auto take = [&](int n, Cmp c) {
    pos += n;
    SkipBlanks(e);
    return c;
  };
  // Both "=" and "==" mean equality, and both "!=" and "<>" mean inequality; blanks after the
  // operator are skipped.
  if (a == '=') return take(b == '=' ? 2 : 1, Cmp::Eq);
  if (a == '!' && b == '=') return take(2, Cmp::Ne);
  if (a == '<' && b == '>') return take(2, Cmp::Ne);
  if (a == '>') return b == '=' ? take(2, Cmp::Ge) : take(1, Cmp::Gt);
  if (a == '<') return b == '=' ? take(2, Cmp::Le) : take(1, Cmp::Lt);
  BadCondition(e);
}

// Only == and < are used, so one template serves both int32_t and Bytes.
template <class T>
bool Compare(const T& l, const T& r, Cmp op) {
  switch (op) {
    case Cmp::Eq: return l == r;
    case Cmp::Ne: return !(l == r);
    case Cmp::Gt: return r < l;
    case Cmp::Ge: return !(l < r);
    case Cmp::Lt: return l < r;
    case Cmp::Le: return !(r < l);
  }
  return false;
}

// Byte-wise comparison as unsigned bytes, a shorter prefix being smaller
// (std::string compares through char_traits<char>, which is unsigned).
struct Bytes {
  std::string s;
  bool operator==(const Bytes& o) const { return s == o.s; }
  bool operator<(const Bytes& o) const { return s.compare(o.s) < 0; }
};

bool ReadItem(Engine& e) {
  char c = SkipBlanks(e);
  // An item starting with 'f' or 'l' must be fchk or lchk; any other word there is a bad condition
  // rather than a number.
  if (c == 'f' || c == 'l') {
    std::string word = ReadToken(e);
    bool file = word == "fchk";
    if (!file && word != "lchk") BadCondition(e);
    if (e.host.definePass)
      Fail(e, "エラー", file ? "fchk条件式は、定義ブロックでは使えません。"
                             : "lchk条件式は、定義ブロックでは使えません。");
    if (file) return LogHas(e.storage.fileLog, EvalString(e));
    return LogHas(e.storage.labelLog, ReadLabelRef(e));
  }
  // A '"' or '$' starts a string comparison; anything else is read as a numeric one.
  if (c == '"' || c == '$') {
    Bytes left{EvalString(e)};
    Cmp op = ReadOperator(e);
    Bytes right{EvalString(e)};
    return Compare(left, right, op);
  }
  int32_t left = EvalNumber(e);
  Cmp op = ReadOperator(e);
  int32_t right = EvalNumber(e);
  return Compare(left, right, op);
}

}  // namespace

bool EvalCondition(Engine& e, bool invert) {
  int& pos = e.script.scriptPos;
  const char* t = e.script.program.scriptText.data();
  char joiner = 0;  // '&' or '|' once known
  bool any = false, all = true;
  for (;;) {
    // Each item's result is flipped when `invert` is set, which is how notif negates every item.
    bool v = ReadItem(e) != invert;
    any = any || v;
    all = all && v;
    // With && the first false item returns at once, leaving the remaining items unread for the
    // caller to skip with the rest of the line.
    if (joiner == '&' && !v) return false;
    char c = SkipBlanks(e);
    if (c != '&' && c != '|') break;
    // Mixed joiners are caught only when the reading gets that far, so "a && b || c" with a false
    // returns before the '|' is seen.
    if (joiner && joiner != c) Fail(e, "エラー", "&と|は混在させないでください。");
    if (joiner == 0 && c == '&' && !v) return false;
    joiner = c;
    ++pos;
    // A single '&' or '|' is accepted as well as a doubled one.
    if (t[pos] == c) ++pos;
  }
  // With one item and no joiner, `all` is just that item's value.
  return joiner == '|' ? any : all;
}

}  // namespace vrt
