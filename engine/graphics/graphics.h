// The graphics subsystem as the host sees it: its command rows, its runtime
// objects and what it does once when the engine starts.
#pragma once

#include <memory>
#include <string>

namespace vrt {

struct Engine;
struct SubsystemOwners;
struct Surface;
class CommandTable;
class SaveStream;
enum class SaveGroup;

// Every command row of the graphics subsystem.
void AddGraphicsCommands(CommandTable& table);
// The screen commands (colour effects, the background's name).
void AddScreenCommands(CommandTable& table);
// The shakes; direct drawing into the screen copy and the colour
// gradation; the author's image tools.
void AddShakeCommands(CommandTable& table);
void AddDirectDrawCommands(CommandTable& table);
void AddAuthorToolCommands(CommandTable& table);
// print, the effect table and the transition settings.
void AddEffectCommands(CommandTable& table);
// bg, ld, cl, tal, humanpos, underline, bgalia, repaint, humanorder.
void AddSceneCommands(CommandTable& table);
std::unique_ptr<SubsystemOwners> MakeGraphicsOwners();

// At start (once per process): binds the optional PNG library.
void BindGraphicsLibraries(Engine& e);

// At each engine cycle, once the screen size is known: the screen-sized
// pictures (composition and background) made black and the background
// named "black", the standing-image order emptied.
void StartGraphicsCycle(Engine& e);
// At each game start: every sprite, rotating sprite and standing image
// cleared, the hidden ranges back to none, the background black and named
// "black", nothing dirty.
void ResetGraphicsSession(Engine& e);

// The background from a name as the scene records it (black, white,
// #RRGGBB, else an image tag); the standing images stay.
void SetBackgroundByName(Engine& e, const std::string& name);

// A save's graphics items (the groups this part owns), written or read.
void SerializeGraphics(Engine& e, SaveStream& s, SaveGroup group);
// After a load: the background, standing images, sprites and rotating
// sprites built again from their names and tags, with their saved cells
// and transparency; "*bgcpy" takes the saved screen picture (black
// without one).
void RestoreGraphicsAfterLoad(Engine& e, const Surface* savedScreen);

// The "bg", "stand", "sprite" and "sprite2" lines of the state dump.
void DumpGraphicsState(const Engine& e, std::string& out);

}  // namespace vrt
