// The click and timer traps: armed by the trap commands, looked at before
// every statement the interpreter runs.
#pragma once

#include <cstdint>
#include <string>

#include "core/state/input_state.h"

namespace vrt {

struct Engine;

// What a trap command asks for.
enum class TrapAction : uint8_t { Arm, Off, Stop, Resume };

// A trap command's argument: a label to arm, or off, stop or resume.
struct TrapOrder {
  TrapAction action = TrapAction::Arm;
  std::string label;  // Arm: the label without its '*'
};

// Reads a trap command's first argument; anything else is the error box
// with `wrongUtf8`.
TrapOrder ReadTrapOrder(Engine& e, std::string_view wrongUtf8);

// trap, lr_trap, r_trap, trap2, lr_trap2.
void OrderClickTrap(Engine& e, ClickTrapKind kind, const TrapOrder& order);
// timertrap: arming sets the deadline `ms` from now.
void OrderTimerTrap(Engine& e, const TrapOrder& order, int32_t ms);

// Before each statement: fires the armed trap whose condition holds. An
// armed trap jumps to its label and is disarmed; a stopped one is marked as
// fired, to jump at its resume.
void CheckTraps(Engine& e);

}  // namespace vrt
