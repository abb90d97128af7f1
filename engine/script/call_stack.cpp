/*
 * Validates values taken from the call stack against the script text's bounds and pushes new
 * slots, failing fatally instead of writing past kCallStackSlots.
 */
#include "script/call_stack.h"

#include "core/engine.h"
#include "core/errors.h"

namespace vrt {

bool IsScriptOffset(const Engine& e, int64_t offset) {
  // An offset equal to the text size is rejected.
  return offset >= 0 && offset < static_cast<int64_t>(e.script.program.scriptText.size());
}

void PushCall(Engine& e, int32_t value, std::string_view overflowMessage) {
  ScriptSession& s = e.script.session;
  if (s.callDepth >= kCallStackSlots) Fail(e, "スタックエラー", overflowMessage);
  s.callStack[s.callDepth++] = value;
}

}  // namespace vrt
