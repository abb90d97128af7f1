// The engine state as text, for the automation interface: every subsystem's
// lines, in the order of the subsystems.
#include "core/engine.h"
#include "graphics/graphics.h"
#include "host/host.h"
#include "input/buttons.h"
#include "input/input.h"
#include "resources/resources.h"
#include "script/script.h"
#include "sound/sound.h"
#include "text/text_log.h"
#include "text/text_window.h"

namespace vrt {

std::string StateDump(Engine& e) {
  std::string out;
  DumpScriptState(e, out);
  DumpGraphicsState(e, out);
  DumpTextState(e, out);
  DumpSoundState(e, out);
  DumpLogState(e, out);
  // Lines beyond the documented ones come last.
  DumpResourcesState(e, out);
  DumpInputState(e, out);
  DumpButtonState(e, out);
  return out;
}

}  // namespace vrt
