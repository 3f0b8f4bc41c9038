// General host utilities: formatting, wall-clock time, the database directory,
// text comparison and the profiler.
#pragma once

#include <cstdarg>
#include <string>

#include "host/gen/gen_profile_bins.h"

// printf into a std::string.
std::string stl_sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string stl_vsprintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// `value` in `base` (2 to 36), lower-case digits, a leading '-' for a negative value
// in every base. Another base is an internal error.
std::string gen_itoa(long long value, int base = 10);

// Wall-clock seconds from a fixed, arbitrary origin; only differences mean anything.
double gen_get_sec_wallclock();

// "HH:MM:SS", rounded to the nearest second, each field zero-padded to two digits;
// the hours grow past two digits when needed ("100:00:00"). Negative or NaN is 0.
std::string gen_format_elapsed_sec(double seconds);

// The compile's database directory, relative to the working folder, with its slash.
std::string gen_get_db_dir_path();

// strcmp ignoring ASCII case; null sorts before every text and equals null.
int gen_stricmp(const char* a, const char* b);
