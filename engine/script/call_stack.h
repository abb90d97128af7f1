// The one call stack of subroutines and loops.
#pragma once

#include <cstdint>
#include <string_view>

namespace vrt {

struct Engine;

// Whether a value taken from the call stack can be a script position. Slots
// are plain integers: a mixture of noreturn and loops can leave a loop's
// limit or step where a return offset is expected.
bool IsScriptOffset(const Engine& e, int64_t offset);

// Pushes one slot on the call stack; fatal (caption "スタックエラー") with the
// given UTF-8 message when the stack is full.
void PushCall(Engine& e, int32_t value, std::string_view overflowMessageUtf8);

}  // namespace vrt
