// Key names as scripts and plug-ins give them (checkkey, VrtGetKey) and the
// virtual-key codes the window system numbers keys with.
#pragma once

#include <cstdint>
#include <string_view>

namespace vrt {

struct Engine;

namespace vk {
inline constexpr uint32_t kReturn = 13;
inline constexpr uint32_t kShift = 16;
inline constexpr uint32_t kControl = 17;
inline constexpr uint32_t kAlt = 18;
inline constexpr uint32_t kEscape = 27;
inline constexpr uint32_t kSpace = 32;
inline constexpr uint32_t kF10 = 121;
}  // namespace vk

// The virtual-key code a name stands for: one character is that character
// upper-cased (letters and digits are their own codes); a longer name is
// upper-cased (at most 63 characters count) and looked up in the table of
// named keys. 0 for an empty name or one not in the table.
uint32_t KeyCodeOfName(std::string_view name);

// 1 when the engine's window is in front and the named key is down, else 0.
int NamedKeyDown(Engine& e, std::string_view name);

}  // namespace vrt
