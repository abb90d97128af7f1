// An engine whose script text is set directly, for testing the readers
// without running a game.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/script_place.h"
#include "platform/encoding.h"
#include "platform/platform.h"

namespace vrt::test {

class ReaderTest : public ::testing::Test {
 protected:
  std::unique_ptr<Platform> platform = MakeHeadlessPlatform(PlatformOptions{});
  Engine e{*platform};

  // Makes `utf8` (converted to Shift-JIS) the script text, positioned at 0.
  void SetText(const std::string& utf8) {
    std::string sjis = Utf8ToSjis(utf8);
    e.script.program.scriptLength = static_cast<int>(sjis.size());
    sjis.resize(sjis.size() + 2048, '\0');
    e.script.program.scriptText = std::move(sjis);
    BuildLineIndex(e.script.program);
    e.script.scriptPos = 0;
  }

  // The byte at the position (as a char) after a read.
  char Here() const { return e.script.program.scriptText[e.script.scriptPos]; }

  // Runs f, expecting the error box; returns "caption|message" (the message
  // is the first line of the box text), UTF-8.
  template <class F>
  std::string ErrorOf(F f) {
    try {
      f();
    } catch (const ScriptError& err) {
      std::string text = SjisToUtf8(err.text, BadBytes::Escape);
      return SjisToUtf8(err.caption) + "|" + text.substr(0, text.find('\n'));
    }
    return "no error";
  }
};

}  // namespace vrt::test
