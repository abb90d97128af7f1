// Save points, saving and loading. The first section of a save file is the
// state at the last save point, walked group by group through each part's
// own routine (the same walk writes and reads); the second holds the text
// log and where the save point stood as a line and a statement number.
#include "host/save_game.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "graphics/decoders.h"
#include "graphics/graphics.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "input/input.h"
#include "script/call_stack.h"
#include "script/script.h"
#include "script/script_files.h"
#include "sound/sound.h"
#include "storage/persistent.h"
#include "storage/save_items.h"
#include "storage/save_stream.h"
#include "text/text.h"

namespace vrt {
namespace {

using Serializer = void (*)(Engine&, SaveStream&, SaveGroup);

// The groups of the first section in file order with the part that owns
// each; a null owner is an item the file reserves, written as 0.
struct GroupEntry {
  SaveGroup group;
  Serializer owner;
};

constexpr GroupEntry kGroups[] = {
    {SaveGroup::TextStyle, SerializeText},
    {SaveGroup::RightClick, SerializeInput},
    {SaveGroup::TextColour, SerializeText},
    {SaveGroup::CursorTags, SerializeInput},
    {SaveGroup::WindowEffect, SerializeGraphics},
    {SaveGroup::TextWindow, SerializeText},
    {SaveGroup::CursorPlaces, SerializeInput},
    {SaveGroup::Scene, SerializeGraphics},
    {SaveGroup::Variables, SerializeScript},
    {SaveGroup::Filters, SerializeGraphics},
    {SaveGroup::Music, SerializeSound},
    {SaveGroup::TextSwitches, SerializeText},
    {SaveGroup::Displays, SerializeText},
    {SaveGroup::Displays, nullptr},
    {SaveGroup::AllHidden, SerializeGraphics},
    {SaveGroup::LogOn, SerializeText},
    {SaveGroup::ButtonImage, SerializeInput},
    {SaveGroup::Arrays, SerializeScript},
    {SaveGroup::EffectSpeed, SerializeGraphics},
    {SaveGroup::KeepWindow, SerializeText},
    {SaveGroup::LoopBgm, SerializeSound},
    {SaveGroup::Ruby, SerializeText},
    {SaveGroup::RotatingSprites, SerializeGraphics},
    {SaveGroup::RotatingSprites, nullptr},
    {SaveGroup::TextCallPending, SerializeScript},
    {SaveGroup::LogColumn, SerializeText},
    {SaveGroup::LogColumn, nullptr},
    {SaveGroup::HiddenAgain, SerializeGraphics},
    {SaveGroup::LoopPoint, SerializeSound},
    {SaveGroup::EffectSkip, SerializeGraphics},
    {SaveGroup::StandingPlaces, SerializeGraphics},
};

constexpr int32_t kFormatVersion = 1;

// The whole first section, written or read.
void SerializeState(Engine& e, SaveStream& s) {
  int32_t version = kFormatVersion;
  s.Int(version);
  for (const GroupEntry& g : kGroups) {
    // A file of version 0 holds neither the arrays nor the effect speed.
    if (version <= 0 && (g.group == SaveGroup::Arrays || g.group == SaveGroup::EffectSpeed) &&
        g.owner != nullptr)
      continue;
    if (g.owner == nullptr)
      s.Put(0);
    else
      g.owner(e, s, g.group);
  }
}

std::string SaveName(const Engine& e, const std::string& file) {
  return SaveFileName(e, file);
}

std::string SlotName(int32_t slot, const char* extension) {
  return "save" + std::to_string(slot) + extension;
}

// The existing file of a save name, or nothing.
std::optional<std::string> ExistingSaveFile(Engine& e, const std::string& file) {
  auto path = e.files.Resolve(SaveName(e, file));
  if (!path || !FileExists(*path)) return std::nullopt;
  return path;
}

// Appends the second section: the committed log pages and their tags, and
// where the save point stood.
void AppendTail(Engine& e) {
  SaveSnapshot& snap = e.storage.snapshot;
  SaveStream s = SaveStream::Appender(snap.bytes, kSnapshotBytes);
  SerializeLogPages(e, s);
  SavePlace place = PlaceOfOffset(e, snap.position);
  s.Int(place.line);
  s.Int(place.statement);
  if (s.Overflowed()) Fail(e, "エラー", "セーブデータが大きすぎます");
  snap.tail = true;
}

// The saved screen picture of a slot, when its file decodes.
std::optional<Surface> ReadScreenPicture(Engine& e, int32_t slot) {
  auto path = ExistingSaveFile(e, SlotName(slot, ".ss"));
  std::string bytes;
  if (!path || !ReadWholeFile(*path, bytes)) return std::nullopt;
  Surface picture;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!DecodeBmp({data, bytes.size()}, picture) || picture.Width() != e.host.screenWidth ||
      picture.Height() != e.host.screenHeight)
    return std::nullopt;
  return picture;
}

void ReportBroken(Engine& e) {
  Fail(e, "エラー", "セーブデータが壊れています。");
}

}  // namespace

void TakeSavePoint(Engine& e) {
  SaveSnapshot& snap = e.storage.snapshot;
  snap.position = e.script.scriptPos;
  snap.pending = true;
  snap.taken = true;
}

void WriteSavePoint(Engine& e) {
  SaveSnapshot& snap = e.storage.snapshot;
  if (!snap.pending) return;
  snap.pending = false;
  snap.tail = false;
  SaveStream s = SaveStream::Writer(snap.bytes, kSnapshotBytes);
  SerializeState(e, s);
  if (s.Overflowed()) Fail(e, "エラー", "セーブデータが大きすぎます");
}

bool SaveGame(Engine& e, int32_t slot, const std::string* comment) {
  SaveSnapshot& snap = e.storage.snapshot;
  if (!snap.taken) TakeSavePoint(e);
  WriteSavePoint(e);
  if (!snap.tail) AppendTail(e);
  const std::string path = e.files.PathForWrite(SaveName(e, SlotName(slot, ".dat")));
  const bool written = comment == nullptr
                           ? WriteFileAtomic(path, snap.bytes)
                           : WriteFileAtomic(path, snap.bytes + "\"" + *comment + "\"*");
  e.input.returnValue = written ? 0 : 1;
  const std::string picture = e.files.PathForWrite(SaveName(e, SlotName(slot, ".ss")));
  if (e.graphics.backgroundName == "*bgcpy" && e.graphics.background.Loaded()) {
    const std::vector<uint8_t> bmp = EncodeBmp(e.graphics.background.surface);
    WriteFileAtomic(picture,
                    std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()));
  } else {
    RemoveFile(picture);
  }
  e.files.Invalidate();
  return written;
}

void LoadGame(Engine& e, int32_t slot) {
  auto path = ExistingSaveFile(e, SlotName(slot, ".dat"));
  if (!path) return;
  std::string bytes;
  if (!ReadWholeFile(*path, bytes)) return;
  StopSoundForLoad(e);
  EmptyTextForLoad(e);
  SaveStream s = SaveStream::Reader(bytes);
  SerializeState(e, s);
  SerializeLogPages(e, s);
  SavePlace place;
  s.Int(place.line);
  s.Int(place.statement);
  // A file that ends before its last item, or holds what no save holds.
  if (s.Damaged() || s.RanOut()) ReportBroken(e);
  const std::optional<int> offset = OffsetOfPlace(e, place);
  if (!offset) ReportBroken(e);
  e.script.scriptPos = *offset;

  const std::optional<Surface> screen = ReadScreenPicture(e, slot);
  RestoreGraphicsAfterLoad(e, screen ? &*screen : nullptr);
  RestoreTextAfterLoad(e);
  RestoreInputAfterLoad(e);
  RestoreSoundAfterLoad(e);
  MarkScreenDirty(e);
  ShowDirty(e);
  // Saving right after the load writes the loaded state.
  TakeSavePoint(e);
  WriteSavePoint(e);
  ScriptDefinitions& d = e.script.defs;
  if (d.loadgosubOn) {
    PushCall(e, e.script.scriptPos, "gosub文のせいでスタックが溢れました。");
    GotoLabel(e, d.loadgosubLabel);
  }
}

}  // namespace vrt
