// The multiply table: entry (i, j) = i x j / 255 with integer division. Every
// blend of the engine (glyphs, text images, composition) takes its products
// from here, so they all round the same way.
#pragma once

#include <array>
#include <cstdint>

namespace vrt {

using ProductTable = std::array<std::array<uint8_t, 256>, 256>;

constexpr ProductTable MakeProductTable() {
  ProductTable table{};
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; ++j) table[i][j] = static_cast<uint8_t>(i * j / 255);
  return table;
}

inline constexpr ProductTable kProducts = MakeProductTable();

// x x y / 255 with integer division, for every x, y in 0..255, with one
// multiplication and no division: the high 16 bits of (257 x) x (256 y + 1),
// shifted right by 8. Both factors fit in 16 bits, so vector code forms them
// by interleaving bytes (x with x, 1 with y) and multiplies 16-bit lanes
// keeping the high half, giving the table's values exactly.
constexpr uint8_t ProductOver255(uint8_t x, uint8_t y) {
  return static_cast<uint8_t>(((257u * x) * (256u * y + 1u)) >> 24);
}

// a x b / 255.
constexpr uint8_t Product(uint8_t a, uint8_t b) {
  return kProducts[a][b];
}

// One channel of a blend by coverage a: min(255, old x (255 - a) / 255 +
// colour x a / 255), both products from the table.
constexpr uint8_t BlendChannel(uint8_t old, uint8_t colour, uint8_t a) {
  const int sum = kProducts[old][255 - a] + kProducts[colour][a];
  return static_cast<uint8_t>(sum > 255 ? 255 : sum);
}

}  // namespace vrt
