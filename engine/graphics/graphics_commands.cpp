// The graphics subsystem's commands, in the order of their tables: image
// loading (spi, jpegmode, noloaderror).
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "graphics/graphics.h"
#include "graphics/graphics_owners.h"
#include "graphics/image_plugins.h"
#include "graphics/scene.h"
#include "graphics/tag_commands.h"
#include "script/readers.h"

namespace vrt {
namespace {

// spi "library|extension": an image plug-in for the extension.
void cmd_spi(Engine& e) {
  std::string text = EvalString(e);
  RegisterImagePlugin(e, text);
}

// jpegmode: a failed image load is retried with the extension made jpg, and
// missing files are not reported during the first attempt.
void cmd_jpegmode(Engine& e) { e.graphics.jpegMode = true; }

// noloaderror: missing image, sound and movie files are skipped silently.
void cmd_noloaderror(Engine& e) { e.graphics.noLoadError = true; }

constexpr CommandRow kImageLoadRows[] = {
    {"spi",         Avail::DefineOnly, cmd_spi},
    {"jpegmode",    Avail::DefineOnly, cmd_jpegmode},
    {"noloaderror", Avail::DefineOnly, cmd_noloaderror},
};

}  // namespace

void AddGraphicsCommands(CommandTable& table) {
  table.Add(kImageLoadRows);
  AddImageTagCommands(table);
  AddSpriteCommands(table);
  AddScreenCommands(table);
}

std::unique_ptr<SubsystemOwners> MakeGraphicsOwners() { return std::make_unique<GraphicsOwners>(); }

void BindGraphicsLibraries(Engine& e) { BindPngLibrary(e); }

}  // namespace vrt
