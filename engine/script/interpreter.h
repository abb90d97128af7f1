// The interpreter loop and command dispatch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vrt {

struct Engine;

// Runs statements from scriptPos until stopRequest; in the definition pass
// starts at *define and returns after `game`; returns after any command once
// the window is closing.
void RunInterpreter(Engine& e, bool definePass);

// Runs one command whose name has been read (scriptPos after the name).
void DispatchCommand(Engine& e, std::string_view name, bool definePass);

// Builds the display segment of a text statement from scriptPos (the
// variable forms expanded) and leaves scriptPos behind it.
std::string PrepareDisplayLine(Engine& e);

// Whether a value taken from the call stack can be a script position. Slots
// are plain integers: a mixture of noreturn and loops can leave a loop's
// limit or step where a return offset is expected.
bool IsScriptOffset(const Engine& e, int64_t offset);

// Pushes one slot on the call stack; fatal (caption "スタックエラー") with the
// given UTF-8 message when the stack is full.
void PushCall(Engine& e, int32_t value, std::string_view overflowMessageUtf8);

}  // namespace vrt
