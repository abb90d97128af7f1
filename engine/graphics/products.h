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
