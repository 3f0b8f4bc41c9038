// Edge classes of a die coordinate for the memory-interface placer callbacks: 0 at the
// low edge (left for x, bottom for y), 1 at the high edge, 2 inside. The `_dll` ones
// take a margin of 25 columns or rows, the others of 1. The device bounds are those of
// the compile's current device.
#pragma once

int get_horiz_edge_enum_dll(int x);
int get_vert_edge_enum_dll(int y);
int get_horiz_edge_enum(int x);
int get_vert_edge_enum(int y);
