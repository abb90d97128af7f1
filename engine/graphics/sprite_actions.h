// Action strings: the small sprite programs of hover actions and `spstr`.
//   Cn       hide sprite n            Cn-m    hide sprites n to m
//   Mn,x,y   move sprite n and show   Pn[,c]  show sprite n with cell c
//   Sch,(file)  play a sound file on a channel (empty file: stop it)
// Spaces and tabs between codes are skipped.
#pragma once

#include <string_view>

namespace vrt {

struct Engine;

// Runs the action string; every sprite it changes is marked dirty. A code
// it does not know is fatal ("拡張ボタン指定が間違っています：" and the string).
void RunAction(Engine& e, std::string_view action);

}  // namespace vrt
