// The assembly of the engine and its one command table: every subsystem in
// order. Adding a subsystem adds one line to each function here and in
// ResetSession, the engine cycle and the state dump.
#include "core/engine.h"

#include "core/commands.h"
#include "graphics/graphics.h"
#include "host/host.h"
#include "host/interpreter.h"
#include "host/roof.h"
#include "input/input.h"
#include "input/dialogs.h"
#include "input/menu_bar.h"
#include "input/sprite_buttons.h"
#include "platform/encoding.h"
#include "resources/resources.h"
#include "text/text.h"
#include "script/script.h"
#include "sound/sound.h"
#include "storage/storage.h"
#include "text/choices.h"
#include "text/text.h"

namespace vrt {

// Each subsystem adds its rows in turn. The debug, dialog and save rows come as spans and go
// straight to Add.
CommandTable BuildCommandTable() {
  CommandTable table;
  table.Add(DebugCommands());
  AddScriptCommands(table);
  AddResourcesCommands(table);
  AddGraphicsCommands(table);
  AddShakeCommands(table);
  AddDirectDrawCommands(table);
  AddAuthorToolCommands(table);
  AddEffectCommands(table);
  AddSceneCommands(table);
  AddTextCommands(table);
  AddInputCommands(table);
  AddChoiceCommands(table);
  AddSpriteButtonCommands(table);
  AddButtonCommands(table);
  table.Add(DialogCommands());
  AddSoundCommands(table);
  table.Add(SaveCommands());
  return table;
}

// A function-local static, built on the first call only; every Engine refers to this one table.
const CommandTable& BuiltinCommands() {
  static const CommandTable table = BuildCommandTable();
  return table;
}

// The body runs after all members exist, so the text and sound owners can be given *this. The
// confirmation strings are stored converted to Shift-JIS. The token buffer is reserved up front so
// reading names of up to kMaxTokenBytes does not reallocate.
Engine::Engine(Platform& p) : platform(p), commands(BuiltinCommands()) {
  hooks.windowProc = WindowProc;
  hooks.resetSession = ResetFromScript;
  scriptOwners = MakeScriptOwners();
  storageOwners = MakeStorageOwners();
  resourcesOwners = MakeResourcesOwners();
  graphicsOwners = MakeGraphicsOwners();
  textOwners = MakeTextOwners(*this);
  soundOwners = MakeSoundOwners(*this);
  hooks.playChannel = PlayChannelFile;
  input.closeQuestion = Utf8ToSjis("終了しますか？");
  input.closeTitle = Utf8ToSjis("終了確認");
  input.resetQuestion = Utf8ToSjis("リセットしますか？");
  input.resetTitle = Utf8ToSjis("リセット確認");
  InitTextState(*this);
  script.reader.token.reserve(kMaxTokenBytes + 1);
  BuildStandardMenu(*this);
}

// Defined here rather than in the header so the unique_ptr members are destroyed where their
// pointee types are complete.
Engine::~Engine() = default;

}  // namespace vrt
