// The LVDS message class, shared by the LVDS modules of the three families.
#pragma once

#include "fitter/ftk/expert/ftk_msgs.h"

// In the header so that the load-time registration reads the same table.
inline constexpr FTK_MSG_DESCRIPTOR s_msg_ftk_module_lvds[] = {
    {180000, MSG_POST_TYPE_ERROR,
     "%1!s! %2!s! is attempting to compensate for multiple %3!s!(s), but it can compensate only for one %3!s!"
     "/EFTK_MODULE_LVDS_PLL_COMPENSATE_FOR_ONLY_ONE_LVDS_CLOCK_TREE",
     FTK_MSG_CRITICAL_DEFAULT},
    {180001, MSG_POST_TYPE_ERROR,
     "Can't place %1!s! %2!s! because too many LVDS SERDES channels are already placed into one %3!s!"
     "/EFTK_MODULE_LVDS_LVDS_CLOCK_TREE_DRIVING_TOO_MANY_LVDS_SERDES_CHANNELS",
     FTK_MSG_CRITICAL_DEFAULT},
    {180002, MSG_POST_TYPE_ERROR,
     "Can't place %1!s! %2!s! because the %3!s! is already driven by %4!d! clock and clock enable pairs"
     "/EFTK_MODULE_LVDS_LVDS_CLOCK_TREE_DRIVEN_BY_TOO_MANY_CLOCK_PAIRS",
     FTK_MSG_CRITICAL_DEFAULT},
    {180003, MSG_POST_TYPE_ERROR,
     "Can't place %1!s! %2!s! because the DPA clock tree does not support overlapping DPA groups"
     "/EFTK_MODULE_LVDS_DPA_CLOCK_TREE_DRIVEN_BY_OVERLAPPING_DPA_GROUPS",
     FTK_MSG_CRITICAL_DEFAULT},
    {180004, MSG_POST_TYPE_ERROR,
     "Can't place DPA receiver %1!s! because its clock source %2!s! does not specify a data rate"
     "/EFTK_MODULE_LVDS_DPA_RECEIVER_WITHOUT_DATA_RATE",
     FTK_MSG_CRITICAL_DEFAULT},
    {180005, MSG_POST_TYPE_ERROR,
     "Can't place SERDES DPA %1!s! and SERDES DPA %2!s! into one DPA block %3!s! because they cannot share it: the "
     "block serves one receiver (DPA mode 1) and one transmitter (DPA mode 0) with the same test-select mode and "
     "shared DPA settings/EFTK_MODULE_LVDS_DPA_ATOMS_NOT_MERGEABLE",
     FTK_MSG_CRITICAL_DEFAULT},
};

// Only a namespace for message builders: the deleted constructor means no object of this class is
// ever made, and callers use the static functions of E.
class MSG_FTK_MODULE_LVDS : public FTK_MSG_CLASS {
public:
    MSG_FTK_MODULE_LVDS() = delete;

    // Groups the error-severity builders; each returns a new MSG_E filled from the descriptor
    // whose id matches its function.
    class E {
    public:
        // clock_tree_type fills both %3 placeholders, so the same text appears twice in the
        // message.
        static MSG_E* PLL_COMPENSATE_FOR_ONLY_ONE_LVDS_CLOCK_TREE(const char* pll_type, const char* pll,
                                                                 const char* clock_tree_type);
        // The channel's type text and name fill %1 and %2; the clock tree type text fills %3.
        static MSG_E* LVDS_CLOCK_TREE_DRIVING_TOO_MANY_LVDS_SERDES_CHANNELS(const char* channel_type,
                                                                           const char* channel,
                                                                           const char* clock_tree_type);
        // pairs is printed as a number in %4, after the output's type, its name and the tree's
        // type.
        static MSG_E* LVDS_CLOCK_TREE_DRIVEN_BY_TOO_MANY_CLOCK_PAIRS(const char* output_type, const char* output,
                                                                    const char* clock_tree_type, int pairs);
        // Takes no clock-tree argument because the entry's text names the DPA clock tree itself.
        static MSG_E* DPA_CLOCK_TREE_DRIVEN_BY_OVERLAPPING_DPA_GROUPS(const char* receiver_type,
                                                                     const char* receiver);
        // counter fills %2, the clock source whose data rate is missing, and receiver fills %1.
        static MSG_E* DPA_RECEIVER_WITHOUT_DATA_RATE(const char* receiver, const char* counter);
        // receiver and other are the two SERDES DPA atoms that cannot share a block, and block
        // names that block; they fill %1, %2 and %3.
        static MSG_E* DPA_ATOMS_NOT_MERGEABLE(const char* receiver, const char* other, const char* block);
    };
};
