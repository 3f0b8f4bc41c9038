// The memory-interface module's message class, shared with its companions (PHY-clock
// module, leveling-mux and address/command managers).
#pragma once

#include "fitter/ftk/expert/ftk_msgs.h"

// Only the numbers that have a factory; the load-time registration lists every number of
// the module's range, the unused ones included.
inline constexpr FTK_MSG_DESCRIPTOR s_msg_ftk_module_mint[] = {
    {181001, MSG_POST_TYPE_ERROR,
     "DQS I/O pin \"%1!s!\" feeds %2!d! DQ I/O pins -- the maximum allowed fanout of %3!d! DQ I/O pins has been "
     "exceeded"
     "/EFTK_MODULE_MINT_DQS_FANOUT_EXCEEDS_LIMIT",
     FTK_MSG_CRITICAL_DEFAULT},
    {181002, MSG_POST_TYPE_ERROR,
     "The DQS Group fed by the DQS I/O pin \"%1!s!\", contains too many I/O pins for the specified mode (%2!s!)"
     "/EFTK_MODULE_MINT_DQ_GROUP_SIZE_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
    {181003, MSG_POST_TYPE_ERROR,
     "The specified %1!s! DQS group uses: (%2!d!/%3!d!) total I/Os, (%4!d!/%5!d!) DQ I/Os, (%6!d!/%7!d!) "
     "differential input DQ I/Os, and (%8!d!/%9!d!) differential output DQ I/Os"
     "/EFTK_MODULE_MINT_DQ_GROUP_SIZE_EXCEEDED_SUBMSG",
     FTK_MSG_CRITICAL_DEFAULT},
    {181004, MSG_POST_TYPE_ERROR,
     "DQS I/O pin \"%1!s!\" assigned differential I/O standard %2!s! -- DQS I/O pin does not feed a nDQS I/O pin. A "
     "DQS I/O pin that does not feed a nDQS I/O pin cannot have a differential I/O standard assignment"
     "/EFTK_MODULE_MINT_DQS_HAS_DIFFERENTIAL_IO_STANDARD_WITHOUT_NDQS",
     FTK_MSG_CRITICAL_DEFAULT},
    {181005, MSG_POST_TYPE_ERROR,
     "DQS I/O pin \"%1!s!\" assigned I/O standard %2!s! -- nDQS I/O pin \"%3!s!\" fed by DQS I/O pin assigned I/O "
     "standard %4!s! -- both pins must be assigned same I/O standard"
     "/EFTK_MODULE_MINT_DQS_HAS_DIFFERENT_IO_STANDARD_FROM_NDQS",
     FTK_MSG_CRITICAL_DEFAULT},
    {181006, MSG_POST_TYPE_ERROR,
     "DQS I/O pin \"%1!s!\" connects to nDQS I/O pin \"%2!s!\", but uses the non-differential I/O standard %3!s!-- "
     "both pins must be assigned a differential I/O standard"
     "/EFTK_MODULE_MINT_DQS_HAS_NDQS_WITH_SINGLE_ENDED_IO_STANDARD",
     FTK_MSG_CRITICAL_DEFAULT},
    {181007, MSG_POST_TYPE_ERROR,
     "Incompatible I/O standards detected for pins in the DQS group fed by DQS I/O pin \"%1!s!\" -- standards must "
     "have the same VCCIO and compatible VREF voltage requirements"
     "/EFTK_MODULE_MINT_PINS_IN_DQS_GROUP_HAVE_INCOMPATIBLE_VOLTAGE_STANDARDS",
     FTK_MSG_CRITICAL_DEFAULT},
    {181009, MSG_POST_TYPE_WARNING,
     "DQ I/O pins fed by DQS I/O pin \"%1!s!\" assigned different I/O standards -- it is recommended that all DQ I/O "
     "pins fed by the same DQS I/O pin have the same I/O standard"
     "/WFTK_MODULE_MINT_DQ_IOS_OF_DQS_IO_DIFF_IO_STANDARDS",
     FTK_MSG_CRITICAL_DEFAULT},
    {181010, MSG_POST_TYPE_INFO,
     "I/O pin \"%2!s!\" of type %1!s! has I/O standard assignment of %3!s!"
     "/IFTK_MODULE_MINT_IO_CELL_HAS_IO_STANDARD",
     FTK_MSG_CRITICAL_DEFAULT},
    {181011, MSG_POST_TYPE_ERROR,
     "Incompatible on-chip termination settings detected for pins in the DQS group fed by DQS I/O pin \"%1!s!\". All "
     "pins in group must use the same OCT control block."
     "/EFTK_MODULE_MINT_MISMATCHED_OCT_CALIBRATION_ID",
     FTK_MSG_CRITICAL_DEFAULT},
    {181012, MSG_POST_TYPE_INFO,
     "I/O pin \"%2!s!\" of type %1!s! is using on-chip termination control block \"%3!s!\""
     "/IFTK_MODULE_MINT_IO_CELL_HAS_OCT_CAL_ID",
     FTK_MSG_CRITICAL_DEFAULT},
    {181013, MSG_POST_TYPE_ERROR,
     "Design requires %1!d! delay locked loop (DLLs) -- device can contain maximum of %2!d! DLLs"
     "/EFTK_MODULE_MINT_DLL_NUM_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
    {181014, MSG_POST_TYPE_ERROR,
     "Design requires %1!d! DQS I/O pins -- device can contain maximum of %2!d! DQS I/O pins"
     "/EFTK_MODULE_MINT_DQS_NUM_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
    {181015, MSG_POST_TYPE_ERROR,
     "Design requires %1!d! nDQS I/O pins -- device can contain a maximum of only %2!d! nDQS I/O pins"
     "/EFTK_MODULE_MINT_DQSB_NUM_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
    {181016, MSG_POST_TYPE_ERROR,
     "Design requires %1!d! nDQS I/O pins -- device does not support nDQS I/O pins"
     "/EFTK_MODULE_MINT_DQSB_UNAVAILABLE",
     FTK_MSG_CRITICAL_DEFAULT},
    {181017, MSG_POST_TYPE_ERROR,
     "Design requires %1!d! %3!s! DQS I/O pins -- selected device cannot contain more than %2!d! %3!s! DQS I/O pins"
     "/EFTK_MODULE_MINT_DQS_XN_NUM_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
    {181019, MSG_POST_TYPE_ERROR,
     "Design requires minimum of %1!d! DQSMUX resources to route the DQSBUS signals from DQS I/O pins to DQ I/O pins "
     "-- selected device contains only %2!d! DQSMUX resources"
     "/EFTK_MODULE_MINT_DQS_X4_MUX_NUM_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
    {181021, MSG_POST_TYPE_ERROR,
     "Can't place DLL \"%1!s!\" in location %2!s! --  this DLL location cannot connect to the DQS group fed by DQS "
     "I/O pin %3!s!"
     "/EFTK_MODULE_MINT_DLL_CELL_UNPLACEABLE_TO_DUE_TO_INCOMPATIBLE_DQS_LOCATION_CONSTRAINT",
     FTK_MSG_CRITICAL_DEFAULT},
    {181023, MSG_POST_TYPE_ERROR,
     "Could not find locations to place DLL, Leveling Delay Chain, and DQS I/O Group such that connectivity between "
     "these blocks can be satisfied."
     "/EFTK_MODULE_MINT_CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP",
     FTK_MSG_CRITICAL_DEFAULT},
    {181024, MSG_POST_TYPE_ERROR,
     "%1!s! was placed in device location \"%2!s!\""
     "/EFTK_MODULE_MINT_CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP_SUBMESSAGE1",
     FTK_MSG_CRITICAL_DEFAULT},
    {181025, MSG_POST_TYPE_ERROR,
     "%1!s! could not be placed in any device location."
     "/EFTK_MODULE_MINT_CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP_SUBMESSAGE2",
     FTK_MSG_CRITICAL_DEFAULT},
    {181026, MSG_POST_TYPE_ERROR,
     "Insufficient %1!s! DQS I/O Group locations available to place %2!s!"
     "/EFTK_MODULE_MINT_CANNOT_FIND_DQS_GROUP_LOCATIONS",
     FTK_MSG_CRITICAL_DEFAULT},
    {181027, MSG_POST_TYPE_ERROR,
     "Cannot route DQS bus in %1!s! mode from %2!s! to %3!s!"
     "/EFTK_MODULE_MINT_DQSBUS_CANNOT_DRIVE_IO",
     FTK_MSG_CRITICAL_DEFAULT},
    {181028, MSG_POST_TYPE_ERROR,
     "Cannot place DQS %1!s! in a location that can drive a %2!s! %3!s! bus"
     "/EFTK_MODULE_MINT_DQS_IO_LOCATION_CANNOT_DRIVE_DQSBUS",
     FTK_MSG_CRITICAL_DEFAULT},
    {181029, MSG_POST_TYPE_INFO,
     "\"%1!s! was placed in device location \"%2!s!\""
     "/IFTK_MODULE_MINT_CELL_PLACED_TO_LOCATION_SUBMSG",
     FTK_MSG_CRITICAL_DEFAULT},
    {181030, MSG_POST_TYPE_ERROR,
     "DDR circuitry in DQ I/O pin \"%1!s!\" is driven by too many DQS Delay Chain primitives"
     "/EFTK_MODULE_MINT_DQ_DRIVEN_BY_TOO_MANY_DQSBUS_SIGNALS",
     FTK_MSG_CRITICAL_DEFAULT},
    {181031, MSG_POST_TYPE_ERROR,
     "Illegal DQS leveling mux configuration detected for the DQS I/O Group fed by DQS I/O \"%1!s!\" -- Group "
     "contains uncategorized %2!s! primitives."
     "/EFTK_MODULE_MINT_DQS_CPS_UNCATEGORIZED_ERROR",
     FTK_MSG_CRITICAL_DEFAULT},
    {181033, MSG_POST_TYPE_INFO,
     "%1!s! primitive \"%2!s!\" has type \"%3!s!\""
     "/IFTK_MODULE_MINT_DQS_CPS_TYPE_INFO",
     FTK_MSG_CRITICAL_DEFAULT},
    {181034, MSG_POST_TYPE_INFO,
     "%1!s! primitive \"%2!s!\" was not cagetorized"
     "/IFTK_MODULE_MINT_DQS_CPS_TYPE_INFO_UNCATEGORIZED",
     FTK_MSG_CRITICAL_DEFAULT},
    {181035, MSG_POST_TYPE_ERROR,
     "External memory interface-related assignments are either incorrect or inconsistent"
     "/EFTK_MODULE_MINT_DQS_ASSIGNMENTS_INVALID",
     FTK_MSG_CRITICAL_DEFAULT},
    {181036, MSG_POST_TYPE_ERROR,
     "Atom \"%1!s!\" is not part of an I/O"
     "/EFTK_MODULE_MINT_DQS_ASSIGNMENTS_INVALID_TARGET_NOT_AN_IO",
     FTK_MSG_CRITICAL_DEFAULT},
    {181037, MSG_POST_TYPE_ERROR,
     "I/O pin \"%1!s!\" is associated with more than one DQS I/O Group due to the following assignments:"
     "/EFTK_MODULE_MINT_DQS_ASSIGNMENTS_INCONSISTENT_FOR_IO",
     FTK_MSG_CRITICAL_DEFAULT},
    {181038, MSG_POST_TYPE_ERROR,
     "DQ_GROUP assignment has an invalid value"
     "/EFTK_MODULE_MINT_DQS_ASSIGNMENT_INVALID_VALUE",
     FTK_MSG_CRITICAL_DEFAULT},
    {181040, MSG_POST_TYPE_INFO,
     "%1!s! assignment from \"%2!s!\" to \"%3!s!\" with value %4!d!"
     "/IFTK_MODULE_MINT_DQS_ASSIGNMENT_WITH_VALUE_INFO",
     FTK_MSG_CRITICAL_DEFAULT},
    {181043, MSG_POST_TYPE_ERROR,
     "Output port %1!s! of %2!s! atom \"%3!s!\" has one or more illegal fan-outs."
     "/EFTK_MODULE_MINT_DQS_PHYCLK_UNCATEGORIZED_DST",
     FTK_MSG_CRITICAL_DEFAULT},
    {181044, MSG_POST_TYPE_ERROR,
     "The %1!s! Atom \"%2!s!\" is an illegal destination"
     "/EFTK_MODULE_MINT_DQS_PHYCLK_UNCATEGORIZED_DST_SUBMSG",
     FTK_MSG_CRITICAL_DEFAULT},
    {181045, MSG_POST_TYPE_ERROR,
     "DQS I/O \"%1!s!\" is configured in x4 mode.  Use of DQS I/Os in x4 mode has been disabled with the selected "
     "Torvik ES device. "
     "/EFTK_MODULE_MINT_X4_GROUPS_NOT_SUPPORTED_ERROR",
     FTK_MSG_CRITICAL_DEFAULT},
    {181046, MSG_POST_TYPE_INFO,
     "The DQS Group fed by %1!s! contains %2!d! I/Os"
     "/IFTK_MODULE_MINT_DQ_GROUP_INFO_MSG",
     FTK_MSG_CRITICAL_DEFAULT},
    {181047, MSG_POST_TYPE_INFO,
     "%1!s! is in the DQS Group fed by %2!s!"
     "/IFTK_MODULE_MINT_DQ_GROUP_INFO_SUBMSG",
     FTK_MSG_CRITICAL_DEFAULT},
    {181048, MSG_POST_TYPE_ERROR,
     "Cannot add %1!s! to DQS Group fed by %2!s!"
     "/EFTK_MODULE_MINT_DQ_GROUP_CANT_MERGE_MESSAGE",
     FTK_MSG_CRITICAL_DEFAULT},
    {181049, MSG_POST_TYPE_ERROR,
     "The DQS Group containing \"%1!s!\", contains too many I/O pins for the specified mode (%2!s!)"
     "/EFTK_MODULE_MINT_DQ_GROUP_SIZE_EXCEEDED_2",
     FTK_MSG_CRITICAL_DEFAULT},
    {181050, MSG_POST_TYPE_ERROR,
     "Could not merge leveling delay chains into the same location in an I/O bank -- leveling delay chains are driven "
     "by different DLLs."
     "/EFTK_MODULE_MINT_LDC_MERGE_CONFLICT_NO_DLL",
     FTK_MSG_CRITICAL_DEFAULT},
    {181051, MSG_POST_TYPE_ERROR,
     "The DQS Group fed by DQS I/O pin \"%1!s!\", might not function correctly on the selected Torvik ES Device"
     "/EFTK_MODULE_MINT_TK_G3_MEMIP_ES_ILLEGAL_PIN_LOCATION_ERROR",
     FTK_MSG_CRITICAL_DEFAULT},
    {181052, MSG_POST_TYPE_ERROR,
     "%1!s! was placed into %2!s!"
     "/EFTK_MODULE_MINT_TK_G3_MEMIP_ES_ILLEGAL_PIN_LOCATION_ERROR_SUB",
     FTK_MSG_CRITICAL_DEFAULT},
    {181053, MSG_POST_TYPE_ERROR,
     "Cannot place %1!s! of type %2!s!: the part %3!s! has no %4!s! block. Select a part with the "
     "memory-interface blocks the design uses/EFTK_MODULE_MINT_NO_BLOCK_OF_ATOM_TYPE",
     FTK_MSG_CRITICAL_DEFAULT},
    {181054, MSG_POST_TYPE_ERROR,
     "Bit %1!d! of output %2!d! of the hard PHY %3!s! drives both %4!s! and %5!s!, which lead to different pins. A "
     "PHY bit reaches the I/O of one pin: give each pin a bit of its own/EFTK_MODULE_MINT_HPHY_BIT_TO_TWO_PINS",
     FTK_MSG_CRITICAL_DEFAULT},
    {181055, MSG_POST_TYPE_ERROR,
     "Cannot build the PHY clock network of the part %1!s!: the setting ftk_module_mint_always_build_phy_clk asks "
     "for it, but the design has no memory-interface atoms, so the leveling delay chains the network drives are not "
     "modelled. Turn the setting off, or turn ftk_module_mint_autodisable off to model the memory-interface "
     "blocks/EFTK_MODULE_MINT_PHY_CLK_NETWORK_WITHOUT_CHAINS",
     FTK_MSG_CRITICAL_DEFAULT},
    {181056, MSG_POST_TYPE_ERROR,
     "Setting %1!s! has the value %2!d!, too few routing hops for %3!s! to reach %4!s!. Raise it, or remove it to "
     "use its default of %5!d!"
     "/EFTK_MODULE_MINT_HOP_BUDGET_TOO_SMALL",
     FTK_MSG_CRITICAL_DEFAULT},
    {181057, MSG_POST_TYPE_ERROR,
     "Bit %1!d! of the DQ output of the hard PHY %2!s! drives pin %3!s!, which belongs to no DQS group. The PHY's DQ "
     "bits reach the pins of its DQS groups: clock the pin's DDIO registers from its group's strobe or clock phase "
     "select, or assign the pin to a group with DQ_GROUP/EFTK_MODULE_MINT_HPHY_DQ_PIN_WITHOUT_GROUP",
     FTK_MSG_CRITICAL_DEFAULT},
    {181058, MSG_POST_TYPE_ERROR,
     "The DQS logic of %1!s! serves no DQS group: it reaches no pin of a group, nor the DQS configuration of one. "
     "Connect it to the pins of its group, or remove it/EFTK_MODULE_MINT_DQS_LOGIC_WITHOUT_GROUP",
     FTK_MSG_CRITICAL_DEFAULT},
};

class MSG_FTK_MODULE_MINT : public FTK_MSG_CLASS {
public:
    // With its default constructor deleted and no other declared, the class is not meant to be
    // instantiated and serves only as a scope for the three nested classes.
    MSG_FTK_MODULE_MINT() = delete;

    // Error factories; each returns the MSG_E that ftk_msg_build_e builds, and its arguments fill
    // the message's placeholders in the order they are declared.
    class E {
    public:
        // dq_pads is how many DQ pins the strobe feeds and limit is the allowed fanout. Both are
        // only printed, never compared.
        static MSG_E* DQS_FANOUT_EXCEEDS_LIMIT(const char* dqs_pad, int dq_pads, int limit);
        // Names the group by its DQS pad and prints mode in parentheses. The used and allowed
        // counts behind the failure go in DQ_GROUP_SIZE_EXCEEDED_SUBMSG.
        static MSG_E* DQ_GROUP_SIZE_EXCEEDED(const char* dqs_pad, const char* mode);
        // Used and allowed counts of all I/Os, DQ I/Os, differential-input and
        // differential-output DQ I/Os.
        static MSG_E* DQ_GROUP_SIZE_EXCEEDED_SUBMSG(const char* mode, int ios_used, int ios_allowed, int dq_used,
                                                    int dq_allowed, int diff_in_used, int diff_in_allowed,
                                                    int diff_out_used, int diff_out_allowed);
        // For a strobe that has a differential standard but feeds no nDQS pin; io_std is the name
        // of that differential standard.
        static MSG_E* DQS_HAS_DIFFERENTIAL_IO_STANDARD_WITHOUT_NDQS(const char* dqs_pad, const char* io_std);
        // Each pad is paired with its own standard, %1 and %2 for the DQS pin and %3 and %4 for
        // the nDQS pin, and the text demands that the two standards be equal.
        static MSG_E* DQS_HAS_DIFFERENT_IO_STANDARD_FROM_NDQS(const char* dqs_pad, const char* dqs_io_std,
                                                              const char* ndqs_pad, const char* ndqs_io_std);
        // The reverse of DQS_HAS_DIFFERENTIAL_IO_STANDARD_WITHOUT_NDQS: an nDQS pin exists but the
        // strobe's standard is single-ended. The standard comes last, after both pads.
        static MSG_E* DQS_HAS_NDQS_WITH_SINGLE_ENDED_IO_STANDARD(const char* dqs_pad, const char* ndqs_pad,
                                                                 const char* dqs_io_std);
        // Only the group's DQS pad is named. The standard of each member pin is carried by
        // IO_CELL_HAS_IO_STANDARD, an info message.
        static MSG_E* PINS_IN_DQS_GROUP_HAVE_INCOMPATIBLE_VOLTAGE_STANDARDS(const char* dqs_pad);
        // As above, only the DQS pad is named; IO_CELL_HAS_OCT_CAL_ID can report the OCT control
        // block of each pin.
        static MSG_E* MISMATCHED_OCT_CALIBRATION_ID(const char* dqs_pad);
        // In this factory and the five below, required is printed before available; none of them
        // checks that required exceeds available.
        static MSG_E* DLL_NUM_EXCEEDED(int required, int available);
        static MSG_E* DQS_NUM_EXCEEDED(int required, int available);
        static MSG_E* DQSB_NUM_EXCEEDED(int required, int available);
        // No available count, because the text states the device has no nDQS pins at all.
        static MSG_E* DQSB_UNAVAILABLE(int required);
        // mode is printed twice, once with the required count and once with the device's maximum.
        static MSG_E* DQS_XN_NUM_EXCEEDED(int required, int available, const char* mode);
        // Counts DQSMUX resources, which route the DQSBUS from DQS pins to DQ pins.
        static MSG_E* DQS_X4_MUX_NUM_EXCEEDED(int required, int available);
        // dll and location name the DLL and the place it cannot take; dqs_pad names the group that
        // this place cannot reach.
        static MSG_E* DLL_CELL_UNPLACEABLE_TO_DUE_TO_INCOMPATIBLE_DQS_LOCATION_CONSTRAINT(const char* dll,
                                                                                         const char* location,
                                                                                         const char* dqs_pad);
        // A fixed-text header. The two SUBMESSAGE factories below report the cells involved,
        // placed or not.
        static MSG_E* CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP();
        // Prints the cell's name and the device location it took.
        static MSG_E* CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP_SUBMESSAGE1(const char* cell,
                                                                                  const char* location);
        // For a cell that found no device location at all; no location is printed.
        static MSG_E* CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP_SUBMESSAGE2(const char* cell);
        // Reads as "Insufficient <mode> DQS I/O Group locations available to place <group>".
        static MSG_E* CANNOT_FIND_DQS_GROUP_LOCATIONS(const char* mode, const char* group);
        // The DQS bus of the given mode cannot be routed from source to destination, both printed
        // as given.
        static MSG_E* DQSBUS_CANNOT_DRIVE_IO(const char* mode, const char* source, const char* destination);
        // Reads "Cannot place DQS <pad> in a location that can drive a <mode> <bus_kind> bus".
        static MSG_E* DQS_IO_LOCATION_CANNOT_DRIVE_DQSBUS(const char* pad, const char* mode, const char* bus_kind);
        // Names only the DQ pin whose DDR circuitry has too many DQS delay-chain drivers.
        static MSG_E* DQ_DRIVEN_BY_TOO_MANY_DQSBUS_SIGNALS(const char* dq_pad);
        // primitive_kind is printed both in the error and in the info messages DQS_CPS_TYPE_INFO
        // and DQS_CPS_TYPE_INFO_UNCATEGORIZED, which give each primitive's type or note that it
        // has none.
        static MSG_E* DQS_CPS_UNCATEGORIZED_ERROR(const char* dqs_pad, const char* primitive_kind);
        // A fixed-text header for wrong or inconsistent memory-interface assignments; the three
        // factories below give the details.
        static MSG_E* DQS_ASSIGNMENTS_INVALID();
        // The assignment's target atom lies outside any I/O.
        static MSG_E* DQS_ASSIGNMENTS_INVALID_TARGET_NOT_AN_IO(const char* atom);
        // The text ends with a colon that introduces the conflicting assignments;
        // DQS_ASSIGNMENT_WITH_VALUE_INFO describes one assignment with its source, target and
        // value.
        static MSG_E* DQS_ASSIGNMENTS_INCONSISTENT_FOR_IO(const char* pin);
        static MSG_E* DQS_ASSIGNMENT_INVALID_VALUE();
        // Names the output port and the source atom. Each illegal destination gets its own text
        // from the _SUBMSG factory that follows.
        static MSG_E* DQS_PHYCLK_UNCATEGORIZED_DST(const char* oport, const char* atom_kind, const char* atom);
        static MSG_E* DQS_PHYCLK_UNCATEGORIZED_DST_SUBMSG(const char* atom_kind, const char* atom);
        // Names the DQS pad of a group in x4 mode on a device where that mode is turned off.
        static MSG_E* X4_GROUPS_NOT_SUPPORTED_ERROR(const char* dqs_pad);
        // io could not join the group fed by dqs_pad; only the two names are printed.
        static MSG_E* DQ_GROUP_CANT_MERGE_MESSAGE(const char* io, const char* dqs_pad);
        // Unlike DQ_GROUP_SIZE_EXCEEDED, this names the group by one of its member I/Os rather
        // than by its DQS pad.
        static MSG_E* DQ_GROUP_SIZE_EXCEEDED_2(const char* io, const char* mode);
        // Fixed text: the leveling delay chains to be merged are driven by different DLLs.
        static MSG_E* LDC_MERGE_CONFLICT_NO_DLL();
        // A header naming the group by its DQS pad; the factory below adds each pin and the place
        // it was put.
        static MSG_E* TK_G3_MEMIP_ES_ILLEGAL_PIN_LOCATION_ERROR(const char* dqs_pad);
        static MSG_E* TK_G3_MEMIP_ES_ILLEGAL_PIN_LOCATION_ERROR_SUB(const char* pin, const char* location);
        // Prints atom, atom_type, part and block_type in that order, and advises choosing a part
        // that has the block.
        static MSG_E* NO_BLOCK_OF_ATOM_TYPE(const char* atom, const char* atom_type, const char* part,
                                            const char* block_type);
        // bit and port are ints and print as "Bit <bit> of output <port>"; first and second name
        // the two destinations that lead to different pins.
        static MSG_E* HPHY_BIT_TO_TWO_PINS(int bit, int port, const char* phy, const char* first, const char* second);
        // Only the part is named. The rest of the text names the two settings whose combination
        // led here.
        static MSG_E* PHY_CLK_NETWORK_WITHOUT_CHAINS(const char* part);
        // value is the setting's current hop budget and default_value the budget used when the
        // setting is removed.
        static MSG_E* HOP_BUDGET_TOO_SMALL(const char* setting, int value, const char* source, const char* destination,
                                           int default_value);
        // Takes no port, unlike HPHY_BIT_TO_TWO_PINS, because the text always refers to the PHY's
        // DQ output.
        static MSG_E* HPHY_DQ_PIN_WITHOUT_GROUP(int bit, const char* phy, const char* pin);
        // Names the atom of DQS logic that reaches neither a group's pins nor its DQS
        // configuration.
        static MSG_E* DQS_LOGIC_WITHOUT_GROUP(const char* atom);
    };

    // Info factories that go through ftk_msg_build_i; they report context such as standards, OCT
    // blocks, placements and group members.
    class I {
    public:
        // The role comes first but is printed after the pad.
        static MSG_I* IO_CELL_HAS_IO_STANDARD(const char* role, const char* pad, const char* io_std);
        // Same order as IO_CELL_HAS_IO_STANDARD: role is %1 but printed after the pad, and
        // control_block is the OCT block.
        static MSG_I* IO_CELL_HAS_OCT_CAL_ID(const char* role, const char* pad, const char* control_block);
        static MSG_I* CELL_PLACED_TO_LOCATION_SUBMSG(const char* cell, const char* location);
        // Reports a primitive's type; the uncategorized variant below is for a primitive that has
        // no type.
        static MSG_I* DQS_CPS_TYPE_INFO(const char* primitive_kind, const char* primitive, const char* type);
        static MSG_I* DQS_CPS_TYPE_INFO_UNCATEGORIZED(const char* primitive_kind, const char* primitive);
        // value is printed as an int after the assignment name and its source and target.
        static MSG_I* DQS_ASSIGNMENT_WITH_VALUE_INFO(const char* assignment, const char* source, const char* target,
                                                     int value);
        // Prints a group's I/O count. DQ_GROUP_INFO_SUBMSG names one member per call.
        static MSG_I* DQ_GROUP_INFO_MSG(const char* dqs_pad, int ios);
        static MSG_I* DQ_GROUP_INFO_SUBMSG(const char* io, const char* dqs_pad);
    };

    // The module's one warning, built through ftk_msg_build_w.
    class W {
    public:
        // Only the DQS pad is named, not the DQ pins or their standards.
        static MSG_W* DQ_IOS_OF_DQS_IO_DIFF_IO_STANDARDS(const char* dqs_pad);
    };
};
