// The screen cell: the panes and the composition line draw every character
// in cells of 8 x 22 pixels, a double-byte character in two.
#pragma once

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 22;
