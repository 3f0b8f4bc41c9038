// The transceiver message class, shared by the transceiver modules of every family and
// the post-fit transceiver core-clock check. 178009 is registered but has no message.
#pragma once

#include "fitter/ftk/expert/ftk_msgs.h"

inline constexpr FTK_MSG_DESCRIPTOR s_msg_ftk_module_hssi[] = {
    {178000, MSG_POST_TYPE_ERROR,
     "Design requires %1!d! %2!s! -- too many to fit in the %3!d! locations available in the selected device"
     "/EFTK_MODULE_HSSI_BLOCK_CAPACITY_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
    {178001, MSG_POST_TYPE_ERROR, "Could not find x1 clock line from %1!s! to %2!s!/EFTK_MODULE_HSSI_X1_CLOCK_NO_ROUTE",
     FTK_MSG_CRITICAL_DEFAULT},
    {178002, MSG_POST_TYPE_ERROR,
     "Could not find reference clock network from %1!s! to %2!s!/EFTK_MODULE_HSSI_REF_IQCLK_NO_ROUTE",
     FTK_MSG_CRITICAL_DEFAULT},
    {178003, MSG_POST_TYPE_ERROR,
     "Could not find duplex location to place duplex channel consisting of %1!s! and %2!s!"
     "/EFTK_MODULE_HSSI_DUPLEX_NO_ROUTE",
     FTK_MSG_CRITICAL_DEFAULT},
    {178004, MSG_POST_TYPE_ERROR,
     "Could not find location for %1!s! that enable routing of bonding clock lines"
     "/EFTK_MODULE_HSSI_BONDING_CLK_NO_ROUTE",
     FTK_MSG_CRITICAL_DEFAULT},
    {178005, MSG_POST_TYPE_ERROR,
     "Could not find location for %1!s! that enable routing of control-plane bonding signals"
     "/EFTK_MODULE_HSSI_CP_BONDING_NO_ROUTE_ONE_ARG",
     FTK_MSG_CRITICAL_DEFAULT},
    {178006, MSG_POST_TYPE_ERROR,
     "Could not find locations for %1!s! and %2!s! that enable routing of control-plane bonding signals"
     "/EFTK_MODULE_HSSI_CP_BONDING_NO_ROUTE_TWO_ARGS",
     FTK_MSG_CRITICAL_DEFAULT},
    {178007, MSG_POST_TYPE_ERROR,
     "Could not find location for %1!s! that satisifes the %2!s! requirement of %3!s!"
     "/EFTK_MODULE_HSSI_POWER_REQUIREMENT_NOT_MET",
     FTK_MSG_CRITICAL_DEFAULT},
    {178008, MSG_POST_TYPE_ERROR,
     "Illegal connection from source %1!s! to the reference clock input of %2!s! - source is not a HSSI reference "
     "clock pin or a ff-PLL counter clock output/EFTK_MODULE_HSSI_PLL_REFCLK_ILLEGAL_SOURCE",
     FTK_MSG_CRITICAL_DEFAULT},
    {178010, MSG_POST_TYPE_ERROR,
     "Could not find location for %1!s! that supports configuration via PCIe/EFTK_MODULE_HSSI_CVP_HIP_NOT_AVAILABLE",
     FTK_MSG_CRITICAL_DEFAULT},
    {178011, MSG_POST_TYPE_INFO, "%1!s! was placed into device location %2!s!/IFTK_MODULE_HSSI_CELL_LOCATION",
     FTK_MSG_CRITICAL_DEFAULT},
    {178012, MSG_POST_TYPE_WARNING,
     "Coreclk source from %1!s! atom %2!s! do not have same 0ppm source with respected to PCS internal clock because "
     "%3!s!./WFTK_MODULE_HSSI_FTK_CORECLK_CONNECTION_LEGALITY_CHECK",
     FTK_MSG_CRITICAL_DEFAULT},
    {178013, MSG_POST_TYPE_ERROR,
     "Node is not compatible with other nodes placed at the same location either because there are too few "
     "available %1!s! locations, or the nodes belong to different transceiver reconfiguration groups, or both."
     "/EFTK_MODULE_HSSI_FTK_CANNOT_MERGE_SNMM_ATOMS",
     FTK_MSG_CRITICAL_DEFAULT},
    {178014, MSG_POST_TYPE_ERROR,
     "Partition assignments may be preventing transceiver placement - transceivers optimizations across partitions "
     "are not supported in this version of the Norvane software. For more information, refer to the Release Notes."
     "/EFTK_MODULE_HSSI_FTK_YIC_CANNOT_MERGE_ACROSS_PARTITIONS",
     FTK_MSG_CRITICAL_DEFAULT},
    {178015, MSG_POST_TYPE_ERROR,
     "Cannot find a valid compensation counter setting for channels placed between %1!s! (placed at %2!s!) and "
     "%3!s! (placed at %4!s!)/EFTK_MODULE_HSSI_FTK_10G_CANNOT_COMPUTE_COMP_CNT",
     FTK_MSG_CRITICAL_DEFAULT},
    {178016, MSG_POST_TYPE_WARNING,
     "The LC PLL \"%1!s!\" at the location <%2!d!, %3!d!>, which uses 14G VCO, may not function well in ES parts. "
     "For more information, refer to the Release Notes./WFTK_MODULE_HSSI_FTK_LC_PLL_PLACED_ON_EVEN_LOCALATION",
     FTK_MSG_CRITICAL_DEFAULT},
    {178017, MSG_POST_TYPE_ERROR,
     "Routing path from source to the destination will require non-functional IQCLK network. The source place "
     "contains: %1!s!. The destination place contains: %2!s!. Change the assignments for the source and sink "
     "instances may solve the issue. For more information, refer to the Release Notes."
     "/EFTK_MODULE_HSSI_ROUTE_FROM_HSSI_REFCLK_TO_GCLK_QCLK_WILL_USE_NON_FUNCTIONAL_IQCLK_NETWORK",
     FTK_MSG_CRITICAL_DEFAULT},
    {178018, MSG_POST_TYPE_ERROR,
     "All channels in the bonded channel sets containing the following must be placed in contiguous locations. If "
     "CMU PLLs are used gaps must be left for the Tx PLL channel. For more information, refer to the Release Notes."
     "/EFTK_MODULE_HSSI_ENFORCE_CONTIGUITY_OF_BONDED_CHANNELS",
     FTK_MSG_CRITICAL_DEFAULT},
    {178019, MSG_POST_TYPE_INFO, "%1!s!/IFTK_MODULE_HSSI_REPRESENTATIVE_ATOM_IN_DISCONTIGUOUS_BONDED_CHANNEL_GROUP",
     FTK_MSG_CRITICAL_DEFAULT},
    {178020, MSG_POST_TYPE_ERROR,
     "Cannot place %1!s! of type %2!s!: the part %3!s! has no %4!s! block. Select a part with the transceiver "
     "blocks the design uses/EFTK_MODULE_HSSI_NO_BLOCK_OF_ATOM_TYPE",
     FTK_MSG_CRITICAL_DEFAULT},
    {178021, MSG_POST_TYPE_ERROR,
     "Transceiver reference clock divider %1!s! must take its clock directly from the input buffer of a reference "
     "clock pin, but %2!s! reaches it through a global clock buffer because it also clocks core logic. Feed the "
     "divider from a transceiver reference clock pin that clocks no core logic, or turn off automatic global clock "
     "promotion for %2!s!"
     "/EFTK_MODULE_HSSI_REFCLK_DIVIDER_NOT_FED_BY_PIN",
     FTK_MSG_CRITICAL_DEFAULT},
};

class MSG_FTK_MODULE_HSSI : public FTK_MSG_CLASS {
public:
    // Deleted, so the class can be used only through its nested static factories.
    MSG_FTK_MODULE_HSSI() = delete;

    // Each factory returns the error built from the table entry of the same name. Its parameter
    // types follow that entry's placeholders.
    class E {
    public:
        // required and available fill the integer placeholders %1 and %3; block_type fills %2.
        static MSG_E* BLOCK_CAPACITY_EXCEEDED(int required, const char* block_type, int available);
        static MSG_E* X1_CLOCK_NO_ROUTE(const char* source, const char* destination);
        static MSG_E* REF_IQCLK_NO_ROUTE(const char* source, const char* destination);
        static MSG_E* DUPLEX_NO_ROUTE(const char* transmitter, const char* receiver);
        static MSG_E* BONDING_CLK_NO_ROUTE(const char* cell);
        static MSG_E* CP_BONDING_NO_ROUTE_ONE_ARG(const char* cell);
        static MSG_E* CP_BONDING_NO_ROUTE_TWO_ARGS(const char* cell1, const char* cell2);
        // All three values are strings, including value, so the caller formats any number before
        // passing it.
        static MSG_E* POWER_REQUIREMENT_NOT_MET(const char* cell, const char* requirement, const char* value);
        static MSG_E* PLL_REFCLK_ILLEGAL_SOURCE(const char* source, const char* destination);
        static MSG_E* CVP_HIP_NOT_AVAILABLE(const char* cell);
        // location_type names the kind of location that is too scarce in the message text.
        static MSG_E* FTK_CANNOT_MERGE_SNMM_ATOMS(const char* location_type);
        // No parameters, because the message has no placeholders.
        static MSG_E* FTK_YIC_CANNOT_MERGE_ACROSS_PARTITIONS();
        static MSG_E* FTK_10G_CANNOT_COMPUTE_COMP_CNT(const char* first_channel, const char* first_location,
                                                     const char* last_channel, const char* last_location);
        // Both strings describe what occupies the source and destination places of the route.
        static MSG_E* ROUTE_FROM_HSSI_REFCLK_TO_GCLK_QCLK_WILL_USE_NON_FUNCTIONAL_IQCLK_NETWORK(
            const char* source_contents, const char* destination_contents);
        static MSG_E* ENFORCE_CONTIGUITY_OF_BONDED_CHANNELS();
        static MSG_E* NO_BLOCK_OF_ATOM_TYPE(const char* atom, const char* atom_type, const char* part,
                                            const char* block_type);
        // pin is passed once but appears twice in the text, because the format uses %2 in two
        // places.
        static MSG_E* REFCLK_DIVIDER_NOT_FED_BY_PIN(const char* divider, const char* pin);
    };

    // Informational messages; their text carries no remedy.
    class I {
    public:
        static MSG_I* CELL_LOCATION(const char* cell, const char* location);
        static MSG_I* REPRESENTATIVE_ATOM_IN_DISCONTIGUOUS_BONDED_CHANNEL_GROUP(const char* atom);
    };

    // Warnings, built with ftk_msg_build_w.
    class W {
    public:
        static MSG_W* FTK_CORECLK_CONNECTION_LEGALITY_CHECK(const char* pcs_kind, const char* atom,
                                                           const char* reason);
        // x and y are the integer coordinates of the PLL's location.
        static MSG_W* FTK_LC_PLL_PLACED_ON_EVEN_LOCALATION(const char* pll, int x, int y);
    };
};
