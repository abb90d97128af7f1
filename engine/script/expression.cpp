// Numeric expressions: the text is cut into items, the items are put in
// postfix order with two precedence levels, and the postfix order is
// evaluated on a value stack. Emitting an item evaluates it at once, so no
// postfix list is built.
#include <climits>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "script/readers.h"

namespace vrt {
namespace {

enum class Kind : uint8_t { Operand, Op, Open, Close };

struct Item {
  Kind kind;
  char op;  // '+', '-', '*', '/', '%' (remainder)
  int32_t value;
};

// A vector that keeps its first elements on the stack: expressions are short
// and read once per statement, so they should not touch the heap.
template <class T, size_t N>
class SmallVec {
 public:
  void push_back(const T& v) {
    if (size_ < N) inline_[size_] = v;
    else {
      if (heap_.empty()) heap_.assign(inline_, inline_ + N);
      heap_.push_back(v);
    }
    ++size_;
  }
  void pop_back() {
    --size_;
    if (size_ >= N) heap_.pop_back();
  }
  T& operator[](size_t i) { return size_ > N ? heap_[i] : inline_[i]; }
  T& back() { return (*this)[size_ - 1]; }
  size_t size() const { return size_; }

 private:
  T inline_[N];
  std::vector<T> heap_;
  size_t size_ = 0;
};

using Items = SmallVec<Item, 32>;

constexpr int kMaxParenDepth = 256;
using Stack = SmallVec<int32_t, 32>;

[[noreturn]] void Malformed(Engine& e) { Fail(e, "エラー", "式が間違っています"); }

void Tokenise(Engine& e, Items& items) {
  const char* t = e.script.program.scriptText.data();
  int& pos = e.script.scriptPos;
  int depth = 0;
  bool afterOperand = false;
  for (;;) {
    while (t[pos] == ' ' || t[pos] == '\t') ++pos;
    char c = t[pos];
    if (c == '\0') break;
    if (c == '(') {
      items.push_back({Kind::Open, 0, 0});
      // Each level of parentheses is one level of recursion when converted.
      if (++depth > kMaxParenDepth) Fail(e, "エラー", "式の入れ子が深すぎます。");
      ++pos;
      afterOperand = false;
    } else if (c == ')') {
      items.push_back({Kind::Close, 0, 0});
      --depth;
      ++pos;
      afterOperand = true;
    } else if (c == '*' || c == '/' || c == '+') {
      if (!afterOperand) Malformed(e);
      items.push_back({Kind::Op, c, 0});
      ++pos;
      afterOperand = false;
    } else if (c == '-') {
      // A minus that follows no operand is written as 0 - x, so it binds
      // more loosely than a multiplication before it.
      if (!afterOperand) items.push_back({Kind::Operand, 0, 0});
      items.push_back({Kind::Op, '-', 0});
      ++pos;
      afterOperand = false;
    } else if ((c == 'm' || c == 'M') && (t[pos + 1] == 'o' || t[pos + 1] == 'O') &&
               (t[pos + 2] == 'd' || t[pos + 2] == 'D') &&
               (t[pos + 3] == ' ' || t[pos + 3] == '\t' || t[pos + 3] == '\n')) {
      if (!afterOperand) Malformed(e);
      items.push_back({Kind::Op, '%', 0});
      pos += 4;
      afterOperand = false;
    } else if (afterOperand) {
      break;
    } else {
      items.push_back({Kind::Operand, 0, ReadNumTerm(e)});
      afterOperand = true;
    }
  }
  if (depth != 0) Fail(e, "エラー", "式のカッコの対応が間違っています");
}

void Apply(Engine& e, Stack& stack, char op) {
  if (stack.size() < 2) Malformed(e);
  uint32_t r = static_cast<uint32_t>(stack.back());
  stack.pop_back();
  uint32_t l = static_cast<uint32_t>(stack.back());
  int32_t sl = static_cast<int32_t>(l), sr = static_cast<int32_t>(r);
  int32_t v = 0;
  switch (op) {
    case '+': v = static_cast<int32_t>(l + r); break;
    case '-': v = static_cast<int32_t>(l - r); break;
    case '*': v = static_cast<int32_t>(l * r); break;
    case '/':
      if (sr == 0) Fail(e, "０除算エラー", "０で除算しました。");
      v = (sl == INT32_MIN && sr == -1) ? INT32_MIN : sl / sr;
      break;
    case '%':
      if (sr == 0) Fail(e, "０除算エラー", "０で剰余演算しました。");
      v = (sr == -1) ? 0 : sl % sr;
      break;
  }
  stack.back() = v;
}

// Puts items [begin, end) in postfix order, evaluating as it goes.
void Convert(Engine& e, Items& items, size_t begin, size_t end, Stack& stack) {
  char pendingMul = 0, pendingAdd = 0;
  for (size_t i = begin; i < end; ++i) {
    Item& it = items[i];
    switch (it.kind) {
      case Kind::Operand:
        stack.push_back(it.value);
        if (pendingMul) Apply(e, stack, pendingMul);
        pendingMul = 0;
        break;
      case Kind::Op:
        if (it.op == '+' || it.op == '-') {
          if (pendingAdd) Apply(e, stack, pendingAdd);
          pendingAdd = it.op;
          pendingMul = 0;
        } else {
          pendingMul = it.op;
        }
        break;
      case Kind::Open: {
        size_t close = i + 1;
        for (int depth = 1; close < end; ++close) {
          if (items[close].kind == Kind::Open) ++depth;
          if (items[close].kind == Kind::Close && --depth == 0) break;
        }
        if (close >= end) Malformed(e);
        Convert(e, items, i + 1, close, stack);
        if (pendingMul) Apply(e, stack, pendingMul);
        pendingMul = 0;
        i = close;
        break;
      }
      case Kind::Close:
        Malformed(e);
    }
  }
  if (pendingAdd) Apply(e, stack, pendingAdd);
}

}  // namespace

int32_t EvalNumber(Engine& e) {
  Items items;
  Tokenise(e, items);
  Stack stack;
  Convert(e, items, 0, items.size(), stack);
  if (stack.size() != 1) Malformed(e);
  return stack.back();
}

}  // namespace vrt
