/*
 * Maps key names to virtual-key codes by upper-casing them and searching a fixed table, and tests
 * whether a named key is held.
 */
#include "input/keys.h"

#include <string>

#include "input/waits.h"

namespace vrt {
namespace {

struct NamedKey {
  std::string_view name;
  uint32_t code;
};

constexpr NamedKey kNamedKeys[] = {
    {"SPACE", 32}, {"ESC", 27},    {"CTRL", 17},  {"UP", 38},     {"DOWN", 40},     {"LEFT", 37},
    {"RIGHT", 39}, {"F1", 112},    {"F2", 113},   {"F3", 114},    {"F4", 115},      {"F5", 116},
    {"F6", 117},   {"F7", 118},    {"F8", 119},   {"F9", 120},    {"F10", 121},     {"F11", 122},
    {"F12", 123},  {"RETURN", 13}, {"ENTER", 13}, {"PAGEUP", 33}, {"PAGEDOWN", 34}, {"SHIFT", 16},
};

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

uint32_t KeyCodeOfName(std::string_view name) {
  if (name.empty()) return 0;
  // A single character skips the table: "q" and "Q" give the same code.
  if (name.size() == 1) return static_cast<unsigned char>(Upper(name[0]));
  std::string upper;
  // Names are cut at 63 characters; no table name is that long, so longer names find nothing.
  for (char c : name.substr(0, 63)) upper += Upper(c);
  for (const NamedKey& k : kNamedKeys)
    if (k.name == upper) return k.code;
  return 0;
}

int NamedKeyDown(Engine& e, std::string_view name) {
  const uint32_t code = KeyCodeOfName(name);
  // Unknown names never reach KeyDown.
  return code != 0 && KeyDown(e, code) ? 1 : 0;
}

}  // namespace vrt
