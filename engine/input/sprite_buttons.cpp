#include "input/sprite_buttons.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/engine.h"
#include "core/errors.h"
#include "graphics/screen.h"
#include "graphics/sprite_actions.h"
#include "input/keys.h"
#include "input/waits.h"
#include "sound/sound.h"

namespace vrt {
namespace {

// The longest a pass sleeps without a message (held keys are polled).
constexpr int64_t kIdleMs = 30;

// The keys bexec answers with their names, in the order they are tested.
constexpr std::string_view kKeyNames[] = {
    "A",    "B",    "C",     "D",   "E",   "F",      "G",        "H",      "I",    "J",
    "K",    "L",    "M",     "N",   "O",   "P",      "Q",        "R",      "S",    "T",
    "U",    "V",    "W",     "X",   "Y",   "Z",      "0",        "1",      "2",    "3",
    "4",    "5",    "6",     "7",   "8",   "9",      "SPACE",    "RETURN", "CTRL", "UP",
    "DOWN", "LEFT", "RIGHT", "F1",  "F2",  "F3",     "F4",       "F5",     "F6",   "F7",
    "F8",   "F9",   "F10",   "F11", "F12", "PAGEUP", "PAGEDOWN", "SHIFT",  "ESC"};

SpriteButtonSet& SetOf(Engine& e) {
  return e.choices.spriteButtons;
}

// The last entry whose loaded sprite's cell (edges included) holds the
// point, or -1.
int EntryAt(Engine& e, int x, int y) {
  const std::vector<SpriteButton>& entries = SetOf(e).entries;
  for (size_t k = entries.size(); k-- > 0;) {
    const Sprite& s = e.graphics.sprites[static_cast<size_t>(entries[k].sprite)];
    if (s.tag.empty() || !s.image.Loaded()) continue;
    const int64_t right = int64_t{s.x} + s.image.VisibleCellWidth();
    const int64_t bottom = int64_t{s.y} + s.image.surface.Height();
    if (x >= s.x && x <= right && y >= s.y && y <= bottom) return static_cast<int>(k);
  }
  return -1;
}

// The hovered entry changed: every other entry shows itself off, the
// hovered one runs its hover action (with none, the default action runs);
// then the screen shows what they changed.
void ShowHover(Engine& e, int hovered) {
  const SpriteButtonSet& set = SetOf(e);
  for (size_t k = 0; k < set.entries.size(); ++k) {
    const SpriteButton& b = set.entries[k];
    RunAction(e, static_cast<int>(k) == hovered ? b.hoverAction : b.offAction);
  }
  if (hovered < 0) RunAction(e, set.defaultAction);
  ShowDirty(e);
}

// The name of the first key held in kKeyNames' order; a key whose press
// the last pass handled counts as held. Empty when none.
std::string_view HeldKey(Engine& e, bool handled) {
  const InputState& in = e.input;
  const bool pressed =
      handled && (in.lastMessage == msg::kKeyDown || in.lastMessage == msg::kSysKeyDown);
  for (const std::string_view name : kKeyNames) {
    if (NamedKeyDown(e, name) != 0) return name;
    if (pressed && e.platform.Foreground() && KeyCodeOfName(name) == in.lastKey) return name;
  }
  return {};
}

// The pointer where the message just handled puts it, so that moves and
// clicks still queued are taken in their order.
void TrackPointer(const Engine& e, bool handled, int& x, int& y) {
  const InputState& in = e.input;
  if (!handled) return;
  switch (in.lastMessage) {
    case msg::kMouseMove:
      x = in.lastParam;
      y = in.mouseY;
      break;
    case msg::kLButtonDown:
    case msg::kLButtonUp:
    case msg::kRButtonDown:
    case msg::kRButtonUp:
      x = in.clickX;
      y = in.clickY;
      break;
    default:
      break;
  }
}

// Milliseconds the pass may sleep: until the time-out, at most kIdleMs.
uint32_t IdleMs(Engine& e) {
  const SpriteButtonSet& set = SetOf(e);
  if (set.timeoutMs == -1) return kIdleMs;
  const int64_t elapsed = static_cast<uint32_t>(e.platform.NowMs() - set.startMs);
  return static_cast<uint32_t>(std::clamp<int64_t>(set.timeoutMs - elapsed + 1, 1, kIdleMs));
}

bool TimedOut(Engine& e) {
  const SpriteButtonSet& set = SetOf(e);
  if (set.timeoutMs == -1) return false;
  const int64_t elapsed = static_cast<uint32_t>(e.platform.NowMs() - set.startMs);
  return elapsed > set.timeoutMs && !(set.waitVoice && VoicePlaying(e));
}

// What ended the wait after this pass, or nothing.
std::optional<std::string> Outcome(Engine& e, int hovered, bool handled) {
  InputState& in = e.input;
  if (in.clicked) {
    in.clicked = false;
    if (hovered < 0) return "LCLICK";
    const SpriteButton& b = SetOf(e).entries[static_cast<size_t>(hovered)];
    const std::string result = "S" + std::to_string(b.sprite);
    RunAction(e, b.clickAction);
    ShowDirty(e);
    return result;
  }
  if (in.rightClicked) {
    in.rightClicked = false;
    return "RCLICK";
  }
  if (in.wheelDelta != 0) {
    const int32_t delta = in.wheelDelta;
    in.wheelDelta = 0;
    return delta < 0 ? "WHEELDOWN" : "WHEELUP";
  }
  if (TimedOut(e)) return "TIMEOUT";
  if (in.skipMode) {
    in.skipMode = false;
    return "SKIP";
  }
  if (in.autoMode) {
    in.autoMode = false;
    return "AUTO";
  }
  const std::string_view key = HeldKey(e, handled);
  if (!key.empty()) return std::string(key);
  return std::nullopt;
}

}  // namespace

void AddSpriteButton(Engine& e, int32_t sprite, const std::string* actions) {
  if (sprite < 0 || sprite >= kSpriteCount)
    Fail(e, "エラー", "スプライト番号%sが範囲外です。", {std::to_string(sprite)});
  const Sprite& s = e.graphics.sprites[static_cast<size_t>(sprite)];
  if (s.tag.empty()) return;
  SpriteButtonSet& set = SetOf(e);
  if (set.entries.size() >= kMaxSpriteButtons) Fail(e, "エラー", "ボタンが多すぎます。");
  SpriteButton b;
  b.sprite = sprite;
  if (actions != nullptr) {
    b.offAction = actions[0];
    b.hoverAction = actions[1];
    b.clickAction = actions[2];
  } else {
    const std::string n = std::to_string(sprite);
    b.offAction = "P" + n + ",0";
    b.hoverAction = "P" + n + ",1";
    if (s.image.cellCount >= 3) b.clickAction = "P" + n + ",2";
  }
  set.entries.push_back(std::move(b));
}

void SetSpriteButtonDefault(Engine& e, std::string action) {
  SetOf(e).defaultAction = std::move(action);
}

void SetSpriteButtonTimeout(Engine& e, int32_t ms, bool waitVoice) {
  SpriteButtonSet& set = SetOf(e);
  set.timeoutMs = ms;
  set.waitVoice = waitVoice;
  set.started = false;
}

void ClearSpriteButtons(Engine& e) {
  SetOf(e) = SpriteButtonSet{};
}

std::string SpriteButtonWait(Engine& e) {
  InputState& in = e.input;
  SpriteButtonSet& set = SetOf(e);
  // A click still queued from before only ends skip and auto mode; a
  // character still queued (Space, Return) is no click of this wait.
  const bool pendingLeft = e.platform.TakeQueuedMessage(msg::kLButtonUp);
  const bool pendingRight = e.platform.TakeQueuedMessage(msg::kRButtonUp);
  if (pendingLeft || pendingRight) in.skipMode = in.autoMode = false;
  e.platform.RemoveMessages(msg::kLButtonUp);
  e.platform.RemoveMessages(msg::kRButtonUp);
  e.platform.RemoveMessages(msg::kChar);
  if (!set.started) {
    set.started = true;
    set.startMs = e.platform.NowMs();
  }
  ShowDirty(e);
  in.clicked = in.rightClicked = false;
  in.wheelDelta = 0;
  // A wait that ends on its first pass (skip or auto mode, a key held) or
  // on its time-out is no wait for the player alone.
  const bool endsAtOnce = in.skipMode || in.autoMode || !HeldKey(e, false).empty();
  if (set.timeoutMs == -1 && !endsAtOnce)
    e.platform.WaitingForPlayer();
  else
    e.platform.WaitingForPlayerOrTime();
  int hovered = -1;
  int x = 0, y = 0;
  e.platform.PointerPosition(x, y);
  for (;;) {
    const bool handled = WaitPass(e, IdleMs(e)) != 0;
    if (WaitMustEnd(e)) return {};
    // The global variables are saved here once, 1000 ms into the wait, once
    // they are kept in a file.
    TrackPointer(e, handled, x, y);
    const int now = EntryAt(e, x, y);
    if (now != hovered) {
      hovered = now;
      ShowHover(e, hovered);
    }
    if (std::optional<std::string> result = Outcome(e, hovered, handled)) return *result;
  }
}

int32_t SpriteButtonNumber(const std::string& result) {
  if (result.size() < 2 || result[0] != 'S') return -1;
  int64_t n = 0;
  for (size_t k = 1; k < result.size(); ++k) {
    if (result[k] < '0' || result[k] > '9') return -1;
    n = std::min<int64_t>(n * 10 + (result[k] - '0'), INT32_MAX);
  }
  return static_cast<int32_t>(n);
}

}  // namespace vrt
