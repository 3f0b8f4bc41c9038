// The I/O module's message class.
#pragma once

#include "fitter/ftk/expert/ftk_msgs.h"

// In the header so that the load-time registration reads the same table.
inline constexpr FTK_MSG_DESCRIPTOR s_msg_ftk_module_io[] = {
    {179000, MSG_POST_TYPE_ERROR,
     "Design requires %1!d! user-specified I/O pins -- too many to fit in the %2!d! user I/O pin locations available "
     "in the selected device"
     "/EFTK_MODULE_IO_NUM_USER_IO_CAPACITY_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
    {179001, MSG_POST_TYPE_INFO,
     "Current design requires %1!d! user-specified I/O pins -- %2!d! normal user-specified I/O pins and %3!d! "
     "programming pins that have been constrained to use dual-purpose I/O pin locations"
     "/IFTK_MODULE_IO_NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG1",
     FTK_MSG_CRITICAL_DEFAULT},
    {179002, MSG_POST_TYPE_INFO,
     "Targeted device has %1!d! I/O pin locations available for user I/O -- %2!d! general-purpose I/O pins and %3!d! "
     "dual-purpose I/O pins"
     "/IFTK_MODULE_IO_NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG2",
     FTK_MSG_CRITICAL_DEFAULT},
    {179003, MSG_POST_TYPE_ERROR,
     "Design requires %1!d! HSSI I/O pin resources -- too many to fit in the %2!d! HSSI I/O pin locations available in "
     "the selected device"
     "/EFTK_MODULE_IO_NUM_HSSI_IO_CAPACITY_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
    {179004, MSG_POST_TYPE_ERROR,
     "Design requires %1!d! HSSI reference clock I/O pin resources -- too many to fit in the %2!d! HSSI reference "
     "clock I/O pin locations available in the selected device"
     "/EFTK_MODULE_IO_NUM_HSSI_REFCLK_IO_CAPACITY_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
    {179005, MSG_POST_TYPE_ERROR,
     "Design requires %1!d! dedicated programming I/O pin resources -- too many to fit in the %2!d! dedicated "
     "programming I/O pin locations available in the selected device"
     "/EFTK_MODULE_IO_NUM_PROGRAMMING_IO_CAPACITY_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
    {179006, MSG_POST_TYPE_ERROR,
     "Design requires %1!d! JTAG I/O pin resources -- too many to fit in the %2!d! JTAG I/O pin locations available "
     "in the selected device"
     "/EFTK_MODULE_IO_NUM_JTAG_IO_CAPACITY_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
    {179007, MSG_POST_TYPE_ERROR,
     "Not enough I/O pin locations available with sub-components of type \"%1!s!\""
     "/EFTK_MODULE_IO_NOT_ENOUGH_OF_IO_SUBCOMPONENT",
     FTK_MSG_CRITICAL_DEFAULT},
    {179008, MSG_POST_TYPE_ERROR,
     "Could not find enough available I/O pin locations that can be configured to use a %1!s! voltage of %2!s!"
     "/EFTK_MODULE_IO_INCOMPATIBLE_IO_VOLTAGE",
     FTK_MSG_CRITICAL_DEFAULT},
    {179009, MSG_POST_TYPE_ERROR,
     "Could not find enough available I/O pin locations that supports the %1!s! standard"
     "/EFTK_MODULE_IO_INCOMPATIBLE_IO_STANDARD",
     FTK_MSG_CRITICAL_DEFAULT},
    {179010, MSG_POST_TYPE_WARNING,
     "REFCLK input I/O of %1!s! is not placed onto a dedicated REFCLK input pin"
     "/WFTK_MODULE_IO_CLK_REFCLK_IO_NOT_PLACED_AT_DEDICATED_REFCLOCK_LOC_WARNING",
     FTK_MSG_CRITICAL_DEFAULT},
    {179011, MSG_POST_TYPE_WARNING,
     "Connection between %1!s! and its REFCLK input I/O can not be routed using dedicated clock routing"
     "/WFTK_MODULE_IO_CLK_REFCLK_IO_ROUTED_THROUGH_CORE_ROUTING_WARNING",
     FTK_MSG_CRITICAL_DEFAULT},
    {179012, MSG_POST_TYPE_INFO,
     "Refclk input %1!s! is placed onto %2!s!"
     "/IFTK_MODULE_IO_CLK_REFCLK_IO_PLACEMENT_MSG",
     FTK_MSG_CRITICAL_DEFAULT},
    {179013, MSG_POST_TYPE_INFO,
     "The %1!s! is placed onto %2!s!"
     "/IFTK_MODULE_IO_CLKBUF_PLACEMENT_MSG",
     FTK_MSG_CRITICAL_DEFAULT},
};

class MSG_FTK_MODULE_IO : public FTK_MSG_CLASS {
public:
    // Deleted so the class cannot be instantiated; only its nested static factories are used.
    MSG_FTK_MODULE_IO() = delete;

    // Error factories. A returned MSG_E can take sub-messages before it is posted, as the user-I/O
    // capacity error does.
    class E {
    public:
        // The pre-placement check passes GPIO plus dual-purpose totals for both counts.
        static MSG_E* NUM_USER_IO_CAPACITY_EXCEEDED(int required, int available);
        static MSG_E* NUM_HSSI_IO_CAPACITY_EXCEEDED(int required, int available);
        static MSG_E* NUM_HSSI_REFCLK_IO_CAPACITY_EXCEEDED(int required, int available);
        // The pre-placement check passes dedicated plus dual-purpose totals for both counts.
        static MSG_E* NUM_PROGRAMMING_IO_CAPACITY_EXCEEDED(int required, int available);
        static MSG_E* NUM_JTAG_IO_CAPACITY_EXCEEDED(int required, int available);
        // String arguments fill the %1!s! and %2!s! placeholders of the matching entries.
        static MSG_E* NOT_ENOUGH_OF_IO_SUBCOMPONENT(const char* subcomponent);
        static MSG_E* INCOMPATIBLE_IO_VOLTAGE(const char* supply, const char* voltage);
        static MSG_E* INCOMPATIBLE_IO_STANDARD(const char* io_std);
    };

    // Info factories; the shown callers attach them as sub-messages to an error or warning.
    class I {
    public:
        // Splits the required user pins into normal pins and dual-purpose programming pins;
        // SUBMSG2 splits the available locations the same way.
        static MSG_I* NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG1(int required, int normal, int programming);
        static MSG_I* NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG2(int available, int general_purpose, int dual_purpose);
        // refclk_io is the pad's user description and location its location name, or "n/a" for an
        // unplaced pad.
        static MSG_I* CLK_REFCLK_IO_PLACEMENT_MSG(const char* refclk_io, const char* location);
        // Names the clock buffer and its placement; the caller adds it only when the buffer is
        // placed.
        static MSG_I* CLKBUF_PLACEMENT_MSG(const char* clkbuf, const char* location);
    };

    // Warning factories for the refclk placement check; clock is the clock buffer's user
    // description.
    class W {
    public:
        // Issued for a refclk I/O on a location without PLL refclk select resources.
        static MSG_W* CLK_REFCLK_IO_NOT_PLACED_AT_DEDICATED_REFCLOCK_LOC_WARNING(const char* clock);
        // Issued when a route from a dedicated refclk location into a clock mux group passes
        // through the core routing supernode.
        static MSG_W* CLK_REFCLK_IO_ROUTED_THROUGH_CORE_ROUTING_WARNING(const char* clock);
    };
};
