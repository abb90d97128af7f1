/*
 * Trap commands read their argument with ReadTrapOrder, then OrderClickTrap or OrderTimerTrap set
 * the shared InputState fields and hand the order to Apply, which keeps one label and one state
 * per trap. A non-empty label means the trap is watched. Arming either trap sets trapIsTimer and
 * clears the other trap's label, so CheckTraps, run before each statement, watches just one of
 * them. When its condition holds, Fire clears the click flags and either jumps with GotoLabel or
 * records the firing for a later resume.
 */
#include "input/traps.h"

#include "core/engine.h"
#include "core/errors.h"
#include "input/waits.h"
#include "script/readers.h"
#include "script/script_files.h"

namespace vrt {
namespace {

std::optional<TrapAction> WordAction(std::string_view word) {
  if (word == "off") return TrapAction::Off;
  if (word == "stop") return TrapAction::Stop;
  if (word == "resume") return TrapAction::Resume;
  return std::nullopt;
}

void ClearClicks(InputState& in) {
  in.clicked = false;
  in.rightClicked = false;
}

// A trap's condition held. Armed: the label is jumped to and the trap
// disarmed. Stopped: it remembers the firing for its resume.
void Fire(Engine& e, std::string& label, TrapState& state) {
  ClearClicks(e.input);
  // A stopped trap only notes the firing; a trap already marked as fired stays so, and neither of
  // them jumps.
  if (state == TrapState::Stopped) state = TrapState::FiredWhileStopped;
  if (state != TrapState::Armed) return;
  // The label is emptied before the jump, which disarms the trap.
  const std::string target = std::move(label);
  label.clear();
  GotoLabel(e, target);
}

void Apply(Engine& e, const TrapOrder& order, std::string& label, TrapState& state) {
  switch (order.action) {
    case TrapAction::Arm:
      label = order.label;
      state = TrapState::Armed;
      break;
    // Off empties the label and keeps the state; Stop keeps the label, so a later resume still has
    // its target.
    case TrapAction::Off:
      label.clear();
      break;
    case TrapAction::Stop:
      state = TrapState::Stopped;
      break;
    case TrapAction::Resume: {
      const bool fired = state == TrapState::FiredWhileStopped;
      state = TrapState::Armed;
      // Only a firing noted while stopped jumps at resume, and only if no off came in between.
      if (fired && !label.empty()) {
        const std::string target = std::move(label);
        label.clear();
        GotoLabel(e, target);
      }
      break;
    }
  }
}

bool ClickTrapHolds(Engine& e) {
  InputState& in = e.input;
  const ClickTrapKind kind = in.clickTrapKind;
  // The interpreter takes no messages between statements: a left click
  // still queued fires the trap.
  if (kind != ClickTrapKind::Right && e.platform.TakeQueuedMessage(msg::kLButtonUp)) return true;
  switch (kind) {
    case ClickTrapKind::Left:
      return in.clicked;
    case ClickTrapKind::LeftOrRight:
      return in.clicked || in.rightClicked;
    case ClickTrapKind::Right:
      return in.rightClicked;
    case ClickTrapKind::LeftOrSkip:
      return in.clicked || Skipping(e);
    case ClickTrapKind::LeftRightOrSkip:
      return in.clicked || in.rightClicked || Skipping(e);
  }
  return false;
}

}  // namespace

TrapOrder ReadTrapOrder(Engine& e, std::string_view wrongUtf8) {
  const char c = SkipBlanks(e);
  std::string word;
  if (c == '*') return {TrapAction::Arm, ReadLabelRef(e)};
  if (c == '"' || c == '$') {
    word = EvalString(e);
    // A string whose value starts with '*' arms that label with the '*' dropped; any other value
    // must be off, stop or resume.
    if (!word.empty() && word[0] == '*') return {TrapAction::Arm, word.substr(1)};
  } else {
    word = ReadToken(e);
  }
  if (const auto action = WordAction(word)) return {*action, ""};
  Fail(e, "構文エラー", wrongUtf8);
}

void OrderClickTrap(Engine& e, ClickTrapKind kind, const TrapOrder& order) {
  InputState& in = e.input;
  if (order.action == TrapAction::Arm) {
    in.clickTrapKind = kind;
    in.trapIsTimer = false;
    in.timerTrapLabel.clear();
    e.platform.RemoveMessages(msg::kLButtonUp);
    e.platform.RemoveMessages(msg::kChar);
    ClearClicks(in);
  }
  Apply(e, order, in.clickTrapLabel, in.clickTrapState);
}

void OrderTimerTrap(Engine& e, const TrapOrder& order, int32_t ms) {
  InputState& in = e.input;
  if (order.action == TrapAction::Arm) {
    in.trapIsTimer = true;
    in.clickTrapLabel.clear();
    in.timerTrapDeadline = e.platform.NowMs() + static_cast<uint32_t>(ms);
  }
  Apply(e, order, in.timerTrapLabel, in.timerTrapState);
}

void CheckTraps(Engine& e) {
  InputState& in = e.input;
  if (in.trapIsTimer) {
    if (in.timerTrapLabel.empty()) return;
    // The signed difference keeps the comparison right across the 32-bit clock's wrap: deadline
    // 0x10 and now 0xFFFFFFF0 give -32, so the trap is not yet due.
    if (static_cast<int32_t>(e.platform.NowMs() - in.timerTrapDeadline) >= 0)
      Fire(e, in.timerTrapLabel, in.timerTrapState);
    return;
  }
  if (!in.clickTrapLabel.empty() && ClickTrapHolds(e))
    Fire(e, in.clickTrapLabel, in.clickTrapState);
}

}  // namespace vrt
