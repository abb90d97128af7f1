/*
 * Parses an action string from left to right and applies each one-letter code to the engine's
 * sprites as soon as it is read. Run picks the code, and the matching method reads its arguments
 * with Number, Next and Comma from the shared cursor i_, so each step starts where the last one
 * stopped. Malformed text ends in Bad, which does not return. Codes applied before the failure
 * stay applied.
 */
#include "graphics/sprite_actions.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "graphics/scene.h"

namespace vrt {
namespace {

class ActionReader {
 public:
  ActionReader(Engine& e, std::string_view text) : e_(e), t_(text) {}

  void Run() {
    for (;;) {
      SkipBlanks();
      if (i_ >= t_.size()) return;
      const char code = t_[i_++];
      switch (code) {
        case 'C':
          Hide();
          break;
        case 'M':
          Move();
          break;
        case 'P':
          Show();
          break;
        case 'S':
          Sound();
          break;
        default:
          Bad();
      }
    }
  }

 private:
  [[noreturn]] void Bad() {
    Fail(e_, "エラー", "拡張ボタン指定が間違っています：%s", {t_});
  }
  void SkipBlanks() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
  }
  bool Next(char c) {
    SkipBlanks();
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // Digits saturate at INT32_MAX, so "-99999999999" gives -2147483647. A lone "-" or a missing
  // digit is fatal.
  int Number() {
    SkipBlanks();
    bool negative = false;
    if (i_ < t_.size() && t_[i_] == '-') {
      negative = true;
      ++i_;
    }
    if (i_ >= t_.size() || t_[i_] < '0' || t_[i_] > '9') Bad();
    int64_t v = 0;
    while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9')
      v = std::min<int64_t>(v * 10 + (t_[i_++] - '0'), INT32_MAX);
    return static_cast<int>(negative ? -v : v);
  }
  void Comma() {
    if (!Next(',')) Bad();
  }
  // The loaded sprite n, or none.
  Sprite* Loaded(int n) {
    if (n < 0 || n >= kSpriteCount) return nullptr;
    Sprite& s = e_.graphics.sprites[static_cast<size_t>(n)];
    return s.tag.empty() ? nullptr : &s;
  }
  void Hide() {
    const int from = Number();
    int to = from;
    if (Next('-')) to = Number();
    // The range is clamped to the sprite table. "C5-2" hides nothing, because the loop starts
    // above its end.
    for (int n = std::max(from, 0); n <= std::min(to, kSpriteCount - 1); ++n) SetSpriteVisible(e_, n, 0);
  }
  void Move() {
    const int n = Number();
    Comma();
    const int x = Number();
    Comma();
    const int y = Number();
    // The arguments are read before the lookup, so a sprite that is skipped still consumes its
    // text and parsing stays aligned.
    Sprite* s = Loaded(n);
    if (s == nullptr) return;
    // Marking before and after the change dirties both the old and the new area.
    MarkSpriteDirty(e_, n);
    s->x = x;
    s->y = y;
    s->visible = 1;
    MarkSpriteDirty(e_, n);
  }
  void Show() {
    const int n = Number();
    int cell = 0;
    if (Next(',')) cell = Number();
    Sprite* s = Loaded(n);
    if (s == nullptr) return;
    MarkSpriteDirty(e_, n);
    s->image.cell = std::max(cell, 0);
    s->visible = 1;
    MarkSpriteDirty(e_, n);
  }
  void Sound() {
    const int channel = Number();
    Comma();
    if (!Next('(')) Bad();
    // The file name is everything up to the first ')', spaces included. "S1,()" passes an empty
    // name.
    const size_t close = t_.find(')', i_);
    if (close == std::string_view::npos) Bad();
    const std::string file(t_.substr(i_, close - i_));
    i_ = close + 1;
    if (e_.hooks.playChannel != nullptr) e_.hooks.playChannel(e_, channel, file);
  }

  Engine& e_;
  std::string_view t_;
  size_t i_ = 0;
};

}  // namespace

void RunAction(Engine& e, std::string_view action) {
  ActionReader(e, action).Run();
}

}  // namespace vrt
