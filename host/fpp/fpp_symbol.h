// The host's side of the periphery placer's symbols: the table and its printing.
#pragma once

#include <string>

#include "fitter/h/fpp_symbols_export.h"

// The printed form of a symbol: its text, its integer, its real ("%g") or "NULL".
std::string fpp_symbol_text(const FPP_SYMBOL& symbol);
