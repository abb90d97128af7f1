// Sound-press plug-ins: libraries registered with soundpressplgin that turn
// files of other kinds into wave or MIDI files, chosen by the file's
// extension.
#include <optional>
#include <string>
#include <utility>

#include "core/engine.h"
#include "core/errors.h"
#include "core/library_cache.h"
#include "platform/encoding.h"
#include "sound/sound_internal.h"

namespace vrt {
namespace {

// expand(source path, destination path): writes the converted file.
using ExpandFn = int (*)(const char* source, const char* destination);

}  // namespace

void RegisterSoundPress(Engine& e, const std::string& text) {
  auto& list = e.sound.soundPressList;
  if (list.size() >= kMaxSoundPressPlugins)
    Fail(e, "エラー", "Sound press plug-in設定が多すぎます。");
  list.push_back(AsciiLowerAll(text));
}

PressResult PressSound(Engine& e, SoundFile& file, std::string_view extension, bool midi) {
  const std::string wanted = AsciiLowerAll(extension);
  for (const std::string& entry : e.sound.soundPressList) {
    const size_t bar = entry.find('|');
    if (bar == std::string::npos || entry.compare(bar + 1, std::string::npos, wanted) != 0)
      continue;
    auto expand = reinterpret_cast<ExpandFn>(
        e.libraries.GetProc(LibraryCache::PluginPath(e.files, entry.substr(0, bar)), "expand"));
    if (expand == nullptr) return PressResult::NoExpand;
    TempFile converted(e.host.tempFolder + (midi ? "Vrttmp.mid" : "Vrttmp.wav"));
    expand(file.path.c_str(), converted.path().c_str());
    // The copy taken from an archive goes; the converted file plays.
    file.temp.reset();
    file.path = converted.path();
    file.temp = std::move(converted);
    return PressResult::Converted;
  }
  return PressResult::NoRegistration;
}

bool PressForPlaying(Engine& e, SoundFile& file, const std::string& name,
                     std::string_view extension, bool midi, bool channel) {
  switch (PressSound(e, file, extension, midi)) {
    case PressResult::Converted:
      return true;
    case PressResult::NoExpand:
      return false;
    case PressResult::NoRegistration:
      break;
  }
  if (!e.graphics.noLoadError && !(channel && e.sound.noVoiceError))
    Fail(e, "ロードエラー", "ファイル%sを開けません。", {name});
  return false;
}

}  // namespace vrt
