/*
 * Small formatting, timing and comparison helpers shared by the host; stl_sprintf forwards to
 * stl_vsprintf, and gen_format_elapsed_sec formats through stl_sprintf.
 */
#include "host/gen/gen.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "host/msg/msg.h"

std::string stl_vsprintf(const char* format, va_list args) {
    if (format == nullptr) return std::string();
    va_list probe;
    // vsnprintf consumes a va_list, so the length probe and the real write each work on their own
    // copy of args.
    va_copy(probe, args);
    int size = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    // An empty result and a formatting error both give an empty string.
    if (size <= 0) return std::string();
    std::string text(static_cast<size_t>(size), '\0');
    va_list fill;
    va_copy(fill, args);
    // The size passed counts the terminating null, which lands on the position std::string keeps
    // after its last character.
    std::vsnprintf(text.data(), text.size() + 1, format, fill);
    va_end(fill);
    return text;
}

std::string stl_sprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = stl_vsprintf(format, args);
    va_end(args);
    return text;
}

std::string gen_itoa(long long value, int base) {
    if (base < 2 || base > 36) MSG_INTERNAL_ERROR::report("base >= 2 && base <= 36", "GEN", __FILE__, __LINE__);
    static const char s_digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Magnitude in unsigned arithmetic, so the most negative value has one too.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // 72 characters hold the 64 binary digits of the largest magnitude plus a sign.
    char buffer[72];
    char* end = buffer + sizeof(buffer);
    char* p = end;
    do {
        *--p = s_digits[magnitude % static_cast<unsigned>(base)];
        magnitude /= static_cast<unsigned>(base);
    } while (magnitude != 0);
    // Digits are written from the right, so gen_itoa(-255, 16) builds "ff" and then prepends '-'
    // to give "-ff".
    if (value < 0) *--p = '-';
    return std::string(p, end);
}

double gen_get_sec_wallclock() {
    using CLOCK = std::chrono::steady_clock;
    return std::chrono::duration<double>(CLOCK::now().time_since_epoch()).count();
}

std::string gen_format_elapsed_sec(double seconds) {
    // A cap keeps the conversion defined for infinity and absurd values.
    static const double s_max_seconds = 1e15;
    // The negated test also catches NaN, which fails every comparison.
    if (!(seconds > 0)) seconds = 0;
    if (seconds > s_max_seconds) seconds = s_max_seconds;
    // Example: 3725.6 rounds to 3726, which splits into 1 hour, 2 minutes and 6 seconds, printed
    // as "01:02:06".
    uint64_t total = static_cast<uint64_t>(std::llround(seconds));
    unsigned long long hours = total / 3600;
    unsigned minutes = static_cast<unsigned>((total / 60) % 60);
    unsigned secs = static_cast<unsigned>(total % 60);
    return stl_sprintf("%02llu:%02u:%02u", hours, minutes, secs);
}

std::string gen_get_db_dir_path() { return "db/"; }

int gen_stricmp(const char* a, const char* b) {
    // Both null give 0, a null first text gives -1, and a null second text gives 1.
    if (a == nullptr || b == nullptr) return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a);
        int cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        // The loop stops at the first difference or when both texts end together; a shorter text
        // sorts first because its null is smaller.
        if (ca != cb || ca == 0) return ca - cb;
    }
}
