// The flexibility values the clock module hands the periphery placer: the placer takes
// the least flexible cell first.
#pragma once

// Place this cell now.
constexpr int FTK_CLOCKS_FLEX_PLACE_NOW = 1;
// An automatic clock driver waits for the user's drivers and for heavier ones.
constexpr int FTK_CLOCKS_FLEX_DEFER_AUTO = 100000;
// Wait for the cells this one depends on; also the cap of an I/O cluster's value.
constexpr int FTK_CLOCKS_FLEX_DEFER = 1000000;
