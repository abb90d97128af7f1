// The save commands: saving and loading slots, what a slot's file tells
// (its comment, its time, whether it exists), save points on and off, the
// save folder, the persistent files' switches and the screenshots.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "graphics/decoders.h"
#include "graphics/drawing.h"
#include "graphics/screen.h"
#include "host/roof.h"
#include "host/save_game.h"
#include "input/menu_bar.h"
#include "platform/encoding.h"
#include "platform/os.h"
#include "script/readers.h"
#include "storage/persistent.h"

namespace vrt {
namespace {

constexpr size_t kMaxFolderBytes = 255;

// A `%` variable argument; anything else is `wrong` under `caption`.
int NumVarArg(Engine& e, std::string_view caption, std::string_view wrongUtf8) {
  if (SkipBlanks(e) != '%') Fail(e, caption, wrongUtf8);
  return ReadNumVarNumber(e);
}

// The existing file of a slot, or nothing.
std::optional<std::string> SlotFile(Engine& e, int32_t slot) {
  auto path = e.files.Resolve(SaveFileName(e, "save" + std::to_string(slot) + ".dat"));
  if (!path || !FileExists(*path)) return std::nullopt;
  return path;
}

void cmd_savegame(Engine& e) {
  SaveGame(e, EvalNumber(e), nullptr);
}

// savegame2 n, comment: the comment in double quotes and a '*' follow the
// save's bytes.
void cmd_savegame2(Engine& e) {
  const int32_t slot = EvalNumber(e);
  ExpectComma(e);
  const std::string comment = EvalString(e);
  SaveGame(e, slot, &comment);
}

void cmd_loadgame(Engine& e) {
  LoadGame(e, EvalNumber(e));
}

// getsavestr $s, n: the comment savegame2 wrote, found from the end of the
// file; none gives an empty string and getret's result 1.
void cmd_getsavestr(Engine& e) {
  if (SkipBlanks(e) != '$') Fail(e, "構文エラー", "getsavestrの第一引数は文字列変数です。");
  const int s = ReadStrVarNumber(e);
  ExpectComma(e);
  const int32_t slot = EvalNumber(e);
  std::string bytes;
  auto path = SlotFile(e, slot);
  std::string comment;
  bool found = false;
  if (path && ReadWholeFile(*path, bytes) && bytes.size() >= 3 && bytes.back() == '*') {
    const size_t open = bytes.rfind('"', bytes.size() - 3);
    if (open != std::string::npos) {
      const size_t close = bytes.find('"', open + 1);
      comment =
          bytes.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
      found = true;
    }
  }
  e.script.vars.strVars[static_cast<size_t>(s)] = comment;
  e.input.returnValue = found ? 0 : 1;
}

// savetime n, %month, %day, %hour, %minute and savetime2 n, %year, ...:
// the slot file's local modification time; a missing file sets the month
// to 0 and nothing else.
template <bool WithYear>
void cmd_savetime(Engine& e) {
  static constexpr const char* kOrdinals[] = {"第二", "第三", "第四", "第五", "第六"};
  const std::string name = WithYear ? "savedate2" : "savedate";
  const int32_t slot = EvalNumber(e);
  constexpr int kCount = WithYear ? 5 : 4;
  int vars[kCount];
  for (int i = 0; i < kCount; ++i) {
    ExpectComma(e);
    vars[i] = NumVarArg(e, "構文エラー", name + "の" + kOrdinals[i] + "引数は数字変数です。");
  }
  auto path = SlotFile(e, slot);
  const std::optional<os::LocalTime> t = path ? os::FileModifiedLocal(*path) : std::nullopt;
  const int month = WithYear ? 1 : 0;
  if (!t) {
    SetNumVar(e, vars[month], 0);
    return;
  }
  if (WithYear) SetNumVar(e, vars[0], t->year - 1900);
  SetNumVar(e, vars[month], t->month);
  SetNumVar(e, vars[month + 1], t->day);
  SetNumVar(e, vars[month + 2], t->hour);
  SetNumVar(e, vars[month + 3], t->minute);
}

void cmd_savefileexist(Engine& e) {
  const int v = NumVarArg(e, "エラー", "savefileexistの第一引数は数字変数です。");
  ExpectComma(e);
  const int32_t slot = EvalNumber(e);
  SetNumVar(e, v, SlotFile(e, slot) ? 1 : 0);
}

void cmd_saveon(Engine& e) {
  e.storage.savePointsOn = true;
}

void cmd_saveoff(Engine& e) {
  e.storage.savePointsOn = false;
}

// savedir folder: one trailing '\' is dropped; the file and label logs
// start afresh there.
void cmd_savedir(Engine& e) {
  std::string folder = EvalString(e);
  if (folder.size() > kMaxFolderBytes) Fail(e, "エラー", "ディレクトリ名が長すぎます。");
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  e.storage.saveFolder = folder;
  for (NameLog* log : {&e.storage.fileLog, &e.storage.labelLog}) {
    log->names.clear();
    log->index.clear();
  }
}

// globalon: gloval.sav is written from now on.
void cmd_globalon(Engine& e) {
  e.storage.globalsOn = true;
}

void cmd_filelog(Engine& e) {
  EnableFileLog(e);
}

void cmd_labellog(Engine& e) {
  EnableLabelLog(e);
}

void cmd_kidokuskip(Engine& e) {
  EnableReadMarks(e);
}

// kidokumode n: skip mode stops at text not read before (as the menu's
// 既読のみ), or not.
void cmd_kidokumode(Engine& e) {
  const bool on = EvalNumber(e) != 0;
  e.input.readSkipOnly = on;
  CheckMenuAlternative(e, on ? menu::kReadSkipOn : menu::kReadSkipOff);
}

// getscreenshot w, h: what the window shows, stretched to w x h.
void cmd_getscreenshot(Engine& e) {
  const int32_t width = EvalNumber(e);
  ExpectComma(e);
  const int32_t height = EvalNumber(e);
  Surface screen;
  CaptureWindow(e, screen);
  e.storage.screenshot = StretchAveraged(screen, width, height);
}

// savescreenshot / savescreenshot2 file: the captured picture as a bitmap
// file; the first form discards it afterwards.
template <bool Keep>
void cmd_savescreenshot(Engine& e) {
  const std::string name = EvalString(e);
  Surface& shot = e.storage.screenshot;
  if (shot.loaded) {
    const std::vector<uint8_t> bmp = EncodeBmp(shot);
    if (!WriteFileAtomic(e.files.PathForWrite(name),
                         std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size())))
      std::fprintf(stderr, "vrt: cannot write %s\n", SjisToUtf8(name).c_str());
    e.files.Invalidate();
  }
  if (!Keep) shot = Surface{};
}

void cmd_deletescreenshot(Engine& e) {
  e.storage.screenshot = Surface{};
}

// errorsave: a fatal error first saves the game in slot 999.
void cmd_errorsave(Engine& e) {
  e.host.errorSaveOn = true;
}

constexpr CommandRow kRows[] = {
    {"errorsave", Avail::DefineOnly, cmd_errorsave},
    {"globalon", Avail::DefineOnly, cmd_globalon},
    {"filelog", Avail::DefineOnly, cmd_filelog},
    {"labellog", Avail::DefineOnly, cmd_labellog},
    {"kidokuskip", Avail::DefineOnly, cmd_kidokuskip},
    {"kidokumode", Avail::Both, cmd_kidokumode},
    {"savegame", Avail::RunOnly, cmd_savegame},
    {"getscreenshot", Avail::RunOnly, cmd_getscreenshot},
    {"savescreenshot", Avail::RunOnly, cmd_savescreenshot<false>},
    {"savescreenshot2", Avail::RunOnly, cmd_savescreenshot<true>},
    {"deletescreenshot", Avail::RunOnly, cmd_deletescreenshot},
    {"savegame2", Avail::RunOnly, cmd_savegame2},
    {"loadgame", Avail::RunOnly, cmd_loadgame},
    {"getsavestr", Avail::Both, cmd_getsavestr},
    {"savetime", Avail::Both, cmd_savetime<false>},
    {"savetime2", Avail::Both, cmd_savetime<true>},
    {"savefileexist", Avail::RunOnly, cmd_savefileexist},
    {"saveon", Avail::RunOnly, cmd_saveon},
    {"saveoff", Avail::RunOnly, cmd_saveoff},
    {"savedir", Avail::DefineOnly, cmd_savedir},
};

}  // namespace

std::span<const CommandRow> SaveCommands() {
  return kRows;
}

}  // namespace vrt
