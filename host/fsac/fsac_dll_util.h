// DLL dynamic modes.
#pragma once

class FITCC_ENV;

// Turns the separate dynamic add and dynamic subtract modes of DLL-controlled delay
// chains into the combined add-and-subtract mode; a recording stand-in.
bool fsac_dll_adjust_dynamic_add_and_dynamic_sub_to_dynamic_addnsub(FITCC_ENV* env);
