// Shared constants of the solver's tool chain that the converter is built with.
#pragma once

namespace Global_Float_Type {
// The zero with which real tables are cleared.
inline constexpr double zr = 0.0;
}  // namespace Global_Float_Type
