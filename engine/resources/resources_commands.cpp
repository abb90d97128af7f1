// The commands of the archive reader (all for the definition section).
#include "core/commands.h"
#include "core/engine.h"
#include "resources/archive_settings.h"
#include "resources/resources.h"
#include "script/readers.h"

namespace vrt {
namespace {

void cmd_vta(Engine& e) {
  UseArchives(e, 0);
}

// Archives carry one prefix byte.
void cmd_vt2(Engine& e) {
  UseArchives(e, 1);
}

// Archives carry two prefix bytes (three with vt2).
void cmd_vt3(Engine& e) {
  UseArchives(e, 2);
}

void cmd_vtadir(Engine& e) {
  std::string folder = EvalString(e);
  SetArchiveFolder(e, std::move(folder));
}

void cmd_addvtadir(Engine& e) {
  std::string folder = EvalString(e);
  SetExtraArchiveFolder(e, std::move(folder));
}

// arc "archive|library"
void cmd_arc(Engine& e) {
  std::string registration = EvalString(e);
  RegisterPluginArchive(e, registration);
}

// clang-format off
constexpr CommandRow kRows[] = {
    {"vta",       Avail::DefineOnly, cmd_vta},
    {"vt2",       Avail::DefineOnly, cmd_vt2},
    {"vt3",       Avail::DefineOnly, cmd_vt3},
    {"vtadir",    Avail::DefineOnly, cmd_vtadir},
    {"addvtadir", Avail::DefineOnly, cmd_addvtadir},
    {"arc",       Avail::DefineOnly, cmd_arc},
};
// clang-format on

}  // namespace

void AddResourcesCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
