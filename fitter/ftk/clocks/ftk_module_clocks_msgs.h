// The clock module's message class.
#pragma once

#include "fitter/ftk/expert/ftk_msgs.h"

// In the header so that the load-time registration reads the same table, in the order
// it registers them.
inline constexpr FTK_MSG_DESCRIPTOR s_msg_ftk_module_clocks[] = {
    {177000, MSG_POST_TYPE_ERROR,
     "There were not enough %1!s! clock drivers available"
     "/EFTK_MODULE_CLOCKS_NO_CLKBUF",
     FTK_MSG_CRITICAL_DEFAULT},
    {177001, MSG_POST_TYPE_ERROR,
     "There were not enough LAB line inputs (LEIMs) for %1!s! to route to %2!s!"
     "/EFTK_MODULE_CLOCKS_INTERNAL_GLOBAL_LEIM_CONGESTION_TO_CLKBUF",
     FTK_MSG_CRITICAL_DEFAULT},
    {177002, MSG_POST_TYPE_ERROR,
     "The Fitter could not use locations for %1!s! that were in the same clock region as %2!s!"
     "/EFTK_MODULE_CLOCKS_WRONG_CLOCK_REGION",
     FTK_MSG_CRITICAL_DEFAULT},
    {177003, MSG_POST_TYPE_ERROR,
     "Fitter encountered congestion in the clock network while routing from %2!s! to %1!s!"
     "/EFTK_MODULE_CLOCKS_CLOCK_CONGESTION",
     FTK_MSG_CRITICAL_DEFAULT},
    {177022, MSG_POST_TYPE_ERROR,
     "%1!s! region bounded by (%2!d!,%3!d!) and (%4!d!,%5!d!) is overused, with all %6!d! available resources used "
     "by other signals."
     "/EFTK_MODULE_CLOCKS_CLOCK_CONGESTION_REGION_OVERUSED",
     FTK_MSG_CRITICAL_DEFAULT},
    {177023, MSG_POST_TYPE_ERROR,
     "%1!s! region bounded by (%2!d!,%3!d!) and (%4!d!,%5!d!) is congested due to limited connectivity, with %7!d! "
     "of %6!d! available resources used by other signals."
     "/EFTK_MODULE_CLOCKS_CLOCK_CONGESTION_REGION_CONGESTED",
     FTK_MSG_CRITICAL_DEFAULT},
    {177024, MSG_POST_TYPE_INFO,
     "%1!s! node %2!s! is assigned to %3!s!"
     "/IFTK_MODULE_CLOCKS_CLOCK_CONGESTION_CLOCK_INFO",
     FTK_MSG_CRITICAL_DEFAULT},
    {177025, MSG_POST_TYPE_INFO,
     "%1!s! is routed to %2!s!"
     "/IFTK_MODULE_CLOCKS_CLOCK_CONGESTION_CLOCK_DRIVING_INFO",
     FTK_MSG_CRITICAL_DEFAULT},
    {177004, MSG_POST_TYPE_ERROR,
     "The Fitter encountered congestion in the clock network while routing the PLL feedback clock for %1!s!"
     "/EFTK_MODULE_CLOCKS_PLL_FEEDBACK_CLOCK_CONGESTION",
     FTK_MSG_CRITICAL_DEFAULT},
    {177005, MSG_POST_TYPE_ERROR,
     "Illegal Global Signal option assignment for Clock Control Block source %1!s! -- destination input %3!s! of "
     "node %2!s! cannot have a Global Signal option of OFF"
     "/EFTK_MODULE_CLOCKS_FTK_CLKBUF_DESTINATION_ASGN_OFF",
     FTK_MSG_CRITICAL_DEFAULT},
    {177006, MSG_POST_TYPE_ERROR,
     "Route from node %1!s! to destination input %3!s! of node %2!s! requires a Clock Control Block"
     "/EFTK_MODULE_CLOCKS_FTK_CORE_CLKBUF_DESTINATION_GLOBAL_OFF",
     FTK_MSG_CRITICAL_DEFAULT},
    {177007, MSG_POST_TYPE_WARNING,
     "PLL(s) placed in location %1!s! do not have a PLL clock to compensate specified - the Fitter will attempt to "
     "compensate all PLL clocks"
     "/WFTK_MODULE_CLOCKS_FTK_MISSING_PLL_COMPENSATED_CLOCK",
     FTK_MSG_CRITICAL_DEFAULT},
    {177008, MSG_POST_TYPE_INFO,
     "PLL %1!s!"
     "/IFTK_MODULE_CLOCKS_FTK_PLL_NAME",
     FTK_MSG_CRITICAL_DEFAULT},
    {177009, MSG_POST_TYPE_WARNING,
     "PLL(s) placed in location %1!s! use multiple different clock network types - the PLL will compensate for "
     "output clocks"
     "/WFTK_MODULE_CLOCKS_FTK_AMBIGUOUS_PLL_COMPENSATED_CLOCKS",
     FTK_MSG_CRITICAL_DEFAULT},
    {177010, MSG_POST_TYPE_ERROR,
     "Can't feed more than one HSSI reference clock to the PLL refclk select block %1!s!"
     "/EFTK_MODULE_CLOCKS_FTK_CANNOT_ROTATE_HSSI_REFCLK_PIN_ON_FPLL",
     FTK_MSG_CRITICAL_DEFAULT},
    {177011, MSG_POST_TYPE_ERROR,
     "Cannot find a compatible fractional PLL location for %1!s!"
     "/EFTK_MODULE_CLOCKS_CANNOT_FIND_COMPATIBLE_FPLL",
     FTK_MSG_CRITICAL_DEFAULT},
    {177012, MSG_POST_TYPE_ERROR,
     "Route from %1!s! to %2!s! is over congested"
     "/EFTK_MODULE_CLOCKS_CONGESTED_PATH",
     FTK_MSG_CRITICAL_DEFAULT},
    {177013, MSG_POST_TYPE_ERROR,
     "Cannot route from %1!s! to %2!s! because the destination is in the wrong region"
     "/EFTK_MODULE_CLOCKS_DEST_OUTSIDE_SRC_BBOX",
     FTK_MSG_CRITICAL_DEFAULT},
    {177014, MSG_POST_TYPE_ERROR,
     "Invalid port found on the path from %1!s! to %2!s!"
     "/EFTK_MODULE_CLOCKS_INVALID_PORT",
     FTK_MSG_CRITICAL_DEFAULT},
    {177015, MSG_POST_TYPE_ERROR,
     "No paths exist from %1!s! to %2!s!"
     "/EFTK_MODULE_CLOCKS_IMPOSSIBLE_PATH",
     FTK_MSG_CRITICAL_DEFAULT},
    {177016, MSG_POST_TYPE_ERROR,
     "The %1!s! can only be merged with other logic from partition %2!s!"
     "/EFTK_MODULE_CLOCKS_WRONG_PARTITION",
     FTK_MSG_CRITICAL_DEFAULT},
    {177017, MSG_POST_TYPE_ERROR,
     "Cannot route signal %1!s! using a clock driver because doing so would violate reconfigurable partition "
     "boundaries"
     "/EFTK_MODULE_CLOCKS_PR_DISALLOWED_GLOBAL_PROMOTION",
     FTK_MSG_CRITICAL_DEFAULT},
    {177018, MSG_POST_TYPE_ERROR,
     "One or more areas overlapped by partial reconfiguration region(s) use more global signals than are allowed for "
     "those areas"
     "/EFTK_MODULE_CLOCKS_PR_TOO_MANY_GLOBAL_SIGNALS",
     FTK_MSG_CRITICAL_DEFAULT},
    {177019, MSG_POST_TYPE_ERROR,
     "The area from coordinate (%1!d!,%2!d!) to coordinate (%3!d!,%4!d!) uses %5!d! global signals, but only %6!d! "
     "global signals are allowed"
     "/EFTK_MODULE_CLOCKS_PR_TOO_MANY_GLOBAL_SIGNALS_SUB",
     FTK_MSG_CRITICAL_DEFAULT},
    {177020, MSG_POST_TYPE_ERROR,
     "The PLL reference clock %1!s! was not placed in a dedicated input pin that can reach %2!s!"
     "/EFTK_MODULE_CLOCKS_PLL_CLKIN_NOT_PLACED_IN_DEDICATED_INPUT",
     FTK_MSG_CRITICAL_DEFAULT},
    {177021, MSG_POST_TYPE_ERROR,
     "The external clock driver %1!s! cannot have an ENA_REGISTER_MODE setting of %2!s!. The only valid settings for "
     "external clock drivers are 'always enabled' or 'falling edge'"
     "/EFTK_MODULE_CLOCKS_ILLEGAL_EXTCLK_CLKBUF_ENA_REGISTER_MODE",
     FTK_MSG_CRITICAL_DEFAULT},
    {177026, MSG_POST_TYPE_ERROR,
     "Can't place periphery clock %1!s! because part %2!s! has no periphery clock regions"
     "/EFTK_MODULE_CLOCKS_NO_PERIPHERY_CLOCK_REGIONS",
     FTK_MSG_CRITICAL_DEFAULT},
    {177027, MSG_POST_TYPE_ERROR,
     "Setting %1!s! has the value %2!d!, too few routing hops for %3!s! to reach %4!s!. Raise it, or remove it to "
     "use its default of %5!d!"
     "/EFTK_MODULE_CLOCKS_HOP_BUDGET_TOO_SMALL",
     FTK_MSG_CRITICAL_DEFAULT},
    {177028, MSG_POST_TYPE_ERROR,
     "Setting %1!s! is off, which the clock module supports only with %2!s! on as well"
     "/EFTK_MODULE_CLOCKS_MERGING_OFF_NEEDS_SETTINGS",
     FTK_MSG_CRITICAL_DEFAULT},
};

class MSG_FTK_MODULE_CLOCKS : public FTK_MSG_CLASS {
public:
    // No object is ever made; every factory is called as MSG_FTK_MODULE_CLOCKS::E::NAME(...) and
    // the like.
    MSG_FTK_MODULE_CLOCKS() = delete;

    // Error factories. Each returns the MSG_E* that ftk_msg_build_e gives for its descriptor.
    class E {
    public:
        static MSG_E* NO_CLKBUF(const char* clock_type);
        // source is %1 and clkbuf is %2 of the LEIM shortage text.
        static MSG_E* INTERNAL_GLOBAL_LEIM_CONGESTION_TO_CLKBUF(const char* source, const char* clkbuf);
        // cell is %1 and other is %2, the cell whose clock region the locations had to share.
        static MSG_E* WRONG_CLOCK_REGION(const char* cell, const char* other);
        // The destination first, the source second; the text names the source first.
        static MSG_E* CLOCK_CONGESTION(const char* destination, const char* source);
        static MSG_E* PLL_FEEDBACK_CLOCK_CONGESTION(const char* pll);
        // The text names dest_port before dest_atom; the parameters still follow placeholder
        // numbers.
        static MSG_E* FTK_CLKBUF_DESTINATION_ASGN_OFF(const char* source, const char* dest_atom, const char* dest_port);
        static MSG_E* FTK_CORE_CLKBUF_DESTINATION_GLOBAL_OFF(const char* source, const char* dest_atom,
                                                             const char* dest_port);
        // refclk_select is the block that received more than one HSSI reference clock.
        static MSG_E* FTK_CANNOT_ROTATE_HSSI_REFCLK_PIN_ON_FPLL(const char* refclk_select);
        static MSG_E* CANNOT_FIND_COMPATIBLE_FPLL(const char* pll);
        static MSG_E* CONGESTED_PATH(const char* source, const char* destination);
        static MSG_E* DEST_OUTSIDE_SRC_BBOX(const char* source, const char* destination);
        static MSG_E* INVALID_PORT(const char* source, const char* destination);
        // Shares the (source, destination) layout of CONGESTED_PATH, DEST_OUTSIDE_SRC_BBOX and
        // INVALID_PORT, each as %1 and %2.
        static MSG_E* IMPOSSIBLE_PATH(const char* source, const char* destination);
        static MSG_E* WRONG_PARTITION(const char* cell, const char* partition);
        static MSG_E* PR_DISALLOWED_GLOBAL_PROMOTION(const char* signal);
        // Takes no arguments; its text speaks of one or more areas in general.
        static MSG_E* PR_TOO_MANY_GLOBAL_SIGNALS();
        // Describes a single area: (x0,y0) to (x1,y1), with used global signals against allowed.
        static MSG_E* PR_TOO_MANY_GLOBAL_SIGNALS_SUB(int x0, int y0, int x1, int y1, int used, int allowed);
        static MSG_E* PLL_CLKIN_NOT_PLACED_IN_DEDICATED_INPUT(const char* refclk, const char* pll);
        static MSG_E* ILLEGAL_EXTCLK_CLKBUF_ENA_REGISTER_MODE(const char* driver, const char* mode);
        // region_type is %1, the four corners are %2 to %5, and available is %6, which the text
        // says are all used.
        static MSG_E* CLOCK_CONGESTION_REGION_OVERUSED(const char* region_type, int x1, int y1, int x2, int y2,
                                                       int available);
        // The text names `used` before `available`.
        static MSG_E* CLOCK_CONGESTION_REGION_CONGESTED(const char* region_type, int x1, int y1, int x2, int y2,
                                                        int available, int used);
        static MSG_E* NO_PERIPHERY_CLOCK_REGIONS(const char* clock, const char* part);
        // value and default_value print as integers, so a setting read as text must be converted
        // before the call.
        static MSG_E* HOP_BUDGET_TOO_SMALL(const char* setting, int value, const char* source, const char* destination,
                                           int default_value);
        // `settings`: the settings it needs on, joined by "and".
        static MSG_E* MERGING_OFF_NEEDS_SETTINGS(const char* setting, const char* settings);
    };

    // Info factories, built with ftk_msg_build_i.
    class I {
    public:
        static MSG_I* FTK_PLL_NAME(const char* pll);
        static MSG_I* CLOCK_CONGESTION_CLOCK_INFO(const char* kind, const char* node, const char* resource);
        // source is %1 and destination is %2, read as "source is routed to destination".
        static MSG_I* CLOCK_CONGESTION_CLOCK_DRIVING_INFO(const char* source, const char* destination);
    };

    // Warning factories, built with ftk_msg_build_w.
    class W {
    public:
        // location fills %1 of a text that says the Fitter will try to compensate every PLL clock
        // there.
        static MSG_W* FTK_MISSING_PLL_COMPENSATED_CLOCK(const char* location);
        static MSG_W* FTK_AMBIGUOUS_PLL_COMPENSATED_CLOCKS(const char* location);
    };
};
