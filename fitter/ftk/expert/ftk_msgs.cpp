/*
 * Builds the library's messages from descriptor tables and registers the message numbers of the
 * core and of each module with the host when the library loads. Each typed builder names its
 * message by number, resolved to a descriptor at compile time; it checks the descriptor's kind,
 * allocates the message in the library's memory segment and fills the text from its variable
 * arguments. Info and warning builders return an unfilled null message when the number is
 * suppressed, while error builders always build the real message. Debug-output helpers, an
 * indentation string and several library-wide tables and constants are also defined here, so their
 * construction follows this unit's load order.
 */
#include "fitter/ftk/expert/ftk_msgs.h"

#include <array>
#include <new>

#include "fitter/ftk/expert/ftk_io_std_and_supply_tables.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/clocks/ftk_module_clocks_msgs.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "fitter/ftk/io/ftk_module_io_msgs.h"
#include "fitter/ftk/io/ftk_module_oct_msgs.h"
#include "fitter/ftk/lvds/ftk_module_lvds_msgs.h"

namespace {

// Each row holds a number, a kind, a text and a critical override. The text is the message, then a
// slash and a tag. A placeholder %N!x! takes argument N with printf type x, so %1!llu! prints the
// first argument as unsigned long long. Rows need not be in numeric order, because lookups go by
// number and registration pairs each number with the kind in its own row.
constexpr FTK_MSG_DESCRIPTOR s_msg_ftk[] = {
    {184000, MSG_POST_TYPE_INFO,
     "io_smart_recompile option processes the following assignments only: "
     "/IFTK_IO_SMART_RECOMPILE_ASSIGNMENTS",
     FTK_MSG_CRITICAL_DEFAULT},
    {184001, MSG_POST_TYPE_INFO,
     "Assignment %1!s!"
     "/IFTK_IO_SMART_RECOMPILE_SINGLE_ASSIGNMENT",
     FTK_MSG_CRITICAL_DEFAULT},
    {184002, MSG_POST_TYPE_WARNING,
     "PLL compensation delay chain reconfiguration operation is skipped - no timing information is available"
     "/WFTK_FTK_MISSING_TIMING_INFO",
     FTK_MSG_CRITICAL_OFF},
    {184003, MSG_POST_TYPE_ERROR,
     "Can't place carry chain that starts with node \"%1!s!\""
     "/EFTK_FTK_DECLARE_ILLEGAL_CHAIN",
     FTK_MSG_CRITICAL_DEFAULT},
    {184004, MSG_POST_TYPE_ERROR,
     "Can't place combinational node \"%1!s!\" -- node appears in a carry chain"
     "/EFTK_FTK_ILLEGAL_CHAIN_ALE_ONE",
     FTK_MSG_CRITICAL_DEFAULT},
    {184005, MSG_POST_TYPE_ERROR,
     "Can't place combinational node \"%1!s!\" and combinational node \"%2!s!\" in the same ALM -- nodes appear "
     "consecutively in a carry chain"
     "/EFTK_FTK_ILLEGAL_CHAIN_ALE_TWO",
     FTK_MSG_CRITICAL_DEFAULT},
    {184006, MSG_POST_TYPE_ERROR,
     "Can't place combinational or register nodes in Adaptive Logic Module (ALM): %1!s!"
     "/EFTK_FTK_DECLARE_ILLEGALITY_REASON",
     FTK_MSG_CRITICAL_DEFAULT},
    {184007, MSG_POST_TYPE_INFO,
     "Register node \"%1!s!\" assigned to location %2!s!"
     "/IFTK_FTK_DECLARE_FF_LOCATION_ASSIGNMENT",
     FTK_MSG_CRITICAL_DEFAULT},
    {184008, MSG_POST_TYPE_INFO,
     "Combinational node \"%1!s!\" assigned to location %2!s!"
     "/IFTK_FTK_DECLARE_COMB_LOCATION_ASSIGNMENT",
     FTK_MSG_CRITICAL_DEFAULT},
    {184009, MSG_POST_TYPE_INFO,
     "MLAB node \"%1!s!\" assigned to location %2!s!"
     "/IFTK_FTK_DECLARE_MLAB_LOCATION_ASSIGNMENT",
     FTK_MSG_CRITICAL_DEFAULT},
    {184010, MSG_POST_TYPE_ERROR,
     "Can't place one or more nodes assigned to the Adaptive Logic Module (ALM) containing location %1!s!"
     "/EFTK_FTK_ILLEGAL_ALE",
     FTK_MSG_CRITICAL_DEFAULT},
    {184011, MSG_POST_TYPE_ERROR,
     "Can't place nodes assigned to location %1!s! -- multiple nodes assigned to same location"
     "/EFTK_FTK_ATOMS_SAME_LOC_CANT_PLACE",
     FTK_MSG_CRITICAL_DEFAULT},
    {184012, MSG_POST_TYPE_INFO,
     "%1!s!"
     "/IFTK_FTK_GENERIC_INFO",
     FTK_MSG_CRITICAL_DEFAULT},
    {184013, MSG_POST_TYPE_ERROR,
     "Nodes in Partitions %1!s! and %2!s! have conflicting previous placement constraints to %3!s!"
     "/EFTK_FTK_YIC_CONFLICT_PARTITIONS",
     FTK_MSG_CRITICAL_DEFAULT},
    {184014, MSG_POST_TYPE_ERROR,
     "Found %1!llu! location resource conflicts due to Partitions preserving their previous placements"
     "/EFTK_FTK_YIC_CONFLICT",
     FTK_MSG_CRITICAL_DEFAULT},
    {184015, MSG_POST_TYPE_ERROR,
     "Found %1!llu! location resource conflicts due to user location assignments"
     "/EFTK_FTK_LOC_CONFLICT",
     FTK_MSG_CRITICAL_DEFAULT},
    {184016, MSG_POST_TYPE_ERROR,
     "There were not enough %1!s! pin locations available"
     "/EFTK_FTK_IO_NONE",
     FTK_MSG_CRITICAL_DEFAULT},
    {184017, MSG_POST_TYPE_ERROR,
     "Pad is not the negative pad of a differential pin pair"
     "/EFTK_FTK_IO_NO_NEGATIVE",
     FTK_MSG_CRITICAL_DEFAULT},
    {184018, MSG_POST_TYPE_ERROR,
     "The Norvane Fitter detected an I/O configuration that is not currently supported."
     "/EFTK_FTK_UNSUPPORTED_IO_CONFIGURATION",
     FTK_MSG_CRITICAL_DEFAULT},
    {184019, MSG_POST_TYPE_ERROR,
     "The %1!s! node  \"%2!s!\" has an illegal configuration."
     "/EFTK_FTK_UNSUPPORTED_IO_CONFIGURATION_SUBMSG",
     FTK_MSG_CRITICAL_DEFAULT},
    {184020, MSG_POST_TYPE_INFO,
     "Starting Fitter periphery placement operations"
     "/IFTK_FTK_FITTER_PERIPHERY_PLACEMENT_START_INFO",
     FTK_MSG_CRITICAL_DEFAULT},
    {184021, MSG_POST_TYPE_INFO,
     "Fitter periphery placement operations ending: elapsed time is %1!s!"
     "/IFTK_FTK_FITTER_PERIPHERY_PLACEMENT_END_INFO",
     FTK_MSG_CRITICAL_DEFAULT},
    {184022, MSG_POST_TYPE_ERROR,
     "torvik_obuf primitive \"%1!s!\" has its DYNAMICTERMINATIONCONTROL connected. Dynamic on-chip termination control "
     "is only supported for I/Os that are part of memory interface DQ_GROUPs in the current version of the Norvane "
     "software. "
     "/EFTK_FTK_DYNAMIC_OCT_CONFIGURATION_NOT_SUPPORTED_ERROR",
     FTK_MSG_CRITICAL_DEFAULT},
    {184048, MSG_POST_TYPE_ERROR,
     "Fitter detected an unsupported memory interface hardware configuration -- IO_CONFIG primitive \"%1!s!\" has "
     "MULTIRANKSELECTWRITE port connected, but related I/O \"%2!s!\" is not part of a DQ_GROUP"
     "/EFTK_FTK_UNSUPPORTED_MULTIRANK_MINT_CONFIGURATION",
     FTK_MSG_CRITICAL_DEFAULT},
    {184023, MSG_POST_TYPE_ERROR,
     "Fitter detected an unsupported memory interface hardware configuration"
     "/EFTK_FTK_UNSUPPORTED_MINT_CONFIGURATION",
     FTK_MSG_CRITICAL_DEFAULT},
    {184024, MSG_POST_TYPE_ERROR,
     "%1!s! node \"%2!s!\" has an illegal configuration"
     "/EFTK_FTK_UNSUPPORTED_MINT_CONFIGURATION_SUBMSG",
     FTK_MSG_CRITICAL_DEFAULT},
    {184025, MSG_POST_TYPE_INFO,
     "%1!d! differential I/O pins do not have complementary pins. As a result, the Fitter automatically creates the "
     "complementary pins."
     "/IFTK_FTK_COMPLEMENT_PIN_CREATED_GROUP",
     FTK_MSG_CRITICAL_DEFAULT},
    {184026, MSG_POST_TYPE_INFO,
     "differential I/O pin \"%1!s!\" does not have a complementary pin. As a result, the Fitter automatically creates "
     "the complementary pin \"%2!s!\"."
     "/IFTK_FTK_COMPLEMENT_PIN_CREATED",
     FTK_MSG_CRITICAL_DEFAULT},
    {184027, MSG_POST_TYPE_WARNING,
     "Pin %1!s! must use differential I/O standard -- the Fitter will automatically assign %2!s! differential I/O "
     "standard to pin"
     "/WFTK_FTK_CHANGED_TO_IO_STD",
     FTK_MSG_CRITICAL_DEFAULT},
    {184028, MSG_POST_TYPE_WARNING,
     "%1!d! pin(s) must use %2!s! I/O standard -- the Fitter will automatically assign %3!s! differential I/O standard "
     "to pin(s)"
     "/WFTK_FTK_CHANGED_TO_IO_STD_GROUP",
     FTK_MSG_CRITICAL_DEFAULT},
    {184029, MSG_POST_TYPE_ERROR,
     "Can't place node \"%1!s!\" -- node uses %2!s! I/O standard. It must use a compatible I/O standard, such as %3!s! "
     "I/O standard"
     "/EFTK_FTK_CANNOT_CHANGE_TO_IO_STD",
     FTK_MSG_CRITICAL_DEFAULT},
    {184030, MSG_POST_TYPE_ERROR,
     "Node is not compatible with other nodes placed at the same location either because there are too few available "
     "%1!s! locations, or the nodes have different inputs, parameters, or both."
     "/EFTK_FTK_CANNOT_MERGE_ATOMS",
     FTK_MSG_CRITICAL_DEFAULT},
    {184031, MSG_POST_TYPE_ERROR,
     "Atom can only be merged with other logic from partition %1!s!"
     "/EFTK_FTK_WRONG_PARTITION",
     FTK_MSG_CRITICAL_DEFAULT},
    {184032, MSG_POST_TYPE_WARNING,
     "Changed Global Signal option from %1!s! to %2!s! for signal %3!s!"
     "/WFTK_FTK_CHANGED_GLOBAL_SIGNAL_ASGN",
     FTK_MSG_CRITICAL_DEFAULT},
    {184033, MSG_POST_TYPE_ERROR,
     "Node \"%1!s!\" of type %2!s! is part of a DSP chain and has the following incorrect or inconsistent location "
     "constraint: %3!s!"
     "/EFTK_FTK_MAC_RELATIVE_ILLEGAL",
     FTK_MSG_CRITICAL_DEFAULT},
    {184034, MSG_POST_TYPE_ERROR,
     "Node \"%1!s!\" and \"%2!s!\" of type %3!s! are assigned to the same location %4!s!."
     "/EFTK_FTK_MAC_DUPLICATE_CONSTRAINTS",
     FTK_MSG_CRITICAL_DEFAULT},
    {184035, MSG_POST_TYPE_ERROR,
     "Design uses %1!d! DSP blocks, but only %2!d! DSP blocks are available in the device"
     "/EFTK_FTK_MAC_TOO_MANY_MAC_BLOCKS",
     FTK_MSG_CRITICAL_DEFAULT},
    {184036, MSG_POST_TYPE_ERROR,
     "Cannot place the following %1!d! DSP cells -- a legal placement which satisfies all the DSP requirements could "
     "not be found"
     "/EFTK_FTK_MAC_COULD_NOT_PLACE_MACS",
     FTK_MSG_CRITICAL_DEFAULT},
    {184037, MSG_POST_TYPE_INFO,
     "Node \"%1!s!\""
     "/IFTK_FTK_ATOM_NAME",
     FTK_MSG_CRITICAL_DEFAULT},
    {184038, MSG_POST_TYPE_ERROR,
     "Illegal DSP atom %1!s! with unconnected inputs"
     "/EFTK_FTK_ILLEGAL_DSP_ATOM",
     FTK_MSG_CRITICAL_DEFAULT},
    {184039, MSG_POST_TYPE_ERROR,
     "Could not place cell %1!s! at %2!s! due to a location constraint to %3!s!"
     "/EFTK_FAILED_TO_ROTATE_CELL_DUE_TO_LOCATION_CONSTRAINT",
     FTK_MSG_CRITICAL_DEFAULT},
    {184040, MSG_POST_TYPE_ERROR,
     "%1!s! was placed into %2!s!"
     "/EFTK_CANNOT_SATISFY_LINK_SUBMESSAGE1",
     FTK_MSG_CRITICAL_DEFAULT},
    {184041, MSG_POST_TYPE_ERROR,
     "%1!s! could not be placed into any device location to satisfy its connectivity requirements"
     "/EFTK_CANNOT_SATISFY_LINK_SUBMESSAGE2",
     FTK_MSG_CRITICAL_DEFAULT},
    {184042, MSG_POST_TYPE_INFO,
     "Found %1!d! Transceiver Reconfiguration Controllers"
     "/IFTK_FTK_HSSI_RECONFIG_CONTROLLER_GROUPS_COUNT",
     FTK_MSG_CRITICAL_DEFAULT},
    {184043, MSG_POST_TYPE_WARNING,
     "Fitter was unable to find Transceiver Reconfiguration Controllers associated with the following %1!d! XCVR PHY "
     "IP component blocks"
     "/WFTK_FTK_HSSI_RECONFIG_MISSING_CONTROLLER_TOP_MSG",
     FTK_MSG_CRITICAL_ON},
    {184044, MSG_POST_TYPE_INFO,
     "Sennet Memory Map block %1!s!"
     "/IFTK_FTK_HSSI_RECONFIG_MISSING_CONTROLLER_SUB_MSG",
     FTK_MSG_CRITICAL_DEFAULT},
    {184045, MSG_POST_TYPE_ERROR,
     "Fitter found two XCVR PHY IP component blocks associated with the Transceiver Reconfiguration Controller "
     "interface id: %1!d!"
     "/EFTK_FTK_HSSI_RECONFIG_CONTROLLER_GROUP_SAME_LOGICAL_CHANNEL_TOP_MSG",
     FTK_MSG_CRITICAL_DEFAULT},
    {184046, MSG_POST_TYPE_INFO,
     "Sennet Memory Map block %1!s! (associated with channel block %2!s!) has Transceiver Reconfiguration Controller "
     "interface id: %3!d!"
     "/IFTK_FTK_HSSI_RECONFIG_CONTROLLER_GROUP_SAME_LOGICAL_CHANNEL_SUB_MSG",
     FTK_MSG_CRITICAL_DEFAULT},
    {184047, MSG_POST_TYPE_ERROR,
     "Fitter was unable to process memory blocks within the transceiver reconfiguration controller (BXL_XCVR_RECONFIG) "
     "connected to XCVR PHY IP containing component Sennet Memory Map block %1!s!. This may happen when the "
     "transceiver reconfiguration controller (BXL_XCVR_RECONFIG) is in a post-fit Norvane incremental compilation "
     "partition and transceiver channels have not been assigned to specific locations."
     "/EFTK_FTK_HSSI_RECONFIG_CONTROLLER_INCORRECT_NUM_SLICES",
     FTK_MSG_CRITICAL_DEFAULT},
    {184053, MSG_POST_TYPE_ERROR,
     "The Fitter has detected that the transceiver reconfiguration controller (BXL_XCVR_RECONFIG) associated with "
     "block %1!s! is out-of-date. Please re-generate the IP instances for the specified transceiver reconfiguration "
     "controller (BXL_XCVR_RECONFIG) and the transceiver PHY IPs it connects to."
     "/EFTK_FTK_HSSI_RECONFIG_CONTROLLER_NEEDS_UPDATE",
     FTK_MSG_CRITICAL_DEFAULT},
    {184054, MSG_POST_TYPE_ERROR,
     "Can't use the memory content map file \"%1!s!\" of the transceiver reconfiguration controller "
     "(BXL_XCVR_RECONFIG) associated with block %2!s! -- %3!s!"
     "/EFTK_FTK_HSSI_RECONFIG_CONTROLLER_BAD_MEM_FILE",
     FTK_MSG_CRITICAL_DEFAULT},
    {184055, MSG_POST_TYPE_ERROR,
     "Setting %1!s! has the value %2!d!, outside the range %3!d! to %4!d! that it accepts"
     "/EFTK_FTK_SETTING_OUT_OF_RANGE",
     FTK_MSG_CRITICAL_DEFAULT},
    {184056, MSG_POST_TYPE_ERROR,
     "The fit stopped after %2!s! because setting %1!s! is on"
     "/EFTK_FTK_FIT_STOPPED_BY_SETTING",
     FTK_MSG_CRITICAL_DEFAULT},
    {184057, MSG_POST_TYPE_ERROR,
     "The periphery placement failed while setting %1!s! is %2!d!, which keeps %3!d! of the %4!d! %5!s! free of the "
     "design's clocks"
     "/EFTK_FTK_CLOCK_LIMIT_SETTING_IN_FAILED_PLACEMENT",
     FTK_MSG_CRITICAL_DEFAULT},
    {184058, MSG_POST_TYPE_ERROR,
     "The periphery placement failed while setting %1!s! is %2!d!, below its default of %3!d!: it bounds a walk of "
     "the device's routing, and a shorter walk leaves the placement fewer locations and routes"
     "/EFTK_FTK_WALK_BUDGET_SETTING_IN_FAILED_PLACEMENT",
     FTK_MSG_CRITICAL_DEFAULT},
    {184049, MSG_POST_TYPE_INFO,
     "The specified transceiver reconfiguration controller (BXL_XCVR_RECONFIG) internal translation memory content map "
     "has a word size of %1!d!, but the word size should be %2!d!"
     "/IFTK_FTK_HSSI_RECONFIG_CONTROLLER_BAD_WORD_SIZE",
     FTK_MSG_CRITICAL_DEFAULT},
    {184052, MSG_POST_TYPE_INFO,
     "The specified transceiver reconfiguration controller (BXL_XCVR_RECONFIG) internal translation memory content map "
     "has %1!d! words, but the number of words should be at least %2!d!"
     "/IFTK_FTK_HSSI_RECONFIG_CONTROLLER_INCORRECT_WORD_NUM",
     FTK_MSG_CRITICAL_DEFAULT},
    {184050, MSG_POST_TYPE_INFO,
     "Input port %1!s! of the atom \"%2!s!\" is not connected"
     "/IFTK_FTK_IPORT_IS_NOT_CONNECTED",
     FTK_MSG_CRITICAL_DEFAULT},
    {184051, MSG_POST_TYPE_INFO,
     "Input port %1!s! of the atom \"%2!s!\" is driven by the atom \"%3!s!\""
     "/IFTK_FTK_IPORT_IS_DRIVEN_BY",
     FTK_MSG_CRITICAL_DEFAULT},
};

// Being consteval, the lookup for every number a builder passes happens during compilation, not at
// run time.
consteval const FTK_MSG_DESCRIPTOR* ftk_msg(unsigned number) { return ftk_msg_descriptor(s_msg_ftk, number); }

template <size_t N>
consteval std::array<unsigned, N> ftk_msg_numbers_of(const FTK_MSG_DESCRIPTOR (&table)[N]) {
    // Index i of the numbers array and of the kinds array both come from row i, which keeps each
    // number paired with its kind at registration.
    std::array<unsigned, N> numbers{};
    for (size_t i = 0; i < N; ++i) numbers[i] = table[i].m_number;
    return numbers;
}

template <size_t N>
consteval std::array<MSG_POST_TYPE, N> ftk_msg_kinds_of(const FTK_MSG_DESCRIPTOR (&table)[N]) {
    // Same row order as ftk_msg_numbers_of, which the registrar relies on to pair the two arrays.
    std::array<MSG_POST_TYPE, N> kinds{};
    for (size_t i = 0; i < N; ++i) kinds[i] = table[i].m_kind;
    return kinds;
}

// va_end must run on every way out, exceptions included.
struct FTK_VA_LIST {
    // The caller runs va_start on m_args; the destructor then runs va_end on every return or
    // throw.
    va_list m_args;
    ~FTK_VA_LIST() { va_end(m_args); }
};

// One allocation site per message class, with separate sites for the null classes, so each class's
// allocations are tagged apart.
const MEM_ALLOC_SITE s_site_msg_e = {MEM_SEGMENT_NAME, "MSG_E"};
const MEM_ALLOC_SITE s_site_msg_i = {MEM_SEGMENT_NAME, "MSG_I"};
const MEM_ALLOC_SITE s_site_msg_w = {MEM_SEGMENT_NAME, "MSG_W"};
const MEM_ALLOC_SITE s_site_msg_i_null = {MEM_SEGMENT_NAME, "MSG_I_NULL"};
const MEM_ALLOC_SITE s_site_msg_w_null = {MEM_SEGMENT_NAME, "MSG_W_NULL"};
const MEM_ALLOC_SITE s_site_msg_d = {MEM_SEGMENT_NAME, "MSG_D"};

// Placement construction in the library's segment; a constructor that throws gives
// the memory back before the exception goes on.
template <class MSG>
MSG* ftk_msg_allocate(const MEM_ALLOC_SITE* site) {
    // Raw memory comes from the segment allocator, tagged with the site and "ftk_msgs", and the
    // message is constructed in place.
    void* where = mem_new_wrapper(sizeof(MSG), site, "ftk_msgs");
    try {
        return new (where) MSG();
    } catch (...) {
        // The memory goes back through the same wrapper that allocated it.
        mem_delete_wrapper(where);
        throw;
    }
}

// The message is not the caller's until it is complete: a failure while filling it
// deletes it.
template <class MSG>
MSG* ftk_msg_fill(MSG* msg, const FTK_MSG_DESCRIPTOR* descriptor, va_list args) {
    try {
        // Formats the descriptor text with the caller's arguments in placeholder order.
        msg->fill_args_v(descriptor->m_text, args);
        // A DEFAULT override leaves the message's own critical setting untouched; ON sets it and
        // OFF clears it. Example: 184043 becomes critical, and 184002 does not.
        if (descriptor->m_critical != FTK_MSG_CRITICAL_DEFAULT)
            msg->set_critical(descriptor->m_critical == FTK_MSG_CRITICAL_ON);
        msg->set_number(descriptor->m_number);
    } catch (...) {
        delete msg;
        throw;
    }
    return msg;
}

template <class MSG, class NULL_MSG>
MSG* ftk_msg_build_iw(const FTK_MSG_DESCRIPTOR* descriptor, MSG_POST_TYPE kind, const MEM_ALLOC_SITE* site,
                      const MEM_ALLOC_SITE* null_site, va_list args) {
    // A descriptor of the wrong kind is an internal error, raised before the suppression check.
    FTK_IE_UNLESS(descriptor->m_kind == kind);
    // For a suppressed number, the arguments are never read and the caller gets a null message of
    // the matching class.
    if (MSG_INDEX::get_default_index().is_suppressed(descriptor->m_number))
        return ftk_msg_allocate<NULL_MSG>(null_site);
    return ftk_msg_fill(ftk_msg_allocate<MSG>(site), descriptor, args);
}

MSG_D* ftk_msg_build_debug(MSG_D_LEVEL level, const char* format, va_list args) {
    // Debug messages have no descriptor, number or suppression check; the caller's format string
    // is used directly.
    MSG_D* msg = ftk_msg_allocate<MSG_D>(&s_site_msg_d);
    try {
        msg->vformat(format, args);
        // Every debug message is posted under the FTK area at the requested level.
        msg->set_area("FTK", level);
    } catch (...) {
        delete msg;
        throw;
    }
    return msg;
}

}  // namespace

MSG_E* ftk_msg_build_e(const FTK_MSG_DESCRIPTOR* descriptor, ...) {
    // Errors skip the suppression check, so every error builder returns a filled message.
    FTK_IE_UNLESS(descriptor->m_kind == MSG_POST_TYPE_ERROR);
    FTK_VA_LIST args;
    va_start(args.m_args, descriptor);
    // The argument list stays open until fill has finished, because the FTK_VA_LIST destructor
    // runs only after this return expression.
    return ftk_msg_fill(ftk_msg_allocate<MSG_E>(&s_site_msg_e), descriptor, args.m_args);
}

MSG_I* ftk_msg_build_i(const FTK_MSG_DESCRIPTOR* descriptor, ...) {
    FTK_VA_LIST args;
    va_start(args.m_args, descriptor);
    // The kind passed here is what the descriptor must carry, so an error or warning descriptor
    // given to the info builder is an internal error.
    return ftk_msg_build_iw<MSG_I, MSG_I_NULL>(descriptor, MSG_POST_TYPE_INFO, &s_site_msg_i, &s_site_msg_i_null,
                                               args.m_args);
}

MSG_W* ftk_msg_build_w(const FTK_MSG_DESCRIPTOR* descriptor, ...) {
    FTK_VA_LIST args;
    va_start(args.m_args, descriptor);
    // As for info, but with the warning kind and the warning null class.
    return ftk_msg_build_iw<MSG_W, MSG_W_NULL>(descriptor, MSG_POST_TYPE_WARNING, &s_site_msg_w, &s_site_msg_w_null,
                                               args.m_args);
}

MSG_D* FTK_MSG_CLASS::DEBUG_MSG(const char* format, ...) {
    FTK_VA_LIST args;
    va_start(args.m_args, format);
    // Level 2 is the default; the overload below takes the level from the caller.
    return ftk_msg_build_debug(MSG_D_LEVEL_2, format, args.m_args);
}

MSG_D* FTK_MSG_CLASS::DEBUG_MSG(MSG_D_LEVEL level, const char* format, ...) {
    FTK_VA_LIST args;
    va_start(args.m_args, format);
    return ftk_msg_build_debug(level, format, args.m_args);
}

// Each typed builder below passes a fixed number and its arguments in the order of that message's
// placeholders.
MSG_E* MSG_FTK::E::FTK_DECLARE_ILLEGAL_CHAIN(const char* node) { return ftk_msg_build_e(ftk_msg(184003), node); }
MSG_E* MSG_FTK::E::FTK_ILLEGAL_CHAIN_ALE_ONE(const char* node) { return ftk_msg_build_e(ftk_msg(184004), node); }
MSG_E* MSG_FTK::E::FTK_ILLEGAL_CHAIN_ALE_TWO(const char* node1, const char* node2) {
    // Two names fill %1 and %2 in order: ("a", "b") reads Can't place combinational node "a" and
    // combinational node "b" in the same ALM.
    return ftk_msg_build_e(ftk_msg(184005), node1, node2);
}
MSG_E* MSG_FTK::E::FTK_DECLARE_ILLEGALITY_REASON(const char* reason) {
    return ftk_msg_build_e(ftk_msg(184006), reason);
}
MSG_E* MSG_FTK::E::FTK_ILLEGAL_ALE(const char* location) { return ftk_msg_build_e(ftk_msg(184010), location); }
MSG_E* MSG_FTK::E::FTK_ATOMS_SAME_LOC_CANT_PLACE(const char* location) {
    return ftk_msg_build_e(ftk_msg(184011), location);
}
MSG_E* MSG_FTK::E::FTK_YIC_CONFLICT_PARTITIONS(const char* partition1, const char* partition2, const char* location) {
    return ftk_msg_build_e(ftk_msg(184013), partition1, partition2, location);
}
MSG_E* MSG_FTK::E::FTK_YIC_CONFLICT(uint64_t conflicts) {
    // The cast matches the %1!llu! placeholder of 184014; for example, 3 gives "Found 3 location
    // resource conflicts due to Partitions preserving their previous placements".
    return ftk_msg_build_e(ftk_msg(184014), static_cast<unsigned long long>(conflicts));
}
MSG_E* MSG_FTK::E::FTK_LOC_CONFLICT(uint64_t conflicts) {
    return ftk_msg_build_e(ftk_msg(184015), static_cast<unsigned long long>(conflicts));
}
MSG_E* MSG_FTK::E::FTK_IO_NONE(const char* pin_kind) { return ftk_msg_build_e(ftk_msg(184016), pin_kind); }
// 184017 has no placeholders, so nothing follows the descriptor.
MSG_E* MSG_FTK::E::FTK_IO_NO_NEGATIVE() { return ftk_msg_build_e(ftk_msg(184017)); }
MSG_E* MSG_FTK::E::FTK_UNSUPPORTED_IO_CONFIGURATION() { return ftk_msg_build_e(ftk_msg(184018)); }
MSG_E* MSG_FTK::E::FTK_UNSUPPORTED_IO_CONFIGURATION_SUBMSG(const char* node_kind, const char* node) {
    return ftk_msg_build_e(ftk_msg(184019), node_kind, node);
}
MSG_E* MSG_FTK::E::FTK_DYNAMIC_OCT_CONFIGURATION_NOT_SUPPORTED_ERROR(const char* obuf) {
    return ftk_msg_build_e(ftk_msg(184022), obuf);
}
MSG_E* MSG_FTK::E::FTK_UNSUPPORTED_MULTIRANK_MINT_CONFIGURATION(const char* io_config, const char* io) {
    return ftk_msg_build_e(ftk_msg(184048), io_config, io);
}
MSG_E* MSG_FTK::E::FTK_UNSUPPORTED_MINT_CONFIGURATION() { return ftk_msg_build_e(ftk_msg(184023)); }
MSG_E* MSG_FTK::E::FTK_UNSUPPORTED_MINT_CONFIGURATION_SUBMSG(const char* node_kind, const char* node) {
    return ftk_msg_build_e(ftk_msg(184024), node_kind, node);
}
MSG_E* MSG_FTK::E::FTK_CANNOT_CHANGE_TO_IO_STD(const char* node, const char* io_std, const char* compatible_std) {
    return ftk_msg_build_e(ftk_msg(184029), node, io_std, compatible_std);
}
MSG_E* MSG_FTK::E::FTK_CANNOT_MERGE_ATOMS(const char* location_kind) {
    return ftk_msg_build_e(ftk_msg(184030), location_kind);
}
MSG_E* MSG_FTK::E::FTK_WRONG_PARTITION(const char* partition) { return ftk_msg_build_e(ftk_msg(184031), partition); }
MSG_E* MSG_FTK::E::FTK_MAC_RELATIVE_ILLEGAL(const char* node, const char* type, const char* constraint) {
    return ftk_msg_build_e(ftk_msg(184033), node, type, constraint);
}
MSG_E* MSG_FTK::E::FTK_MAC_DUPLICATE_CONSTRAINTS(const char* node1, const char* node2, const char* type,
                                                 const char* location) {
    // The four arguments fill %1 to %4 in the order given, with the type between the two nodes and
    // the location.
    return ftk_msg_build_e(ftk_msg(184034), node1, node2, type, location);
}
MSG_E* MSG_FTK::E::FTK_MAC_TOO_MANY_MAC_BLOCKS(int used, int available) {
    // Both counts are ints for %1!d! and %2!d!; for example, (12, 8) reads "Design uses 12 DSP
    // blocks, but only 8 DSP blocks are available in the device".
    return ftk_msg_build_e(ftk_msg(184035), used, available);
}
MSG_E* MSG_FTK::E::FTK_MAC_COULD_NOT_PLACE_MACS(int cells) { return ftk_msg_build_e(ftk_msg(184036), cells); }
MSG_E* MSG_FTK::E::FTK_ILLEGAL_DSP_ATOM(const char* atom) { return ftk_msg_build_e(ftk_msg(184038), atom); }
MSG_E* MSG_FTK::E::FAILED_TO_ROTATE_CELL_DUE_TO_LOCATION_CONSTRAINT(const char* cell, const char* location,
                                                                    const char* constraint) {
    return ftk_msg_build_e(ftk_msg(184039), cell, location, constraint);
}
MSG_E* MSG_FTK::E::CANNOT_SATISFY_LINK_SUBMESSAGE1(const char* cell, const char* location) {
    return ftk_msg_build_e(ftk_msg(184040), cell, location);
}
MSG_E* MSG_FTK::E::CANNOT_SATISFY_LINK_SUBMESSAGE2(const char* cell) { return ftk_msg_build_e(ftk_msg(184041), cell); }
MSG_E* MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_GROUP_SAME_LOGICAL_CHANNEL_TOP_MSG(int interface_id) {
    return ftk_msg_build_e(ftk_msg(184045), interface_id);
}
MSG_E* MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_INCORRECT_NUM_SLICES(const char* block) {
    return ftk_msg_build_e(ftk_msg(184047), block);
}
MSG_E* MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_NEEDS_UPDATE(const char* block) {
    return ftk_msg_build_e(ftk_msg(184053), block);
}
MSG_E* MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_BAD_MEM_FILE(const char* file, const char* block,
                                                             const char* reason) {
    return ftk_msg_build_e(ftk_msg(184054), file, block, reason);
}
MSG_E* MSG_FTK::E::FTK_SETTING_OUT_OF_RANGE(const char* setting, int value, int min_value, int max_value) {
    // Example: ("ftk_crc_atom_util_extra_hops", 1200, -9, 1000) reads "Setting
    // ftk_crc_atom_util_extra_hops has the value 1200, outside the range -9 to 1000 that it
    // accepts".
    return ftk_msg_build_e(ftk_msg(184055), setting, value, min_value, max_value);
}
MSG_E* MSG_FTK::E::FTK_FIT_STOPPED_BY_SETTING(const char* setting, const char* step) {
    // The setting fills %1 and the step fills %2, but the text shows %2 first: ("s", "placement")
    // reads "The fit stopped after placement because setting s is on".
    return ftk_msg_build_e(ftk_msg(184056), setting, step);
}
MSG_E* MSG_FTK::E::FTK_CLOCK_LIMIT_SETTING_IN_FAILED_PLACEMENT(const char* setting, int limit, int kept, int available,
                                                               const char* drivers) {
    // Five arguments: setting name, its value, the count kept free, the count available and the
    // text naming those drivers.
    return ftk_msg_build_e(ftk_msg(184057), setting, limit, kept, available, drivers);
}
MSG_E* MSG_FTK::E::FTK_WALK_BUDGET_IN_FAILED_PLACEMENT(const char* setting, int value, int default_value) {
    // Three arguments fill 184058: the setting, its current value and its default.
    return ftk_msg_build_e(ftk_msg(184058), setting, value, default_value);
}

// 184000 has no placeholders, so only the descriptor is passed.
MSG_I* MSG_FTK::I::IO_SMART_RECOMPILE_ASSIGNMENTS() { return ftk_msg_build_i(ftk_msg(184000)); }
MSG_I* MSG_FTK::I::IO_SMART_RECOMPILE_SINGLE_ASSIGNMENT(const char* assignment) {
    return ftk_msg_build_i(ftk_msg(184001), assignment);
}
MSG_I* MSG_FTK::I::FTK_DECLARE_FF_LOCATION_ASSIGNMENT(const char* node, const char* location) {
    return ftk_msg_build_i(ftk_msg(184007), node, location);
}
MSG_I* MSG_FTK::I::FTK_DECLARE_COMB_LOCATION_ASSIGNMENT(const char* node, const char* location) {
    return ftk_msg_build_i(ftk_msg(184008), node, location);
}
MSG_I* MSG_FTK::I::FTK_DECLARE_MLAB_LOCATION_ASSIGNMENT(const char* node, const char* location) {
    return ftk_msg_build_i(ftk_msg(184009), node, location);
}
// The whole text is the caller's argument, so one number serves any free-form info line.
MSG_I* MSG_FTK::I::FTK_GENERIC_INFO(const char* text) { return ftk_msg_build_i(ftk_msg(184012), text); }
MSG_I* MSG_FTK::I::FTK_FITTER_PERIPHERY_PLACEMENT_START_INFO() { return ftk_msg_build_i(ftk_msg(184020)); }
MSG_I* MSG_FTK::I::FTK_FITTER_PERIPHERY_PLACEMENT_END_INFO(const char* elapsed) {
    return ftk_msg_build_i(ftk_msg(184021), elapsed);
}
// The count fills %1!d!, so it must be an int.
MSG_I* MSG_FTK::I::FTK_COMPLEMENT_PIN_CREATED_GROUP(int pins) { return ftk_msg_build_i(ftk_msg(184025), pins); }
MSG_I* MSG_FTK::I::FTK_COMPLEMENT_PIN_CREATED(const char* pin, const char* complement) {
    return ftk_msg_build_i(ftk_msg(184026), pin, complement);
}
MSG_I* MSG_FTK::I::FTK_ATOM_NAME(const char* node) { return ftk_msg_build_i(ftk_msg(184037), node); }
MSG_I* MSG_FTK::I::FTK_HSSI_RECONFIG_CONTROLLER_GROUPS_COUNT(int controllers) {
    return ftk_msg_build_i(ftk_msg(184042), controllers);
}
MSG_I* MSG_FTK::I::FTK_HSSI_RECONFIG_MISSING_CONTROLLER_SUB_MSG(const char* block) {
    return ftk_msg_build_i(ftk_msg(184044), block);
}
MSG_I* MSG_FTK::I::FTK_HSSI_RECONFIG_CONTROLLER_GROUP_SAME_LOGICAL_CHANNEL_SUB_MSG(const char* block,
                                                                                   const char* channel,
                                                                                   int interface_id) {
    // The channel fills %2 and the interface id fills %3!d!, matching the argument order here.
    return ftk_msg_build_i(ftk_msg(184046), block, channel, interface_id);
}
MSG_I* MSG_FTK::I::FTK_HSSI_RECONFIG_CONTROLLER_BAD_WORD_SIZE(int word_size, int expected) {
    return ftk_msg_build_i(ftk_msg(184049), word_size, expected);
}
MSG_I* MSG_FTK::I::FTK_HSSI_RECONFIG_CONTROLLER_INCORRECT_WORD_NUM(int words, int expected) {
    return ftk_msg_build_i(ftk_msg(184052), words, expected);
}
MSG_I* MSG_FTK::I::FTK_IPORT_IS_NOT_CONNECTED(const char* port, const char* atom) {
    return ftk_msg_build_i(ftk_msg(184050), port, atom);
}
MSG_I* MSG_FTK::I::FTK_IPORT_IS_DRIVEN_BY(const char* port, const char* atom, const char* driver) {
    return ftk_msg_build_i(ftk_msg(184051), port, atom, driver);
}

// 184002 carries the OFF override, so this warning is built as not critical.
MSG_W* MSG_FTK::W::FTK_MISSING_TIMING_INFO() { return ftk_msg_build_w(ftk_msg(184002)); }
MSG_W* MSG_FTK::W::FTK_CHANGED_TO_IO_STD(const char* pin, const char* io_std) {
    return ftk_msg_build_w(ftk_msg(184027), pin, io_std);
}
MSG_W* MSG_FTK::W::FTK_CHANGED_TO_IO_STD_GROUP(int pins, const char* io_std, const char* differential_std) {
    return ftk_msg_build_w(ftk_msg(184028), pins, io_std, differential_std);
}
MSG_W* MSG_FTK::W::FTK_CHANGED_GLOBAL_SIGNAL_ASGN(const char* from, const char* to, const char* signal) {
    return ftk_msg_build_w(ftk_msg(184032), from, to, signal);
}
MSG_W* MSG_FTK::W::FTK_HSSI_RECONFIG_MISSING_CONTROLLER_TOP_MSG(int blocks) {
    // 184043 carries the ON override, so this warning is built as critical whenever it is not
    // suppressed.
    return ftk_msg_build_w(ftk_msg(184043), blocks);
}

// Unlike DEBUG_MSG, no message object is built: the text goes straight to the host's local debug
// output under FTK at level 2, and its result is returned.
bool ftk_msg_debug(const char* format, ...) {
    FTK_VA_LIST args;
    va_start(args.m_args, format);
    return msg_local_vdebug("FTK", MSG_D_LEVEL_2, format, args.m_args);
}

bool ftk_msg_debug(MSG_D_LEVEL level, const char* format, ...) {
    FTK_VA_LIST args;
    va_start(args.m_args, format);
    return msg_local_vdebug("FTK", level, format, args.m_args);
}

// The indent holds two spaces per level and is rebuilt on each change; for example, level 3 gives
// six spaces.
void ftki_up() {
    ++l_ftk_indent_level;
    ftki.assign(2 * size_t(l_ftk_indent_level), ' ');
}

// An unmatched call leaves the level at 0 rather than asking for a negative length.
void ftki_dn() {
    if (l_ftk_indent_level > 0) --l_ftk_indent_level;
    ftki.assign(2 * size_t(l_ftk_indent_level), ' ');
}

int ftk_fprintf(FILE* stream, const char* format, ...) {
    // A null stream returns 0 before the argument list is opened; otherwise the result is
    // vfprintf's.
    if (stream == nullptr) return 0;
    FTK_VA_LIST args;
    va_start(args.m_args, format);
    return vfprintf(stream, format, args.m_args);
}

// Success adds only a dash; failure adds -FAIL.
const char* ftk_bool_str(bool success) { return success ? "-" : "-FAIL"; }

void ftk_hack_banner(bool& shown, const char* file, int line, const char* author, const char* fix_by) {
    // The caller's flag makes each call site print once per process; later calls return at once.
    if (shown) return;
    shown = true;
    ftk_msg_debug("****** HACK WARNING ******");
    ftk_msg_debug("\t%s(%d) contains a hack by %s.", file, line, author);
    ftk_msg_debug("\tIt should be fixed by %s.", fix_by);
    ftk_msg_debug("**** END HACK WARNING ****");
}

namespace {

// Both arrays must have the same length; the types say so.
template <size_t N>
MSG_ID_REGISTRAR ftk_msg_register(const unsigned (&numbers)[N], const MSG_POST_TYPE (&kinds)[N]) {
    // Passes the two arrays by pointer with their shared length.
    return MSG_ID_REGISTRAR(numbers, kinds, N);
}

template <size_t N>
MSG_ID_REGISTRAR ftk_msg_register(const std::array<unsigned, N>& numbers, const std::array<MSG_POST_TYPE, N>& kinds) {
    // The same registration for std::array tables, through their data pointers.
    return MSG_ID_REGISTRAR(numbers.data(), kinds.data(), N);
}

}  // namespace

// Load-time registration. One translation unit, so these are built in the order
// written and destroyed in reverse: the memory segment first, then the message
// numbers of every message class, core first.

static MEM_INITIALIZER mem_initializer("FTK");

// The core table's numbers and kinds, computed at compile time in row order.
static constexpr std::array ftk_msg_ids = ftk_msg_numbers_of(s_msg_ftk);
static constexpr std::array ftk_msg_id_types = ftk_msg_kinds_of(s_msg_ftk);
// Registered at load, after the memory segment and before the module registrars below.
static MSG_ID_REGISTRAR ftk_msg_id_registrar = ftk_msg_register(ftk_msg_ids, ftk_msg_id_types);

// Symbol tables start as the null symbol; their readers intern the real symbols on first use.
FPP_SYMBOL FTK_HSSI_POWER_SUPPLY_SYMBOL[FTK_HSSI_POWER_SUPPLY_COUNT] = {FPP_NULL, FPP_NULL, FPP_NULL, FPP_NULL, FPP_NULL};
// Both supply tables start with every entry set to FPP_NULL.
FPP_SYMBOL FTK_DR_HSSI_POWER_SUPPLY_SYMBOL[FTK_HSSI_POWER_SUPPLY_COUNT] = {FPP_NULL, FPP_NULL, FPP_NULL, FPP_NULL,
                                                                          FPP_NULL};

// The I/O module's table is registered the same way as the core table.
static constexpr std::array ftk_module_io_msg_ids = ftk_msg_numbers_of(s_msg_ftk_module_io);
static constexpr std::array ftk_module_io_msg_id_types = ftk_msg_kinds_of(s_msg_ftk_module_io);
static MSG_ID_REGISTRAR ftk_module_io_msg_id_registrar =
    ftk_msg_register(ftk_module_io_msg_ids, ftk_module_io_msg_id_types);

// A hand-written table of 22 numbers, paired by position with the kinds below.
static const unsigned ftk_module_hssi_msg_ids[] = {
    178000, 178001, 178002, 178003, 178004, 178005, 178006, 178007, 178008, 178009,
    178010, 178011, 178012, 178013, 178014, 178015, 178016, 178017, 178018, 178019,
    178020, 178021,
};
// 22 kinds; position i gives the kind of number i, so 178011 is info, 178012 is a warning and
// 178019 is info.
static const MSG_POST_TYPE ftk_module_hssi_msg_id_types[] = {
    MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_ERROR, MSG_POST_TYPE_INFO,    MSG_POST_TYPE_WARNING, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_ERROR, MSG_POST_TYPE_WARNING, MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_INFO,
    MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
};
// Since both arrays must have the same deduced length, a number added without its kind does not
// compile.
static MSG_ID_REGISTRAR ftk_module_hssi_msg_id_registrar =
    ftk_msg_register(ftk_module_hssi_msg_ids, ftk_module_hssi_msg_id_types);

// Library-wide string constants, built at load in the order written, between the transceiver and
// LVDS registrars.
const std::string RECONFIG_IP_MAP_RAM_STR = "tk_xrbasic_lif:lif";
const std::string RECONFIG_IP_CHANNEL_PIF_STR = "tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif";
const std::string MEM_MAP_FILE_POSTFIX = "db/reconfig_map_";
const std::string REGTEST_MODE_STR = "REGTEST_MODE";

// The LVDS module's numbers and kinds come from its own descriptor table.
static constexpr std::array ftk_module_lvds_msg_ids = ftk_msg_numbers_of(s_msg_ftk_module_lvds);
static constexpr std::array ftk_module_lvds_msg_id_types = ftk_msg_kinds_of(s_msg_ftk_module_lvds);
static MSG_ID_REGISTRAR ftk_module_lvds_msg_id_registrar =
    ftk_msg_register(ftk_module_lvds_msg_ids, ftk_module_lvds_msg_id_types);

// 59 numbers; 181049 comes fourth, so the kind at position 3 (an error) belongs to 181049, not to
// 181003.
static const unsigned ftk_module_mint_msg_ids[] = {
    181000, 181001, 181002, 181049, 181003, 181004, 181005, 181006, 181007, 181008, 181009, 181010, 181011, 181012,
    181013, 181014, 181015, 181016, 181017, 181018, 181019, 181020, 181021, 181022, 181023, 181024, 181025, 181026,
    181027, 181028, 181029, 181030, 181031, 181032, 181033, 181034, 181035, 181036, 181037, 181038, 181039, 181040,
    181041, 181042, 181043, 181044, 181045, 181046, 181047, 181048, 181050, 181051, 181052, 181053, 181054,
    181055, 181056, 181057, 181058,
};
// 59 kinds in the order of the numbers above; for example, the eleventh, a warning, belongs to
// 181009, and the twelfth, info, to 181010.
static const MSG_POST_TYPE ftk_module_mint_msg_id_types[] = {
    MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_WARNING, MSG_POST_TYPE_INFO,  MSG_POST_TYPE_ERROR, MSG_POST_TYPE_INFO,  MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_INFO,  MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_INFO,    MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_INFO,
    MSG_POST_TYPE_INFO,    MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_INFO,    MSG_POST_TYPE_INFO,  MSG_POST_TYPE_INFO,  MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_INFO,  MSG_POST_TYPE_INFO,  MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
    MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
};
// A length mismatch between these two arrays stops compilation through the template's shared N.
static MSG_ID_REGISTRAR ftk_module_mint_msg_id_registrar =
    ftk_msg_register(ftk_module_mint_msg_ids, ftk_module_mint_msg_id_types);

// The clocks module's table, registered like the others.
static constexpr std::array ftk_module_clocks_msg_ids = ftk_msg_numbers_of(s_msg_ftk_module_clocks);
static constexpr std::array ftk_module_clocks_msg_id_types = ftk_msg_kinds_of(s_msg_ftk_module_clocks);
static MSG_ID_REGISTRAR ftk_module_clocks_msg_id_registrar =
    ftk_msg_register(ftk_module_clocks_msg_ids, ftk_module_clocks_msg_id_types);

// The OCT module's table is registered last, so it is the first to be withdrawn when the library
// unloads.
static constexpr std::array ftk_module_oct_msg_ids = ftk_msg_numbers_of(s_msg_ftk_module_oct);
static constexpr std::array ftk_module_oct_msg_id_types = ftk_msg_kinds_of(s_msg_ftk_module_oct);
static MSG_ID_REGISTRAR ftk_module_oct_msg_id_registrar =
    ftk_msg_register(ftk_module_oct_msg_ids, ftk_module_oct_msg_id_types);

// The indent string that ftki_up and ftki_dn rebuild from l_ftk_indent_level.
std::string ftki;

// Library-wide symbol tables defined here so they are built during this unit's load.
FPP_SYMBOL s_voltage_symbols[FTK_VOLTAGE_SYMBOL_COUNT];
FPP_SYMBOL s_io_std_symbols[FTK_IO_STD_SYMBOL_COUNT];
// The description map is built here at load and destroyed at unload, outside any compile.
FTK_IO_STD_DESCRIPTION_MAP s_io_std_descriptions;
FPP_SYMBOL s_vccio_for_std[FTK_IO_STD_SYMBOL_COUNT];
FPP_SYMBOL s_vref_for_std[FTK_IO_STD_SYMBOL_COUNT];
FPP_SYMBOL s_vccpd_for_std[FTK_IO_STD_SYMBOL_COUNT];

// The port maps answer before any device is selected; only the message of a missing
// port would ask for one, and names the type without a family when there is none.
const uint16_t NUM_PHYCLK_ATOM_INPUTS = ftk_get_port_size(CDB_PHY_CLKBUF_ENUM, DB_IPORT_IN_CLK);
const uint16_t NUM_PHYCLK_ATOM_OUTPUTS = ftk_get_port_size(CDB_PHY_CLKBUF_ENUM, DB_OPORT_CLOCK_OUT);

FTK_IDXN_TO_PAD_MMAP s_saved_idxn_to_pad_mmap;

// Both rotator symbols start as FPP_NULL.
FPP_SYMBOL FTK_PORT_ROTATION_UTIL::SOURCE_ROTATOR = FPP_NULL;
FPP_SYMBOL FTK_PORT_ROTATION_UTIL::DEST_ROTATOR = FPP_NULL;

// Constant-initialized, so the level is 0 before any load-time constructor can call ftki_up or
// ftki_dn.
int l_ftk_indent_level = 0;
