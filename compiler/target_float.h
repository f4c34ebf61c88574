// The target's float: IEEE binary32 in little-endian order for 4 bytes, a
// shorter form with 15 fraction bits for 3 bytes.
#pragma once
#include <array>
#include <cstdint>

namespace brisbc {

// Fills the first `size` (3 or 4) bytes; the rest stay 0. Rounds half up.
std::array<std::uint8_t, 4> DoubleToTargetFloat(double value, int size);

}  // namespace brisbc

namespace brisbc {
// Bytes per target float for this run: 4 unless "/FLOAT=" says 3.
extern int g_floatSize;
}  // namespace brisbc
