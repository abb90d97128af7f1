// The fatal error box. Every error a script or its data can cause ends the
// engine here: the text is composed (message, position, script excerpt) and
// an exception unwinds to the host, which shows the box and shuts down.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vrt {

struct Engine;

// Thrown by ReportError; caption and text are Shift-JIS.
struct ScriptError {
  std::string caption;
  std::string text;
};

// Thrown when the main window is destroyed (the `end` command, a confirmed
// close) or the process must end at once (exitCode -1 for the start-up
// failures that skip the window's destruction).
struct EngineExit {
  int exitCode;
  bool viaWindowDestruction;  // run the window's destruction sequence first
};

// Shows the error box and ends the engine; never returns. Both texts are
// Shift-JIS.
[[noreturn]] void ReportError(Engine& e, std::string_view caption, std::string_view message);

// The same with the engine's own UTF-8 texts: the caption and the message
// pattern are converted to Shift-JIS; each "%s" or "%d" in the pattern takes
// the next argument (already Shift-JIS or decimal text).
[[noreturn]] void Fail(Engine& e, std::string_view captionUtf8, std::string_view patternUtf8,
                       std::initializer_list<std::string_view> args = {});

// Fills a UTF-8 pattern as Fail does and returns the Shift-JIS text.
std::string Format(std::string_view patternUtf8, std::initializer_list<std::string_view> args);

// The error box text for a message at the current script position.
std::string ComposeErrorText(Engine& e, std::string_view message);

}  // namespace vrt
