// The symbol of a name, made on first use; for the periphery placer's tests.
#pragma once

#include "host/fpp/fpp_symbol.h"

inline FPP_SYMBOL sym(const char* text) {
    return FPP_SYMBOL::create(text, 0);
}
