// The library's user messages, debug output and internal-error checks.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "host/msg/msg.h"

#define FTK_IE_UNLESS_TEXT(cond, text)                                              \
    do {                                                                            \
        if (!(cond)) MSG_INTERNAL_ERROR::report((text), "FTK", __FILE__, __LINE__); \
    } while (0)

// Variadic so that a condition with a comma needs no extra parentheses in its text.
#define FTK_IE_UNLESS(...) FTK_IE_UNLESS_TEXT((__VA_ARGS__), #__VA_ARGS__)

#define FTK_IE(text) MSG_INTERNAL_ERROR::report((text), "FTK", __FILE__, __LINE__)

enum FTK_MSG_CRITICAL { FTK_MSG_CRITICAL_DEFAULT, FTK_MSG_CRITICAL_OFF, FTK_MSG_CRITICAL_ON };

// The constants of one message. The stored text is the message text, "/" and the
// identifier, which the host splits again.
struct FTK_MSG_DESCRIPTOR {
    unsigned m_number;
    MSG_POST_TYPE m_kind;
    const char* m_text;
    FTK_MSG_CRITICAL m_critical;
};

using FTK_MSG_TABLE = std::span<const FTK_MSG_DESCRIPTOR>;

// Never defined: reaching it while evaluating ftk_msg_descriptor stops the compile.
void ftk_msg_number_not_in_table();

// Resolved while compiling, so a factory naming a number its table lacks does not build.
consteval const FTK_MSG_DESCRIPTOR* ftk_msg_descriptor(FTK_MSG_TABLE table, unsigned number) {
    for (const FTK_MSG_DESCRIPTOR& descriptor : table)
        if (descriptor.m_number == number) return &descriptor;
    ftk_msg_number_not_in_table();
    return nullptr;
}

// The builders behind every factory of every message class. The variable arguments
// are the message's arguments in the order of their placeholder numbers, with the
// types the placeholders name (texts `const char*`, "d" `int`, "llu" `unsigned long long`).
// Information and warnings of a suppressed number come back as the host's null message.
MSG_E* ftk_msg_build_e(const FTK_MSG_DESCRIPTOR* descriptor, ...);
MSG_I* ftk_msg_build_i(const FTK_MSG_DESCRIPTOR* descriptor, ...);
MSG_W* ftk_msg_build_w(const FTK_MSG_DESCRIPTOR* descriptor, ...);

// The debug-message part that every message class shares.
class FTK_MSG_CLASS {
public:
    static MSG_D* DEBUG_MSG(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static MSG_D* DEBUG_MSG(MSG_D_LEVEL level, const char* format, ...) __attribute__((format(printf, 2, 3)));
};

class MSG_FTK : public FTK_MSG_CLASS {
public:
    MSG_FTK() = delete;

    class E {
    public:
        static MSG_E* FTK_DECLARE_ILLEGAL_CHAIN(const char* node);
        static MSG_E* FTK_ILLEGAL_CHAIN_ALE_ONE(const char* node);
        static MSG_E* FTK_ILLEGAL_CHAIN_ALE_TWO(const char* node1, const char* node2);
        static MSG_E* FTK_DECLARE_ILLEGALITY_REASON(const char* reason);
        static MSG_E* FTK_ILLEGAL_ALE(const char* location);
        static MSG_E* FTK_ATOMS_SAME_LOC_CANT_PLACE(const char* location);
        static MSG_E* FTK_YIC_CONFLICT_PARTITIONS(const char* partition1, const char* partition2, const char* location);
        static MSG_E* FTK_YIC_CONFLICT(uint64_t conflicts);
        static MSG_E* FTK_LOC_CONFLICT(uint64_t conflicts);
        static MSG_E* FTK_IO_NONE(const char* pin_kind);
        static MSG_E* FTK_IO_NO_NEGATIVE();
        static MSG_E* FTK_UNSUPPORTED_IO_CONFIGURATION();
        static MSG_E* FTK_UNSUPPORTED_IO_CONFIGURATION_SUBMSG(const char* node_kind, const char* node);
        static MSG_E* FTK_DYNAMIC_OCT_CONFIGURATION_NOT_SUPPORTED_ERROR(const char* obuf);
        static MSG_E* FTK_UNSUPPORTED_MULTIRANK_MINT_CONFIGURATION(const char* io_config, const char* io);
        static MSG_E* FTK_UNSUPPORTED_MINT_CONFIGURATION();
        static MSG_E* FTK_UNSUPPORTED_MINT_CONFIGURATION_SUBMSG(const char* node_kind, const char* node);
        static MSG_E* FTK_CANNOT_CHANGE_TO_IO_STD(const char* node, const char* io_std, const char* compatible_std);
        static MSG_E* FTK_CANNOT_MERGE_ATOMS(const char* location_kind);
        static MSG_E* FTK_WRONG_PARTITION(const char* partition);
        static MSG_E* FTK_MAC_RELATIVE_ILLEGAL(const char* node, const char* type, const char* constraint);
        static MSG_E* FTK_MAC_DUPLICATE_CONSTRAINTS(const char* node1, const char* node2, const char* type,
                                                    const char* location);
        static MSG_E* FTK_MAC_TOO_MANY_MAC_BLOCKS(int used, int available);
        static MSG_E* FTK_MAC_COULD_NOT_PLACE_MACS(int cells);
        static MSG_E* FTK_ILLEGAL_DSP_ATOM(const char* atom);
        static MSG_E* FAILED_TO_ROTATE_CELL_DUE_TO_LOCATION_CONSTRAINT(const char* cell, const char* location,
                                                                       const char* constraint);
        static MSG_E* CANNOT_SATISFY_LINK_SUBMESSAGE1(const char* cell, const char* location);
        static MSG_E* CANNOT_SATISFY_LINK_SUBMESSAGE2(const char* cell);
        static MSG_E* FTK_HSSI_RECONFIG_CONTROLLER_GROUP_SAME_LOGICAL_CHANNEL_TOP_MSG(int interface_id);
        static MSG_E* FTK_HSSI_RECONFIG_CONTROLLER_INCORRECT_NUM_SLICES(const char* block);
        static MSG_E* FTK_HSSI_RECONFIG_CONTROLLER_NEEDS_UPDATE(const char* block);
        static MSG_E* FTK_HSSI_RECONFIG_CONTROLLER_BAD_MEM_FILE(const char* file, const char* block,
                                                                const char* reason);
        static MSG_E* FTK_SETTING_OUT_OF_RANGE(const char* setting, int value, int min_value, int max_value);
        static MSG_E* FTK_FIT_STOPPED_BY_SETTING(const char* setting, const char* step);
        static MSG_E* FTK_CLOCK_LIMIT_SETTING_IN_FAILED_PLACEMENT(const char* setting, int limit, int kept,
                                                                  int available, const char* drivers);
        static MSG_E* FTK_WALK_BUDGET_IN_FAILED_PLACEMENT(const char* setting, int value, int default_value);
    };

    class I {
    public:
        static MSG_I* IO_SMART_RECOMPILE_ASSIGNMENTS();
        static MSG_I* IO_SMART_RECOMPILE_SINGLE_ASSIGNMENT(const char* assignment);
        static MSG_I* FTK_DECLARE_FF_LOCATION_ASSIGNMENT(const char* node, const char* location);
        static MSG_I* FTK_DECLARE_COMB_LOCATION_ASSIGNMENT(const char* node, const char* location);
        static MSG_I* FTK_DECLARE_MLAB_LOCATION_ASSIGNMENT(const char* node, const char* location);
        static MSG_I* FTK_GENERIC_INFO(const char* text);
        static MSG_I* FTK_FITTER_PERIPHERY_PLACEMENT_START_INFO();
        static MSG_I* FTK_FITTER_PERIPHERY_PLACEMENT_END_INFO(const char* elapsed);
        static MSG_I* FTK_COMPLEMENT_PIN_CREATED_GROUP(int pins);
        static MSG_I* FTK_COMPLEMENT_PIN_CREATED(const char* pin, const char* complement);
        static MSG_I* FTK_ATOM_NAME(const char* node);
        static MSG_I* FTK_HSSI_RECONFIG_CONTROLLER_GROUPS_COUNT(int controllers);
        static MSG_I* FTK_HSSI_RECONFIG_MISSING_CONTROLLER_SUB_MSG(const char* block);
        static MSG_I* FTK_HSSI_RECONFIG_CONTROLLER_GROUP_SAME_LOGICAL_CHANNEL_SUB_MSG(const char* block,
                                                                                      const char* channel,
                                                                                      int interface_id);
        static MSG_I* FTK_HSSI_RECONFIG_CONTROLLER_BAD_WORD_SIZE(int word_size, int expected);
        static MSG_I* FTK_HSSI_RECONFIG_CONTROLLER_INCORRECT_WORD_NUM(int words, int expected);
        static MSG_I* FTK_IPORT_IS_NOT_CONNECTED(const char* port, const char* atom);
        static MSG_I* FTK_IPORT_IS_DRIVEN_BY(const char* port, const char* atom, const char* driver);
    };

    class W {
    public:
        static MSG_W* FTK_MISSING_TIMING_INFO();
        static MSG_W* FTK_CHANGED_TO_IO_STD(const char* pin, const char* io_std);
        static MSG_W* FTK_CHANGED_TO_IO_STD_GROUP(int pins, const char* io_std, const char* differential_std);
        static MSG_W* FTK_CHANGED_GLOBAL_SIGNAL_ASGN(const char* from, const char* to, const char* signal);
        static MSG_W* FTK_HSSI_RECONFIG_MISSING_CONTROLLER_TOP_MSG(int blocks);
    };
};

// Debug text on the area "FTK": one call, one line; level 2 unless given.
bool ftk_msg_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool ftk_msg_debug(MSG_D_LEVEL level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Indentation of nested sections in debug dumps; calling thread only.
extern std::string ftki;
extern int l_ftk_indent_level;
void ftki_up();
void ftki_dn();

// Writes nothing and returns 0 for a null stream.
int ftk_fprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

const char* ftk_bool_str(bool success);

// The once-only hack banner: four debug lines the first time `shown` is false.
void ftk_hack_banner(bool& shown, const char* file, int line, const char* author, const char* fix_by);

// Names in the transceiver reconfiguration controller's netlist and files.
extern const std::string RECONFIG_IP_MAP_RAM_STR;
extern const std::string RECONFIG_IP_CHANNEL_PIF_STR;
extern const std::string MEM_MAP_FILE_POSTFIX;
extern const std::string REGTEST_MODE_STR;
