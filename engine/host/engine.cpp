#include "host/engine.h"

#include "platform/encoding.h"
#include "script/commands.h"
#include "script/csv_file.h"

namespace vrt {

Engine::Engine(Platform& p) : platform(p), commands(BuiltinCommands()) {
  input.closeQuestion = Utf8ToSjis("終了しますか？");
  input.closeTitle = Utf8ToSjis("終了確認");
  script.versionText2 = "vrt";
  token.reserve(kMaxTokenBytes + 1);
}

Engine::~Engine() = default;

}  // namespace vrt
