// The functions the vrt program exports to the plug-in libraries it loads
// (C calling convention, looked up by name in the program). Plug-ins get
// no engine argument: the exports reach the running engine
// (extension/running_engine.h) and answer "nothing" when none runs.
//
// No C++ exception crosses a plug-in's frames: an export that meets one of
// the exceptions that end a run keeps it in the engine (callbackError) and
// returns its failure result; RethrowCallbackError throws it again once the
// plug-in has returned to the engine.
#pragma once

#include <cstddef>

namespace vrt {

struct Engine;

// The most an export writes into a plug-in's archive path buffer, with the
// terminating NUL: a 255-byte folder, a separator, "arc9.vta" and the NUL.
// A path that does not fit is not reported (the lookup answers 0).
constexpr size_t kExportPathBytes = 255 + 1 + 8 + 1;

// Call after every call into a plug-in that may call the exports.
void RethrowCallbackError(Engine& e);

}  // namespace vrt

extern "C" {

// The VTA entry of `name`: 1 and the archive's path (native, at most
// kExportPathBytes with the NUL), the entry's position relative to the
// archive base (without the prefix bytes) and its unpacked length; else 0.
int VTAGetFile(const char* name, char* archivePath, int* position, int* size);
// The VT2 entry of `name`: 1 and the archive's path ("NN.vt2" as found in
// the working folder), the position in that file and the size; else 0 (also
// when no 00.vt2 existed at game start).
int VT2GetFile(const char* name, char* archivePath, int* position, int* size);

// 1 when the engine's window is in front and the named key is held (a
// single character: that key; else SPACE, ESC, CTRL, UP, DOWN, LEFT, RIGHT,
// F1-F12, RETURN, ENTER, PAGEUP, PAGEDOWN, SHIFT in any case), else 0.
int VrtGetKey(const char* name);
// The pointer's position in the game picture when the window is in front
// and the pointer lies on the picture (0..width, 0..height); else -1, -1.
void VrtGetMouse(int* x, int* y);

// The engine's mixer for our builds of the sound library (rizir2, vtogg):
// 200 channels of their own. Open reads a loose file (position and size 0)
// or `size` bytes at `position` of an archive and answers 1 when it holds a
// sound the engine plays; Play starts it once or looping, PlayFrom looping
// from a loop point in seconds; IsPlaying answers 1 while it plays; Volume
// and Fade take hundredths of a decibel (-10000 to 0), Fade over `ms` and,
// with `close`, stopping at its end; Close stops and releases.
int VrtSoundOpen(int channel, const char* path, int position, int size);
int VrtSoundPlay(int channel, int loop);
int VrtSoundPlayFrom(int channel, double loopPointSeconds);
int VrtSoundIsPlaying(int channel);
void VrtSoundVolume(int channel, int millibels);
void VrtSoundFade(int channel, int from, int to, int ms, int close);
void VrtSoundClose(int channel);
}
