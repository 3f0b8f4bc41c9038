// Inserts a PLL/DLL output atom between an input pin's buffer and the DLL it clocks.
#pragma once

class FITCC_ENV;

bool ftk_dll_input_op(FITCC_ENV* env);
