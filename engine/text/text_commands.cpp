// The text subsystem's commands, in the order of the text window's commands.
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "script/readers.h"
#include "text/text.h"

namespace vrt {
namespace {

void SetGlyphLibrary(Engine& e, const std::string& library) {
  e.text.glyphLibrary = library;
}
void SetMojiType(Engine& e, int type) {
  e.text.mojiType = type;
}

// dllfont library: the library whose Font export draws text images of type 3.
void cmd_dllfont(Engine& e) {
  const std::string library = EvalString(e);
  SetGlyphLibrary(e, library);
}

// mojitype n: the glyph style of text images without a type of their own.
void cmd_mojitype(Engine& e) {
  const int type = EvalNumber(e);
  SetMojiType(e, type);
}

constexpr CommandRow kRows[] = {
    {"dllfont", Avail::DefineOnly, cmd_dllfont},
    {"mojitype", Avail::Both, cmd_mojitype},
};

}  // namespace

void AddTextCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
