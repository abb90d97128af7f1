// The first section of a save file (the save-point snapshot) is a fixed
// sequence of items owned by different parts of the engine. These groups
// name the runs of items in file order; each part serialises the groups it
// owns in one routine of its own (writing or reading through SaveStream),
// and the host walks the groups in this order.
#pragma once

namespace vrt {

enum class SaveGroup {
  TextStyle,        // text: bold, shadow, the log page's write position
  RightClick,       // input: the rmode switch
  TextColour,       // text: red, blue, green
  CursorTags,       // input: the click and page wait cursors' image tags
  WindowEffect,     // graphics: the text window's effect number, time, image
  TextWindow,       // text: the window's geometry, colour, speed and image
  CursorPlaces,     // input: the cursors' absolute flags, x and y
  Scene,            // graphics: background, standing images, sprites 0-999
  Variables,        // script: the local variables and the call stack
  Filters,          // graphics: monochrome and negative
  Music,            // sound: MIDI, wave device, CD, BGM
  TextSwitches,     // text: erasetextwindow and textmode
  Displays,         // text: the bars and the number displays
  AllHidden,        // graphics: allsphide
  LogOn,            // text: text log recording
  ButtonImage,      // input: the btndef image
  Arrays,           // script: every array element
  EffectSpeed,      // graphics: seteffectspeed
  KeepWindow,       // text: erasetextwindow's second flag
  LoopBgm,          // sound: the loopbgm intro and loop part
  Ruby,             // text: ruby settings
  RotatingSprites,  // graphics: rotating sprites 0-255
  TextCallPending,  // script: a text subroutine call is pending
  LogColumn,        // text: the column in the log's current line
  HiddenAgain,      // graphics: allsphide again, allsp2hide
  LoopPoint,        // sound: the BGM's loop-point text
  EffectSkip,       // graphics: effects cannot be skipped by a click
  StandingPlaces,   // graphics: humanpos and underline
};

}  // namespace vrt
