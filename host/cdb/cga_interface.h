// Atom parameters: boolean, integer, enumerated and LUT-mask values, each kind keyed by
// its own enumeration. An atom carries a parameter once it has been set; reading one
// the atom does not carry fails.
#pragma once

#include <string>
#include <vector>

#include "host/cdb/cdb_lutmask.h"
#include "host/gen/big_time.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;

// Each entry (NAME, NUMBER) becomes the enumerator CGA_BOOL_<NAME> = NUMBER below. The numbers
// need not ascend, since HSSI_TX_CGB_KEEP_BONDED_GROUP at 492 comes last, but each must stay under
// CGA_BOOL_DATA_MAX, 1024, or every read and write of that key fails its range check.
#define CGA_BOOL_DATA_LIST(X)     \
    X(USES_LOCAL_DELAY_CHAIN, 9)  \
    X(SERDES_USE_DPA, 36)         \
    X(SERDES_SOFT_CDR, 44)        \
    X(ALM_FRACTURED_MODE, 90)     \
    X(DIFFERENTIAL_MODE, 91)      \
    X(PAD_IS_DQ, 102)             \
    X(PAD_IS_DQS, 103)            \
    X(DDIO_IN_USE_CLKN, 229)      \
    X(USE_PHASECTRLIN, 234)       \
    X(IO_CLOCK_DIVIDER_SLAVE, 235) \
    X(HALF_RATE_MODE, 270)        \
    X(EXTCLK_FALLING_EDGE_ENA, 497) \
    X(SERDES_EXTERNAL_CLOCK, 565) \
    X(HSSI_PLD_PCS_8G_CLK_FROM_CHANNEL, 605) \
    X(HSSI_PLD_PCS_10G_CLK_FROM_CHANNEL, 632) \
    X(HSSI_TX_CGB_KEEP_BONDED_GROUP, 492)

// Same pattern for CGA_INT_<NAME>; the largest number listed, 705, is under CGA_INT_DATA_MAX.
// Numbers must be distinct within one list, because two names with one number would share a single
// stored value.
#define CGA_INT_DATA_LIST(X)            \
    X(LUTRAM_ADDRESS_WIDTH, 128)        \
    X(DQS_NETWORK_WIDTH, 182)           \
    X(MAC_BASIC_MODE, 183)              \
    X(MAC_MODE_SUB_LOCATION, 184)       \
    X(PHASECTRLIN_USE, 324)               \
    X(RAM_PORT_A_ADDRESS_WIDTH, 185)    \
    X(RAM_PORT_B_ADDRESS_WIDTH, 186)    \
    X(RAM_PORT_A_DATA_WIDTH, 187)       \
    X(RAM_PORT_A_BYTE_ENABLE_WIDTH, 188) \
    X(RAM_PORT_B_DATA_WIDTH, 189)       \
    X(RAM_FIRST_BIT_NUMBER, 190)        \
    X(RAM_LOGICAL_WIDTH, 191)           \
    X(RAM_FIRST_ADDRESS, 192)           \
    X(RAM_LAST_ADDRESS, 193)            \
    X(RAM_LOGICAL_DEPTH, 194)           \
    X(RAM_DATA_INTERLEAVE_WIDTH, 195)   \
    X(RAM_DATA_INTERLEAVE_OFFSET, 196)  \
    X(MAC_DATAA0_WIDTH, 700)        \
    X(MAC_DATAB0_WIDTH, 701)        \
    X(MAC_DATAA1_WIDTH, 702)        \
    X(MAC_DATAB1_WIDTH, 703)        \
    X(MAC_DATAC0_WIDTH, 704)        \
    X(MAC_DATAC1_WIDTH, 705)        \
    X(HSSI_CHANNEL_NUMBER, 478)         \
    X(HSSI_PMA_TX_SER_CLK_DIVTX_DESKEW, 490) \
    X(HSSI_PMA_TX_SER_DUMMY_CHANNEL, 598) \
    X(HSSI_SNMM_GROUP_CHANNEL_INDEX, 493)

// The largest number listed, 7315, is under CGA_ENUM_DATA_MAX, 8192. 191 and 192 appear both here
// and in the integer list, which is harmless because each kind is stored in its own map.
#define CGA_ENUM_DATA_LIST(X)                              \
    X(CLKBUF_CLOCK_TYPE, 41)                               \
    X(CLKBUF_ENA_REGISTER_MODE, 42)                        \
    X(HSSI_REFCLK_DIVIDER_IN_USE, 62)                      \
    X(TDC_PULSE_WIDTH, 72)                                 \
    X(OPERAND_SOURCE_MAY, 150)                             \
    X(OPERAND_SOURCE_MBY, 155)                             \
    X(OPERAND_SOURCE_MAX, 161)                             \
    X(OPERAND_SOURCE_MBX, 162)                             \
    X(PHYSICAL_CLOCK_SOURCE, 134)                          \
    X(PHY_CLOCK_MUXSEL_LVL_1, 135)                         \
    X(PHY_CLOCK_MUXSEL_LVL_2, 136)                         \
    X(EXTCLK_COUNTER_SELECT, 172)                          \
    X(PLL_DLL_SRC, 175)                                    \
    X(SERDES_DPA_MODE, 191)                                \
    X(DPA_TEST_SELECT_MODE, 192)                           \
    X(IO_STANDARD, 667)                                    \
    X(MIMIC_FBCLK_TYPE, 2153)                              \
    X(HSSI_8G_RX_RATE_MATCH, 3403)                         \
    X(HSSI_8G_RX_PLD_CLK_MODE, 3414)                       \
    X(HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 3436) \
    X(HSSI_8G_TX_PLD_CLK_MODE, 3475)                       \
    X(X1_CLOCK_SOURCE_SEL, 3593)                           \
    X(A_RB_FIFO_MODE, 3604)                                \
    X(PLL_C_CNT_FPLL_SRC, 3607)                            \
    X(PLL_CLKIN_0_SRC, 3608)                               \
    X(PLL_CLKIN_1_SRC, 3609)                               \
    X(HSSI_10G_RX_GEARBOX_IN_WIDTH, 6446)                  \
    X(HSSI_10G_RX_GEARBOX_OUT_WIDTH, 6447)                 \
    X(HSSI_10G_RX_PROT_MODE, 6486)                         \
    X(HSSI_10G_TX_GEARBOX_IN_WIDTH, 6530)                  \
    X(HSSI_10G_TX_GEARBOX_OUT_WIDTH, 6531)                 \
    X(HSSI_10G_TX_PROT_MODE, 6532)                         \
    X(HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 3493) \
    X(HSSI_8G_TX_CTRL_PLANE_BONDING_SLAVE, 3495)           \
    X(HSSI_8G_RX_CTRL_PLANE_BONDING_SLAVE, 3435)           \
    X(HD_PCS10G_TX_CHNL_CTRL_PLANE_BONDING, 6517)          \
    X(HSSI_10G_TX_CTRL_PLANE_BONDING_SLAVE, 6563)          \
    X(HSSI_10G_TX_CTRL_PLANE_BONDING_SLAVE_FIFO, 6565)     \
    X(HSSI_10G_TX_CTRL_PLANE_BONDING_DIRECTION, 6566)     \
    X(HSSI_PLL_SUPPLY_VOLTAGE, 7101)                       \
    X(HSSI_RX_BUFFER_SUPPLY_VOLTAGE, 7102)                 \
    X(HSSI_TX_BUFFER_SUPPLY_VOLTAGE, 7103)                 \
    X(HSSI_DIGITAL_SUPPLY_VOLTAGE, 7104)                   \
    X(HSSI_AUX_SUPPLY_VOLTAGE, 7105)                       \
    X(HSSI_PMA_BUF_SUPPLY_VOLTAGE_SETTING, 7106)           \
    X(HD_BXLPE3_HIP_GEN3_IN_CVP_MODE, 6917)                \
    X(HSSI_8G_RX_PROT_MODE, 3388)                          \
    X(HSSI_8G_TX_PROT_MODE, 3471)                          \
    X(HSSI_TX_CGB_BONDED_CLOCK_SOURCE_SEL, 3594)           \
    X(HSSI_CDR_REFCLK_SELECT, 3562)                        \
    X(HSSI_PMA_AUX_REFIQCLK_SELECT, 3557)                  \
    X(HSSI_CDR_REFCLK_SELECT_0, 7194)                      \
    X(HSSI_CDR_REFCLK_SELECT_1, 7195)                      \
    X(HSSI_CDR_REFCLK_SELECT_2, 7196)                      \
    X(HSSI_CDR_REFCLK_SELECT_3, 7197)                      \
    X(HSSI_CDR_REFCLK_SELECT_4, 7198)                      \
    X(HSSI_TX_CGB_BONDED_CLOCK_SEL_0, 7293)                \
    X(HSSI_TX_CGB_BONDED_CLOCK_SEL_1, 7294)                \
    X(HSSI_TX_CGB_BONDED_CLOCK_SEL_2, 7295)                \
    X(HSSI_TX_CGB_BONDED_CLOCK_SEL_3, 7296)                \
    X(HSSI_TX_CGB_BONDED_CLOCK_SEL_4, 7297)                \
    X(HSSI_TX_CGB_BONDED_CLOCK_SEL_5, 7298)                \
    X(HSSI_TX_CGB_BONDED_CLOCK_SEL_6, 7299)                \
    X(HSSI_TX_CGB_BONDED_CLOCK_SEL_7, 7300)                \
    X(LCVCO_SEL, 7315)                                     \
    X(HD_PCS8G_PIPE_INTERFACE_TOP_CTRL_PLANE_BONDING_CONSUMPTION, 3556) \
    X(HSSI_10G_TX_CTRL_PLANE_BONDING_COMP_CNT, 6567)

// The one LUT-mask key is 0. CGA_LUTMASK_DATA_MAX of 4 lets keys 0 to 3 through the range check,
// though only SUM has a name.
#define CGA_LUTMASK_DATA_LIST(X) X(SUM, 0)

// Key 5, under CGA_TIME_DATA_MAX of 64.
#define CGA_TIME_DATA_LIST(X) X(DATA_RATE, 5)

// Key 1, under CGA_STRING_DATA_MAX of 64.
#define CGA_STRING_DATA_LIST(X) X(MEM_INIT_FILE, 1)

// The fixed int underlying type lets a key pass straight into the int that read and write
// range-check; a value cast in from outside the list is refused there when it is negative or at or
// above MAX.
enum CGA_BOOL_DATA_ENUM : int {
// Defined for this list only and undefined right after, so each enum below defines its own
// CGA_DATA_ENUMERATOR with a different prefix.
#define CGA_DATA_ENUMERATOR(NAME, NUMBER) CGA_BOOL_##NAME = NUMBER,
    CGA_BOOL_DATA_LIST(CGA_DATA_ENUMERATOR)
#undef CGA_DATA_ENUMERATOR
    CGA_BOOL_DATA_MAX = 1024
};

enum CGA_INT_DATA_ENUM : int {
#define CGA_DATA_ENUMERATOR(NAME, NUMBER) CGA_INT_##NAME = NUMBER,
    CGA_INT_DATA_LIST(CGA_DATA_ENUMERATOR)
#undef CGA_DATA_ENUMERATOR
    CGA_INT_DATA_MAX = 1024
};

// Values are stored as plain int whatever enumeration a caller has in mind; the template
// get_enum_data converts them back.
enum CGA_ENUM_DATA_ENUM : int {
#define CGA_DATA_ENUMERATOR(NAME, NUMBER) CGA_ENUM_##NAME = NUMBER,
    CGA_ENUM_DATA_LIST(CGA_DATA_ENUMERATOR)
#undef CGA_DATA_ENUMERATOR
    CGA_ENUM_DATA_MAX = 8192
};

enum CGA_LUTMASK_DATA_ENUM : int {
#define CGA_DATA_ENUMERATOR(NAME, NUMBER) CGA_LUTMASK_##NAME = NUMBER,
    CGA_LUTMASK_DATA_LIST(CGA_DATA_ENUMERATOR)
#undef CGA_DATA_ENUMERATOR
    CGA_LUTMASK_DATA_MAX = 4
};

enum CGA_TIME_DATA_ENUM : int {
#define CGA_DATA_ENUMERATOR(NAME, NUMBER) CGA_TIME_##NAME = NUMBER,
    CGA_TIME_DATA_LIST(CGA_DATA_ENUMERATOR)
#undef CGA_DATA_ENUMERATOR
    CGA_TIME_DATA_MAX = 64
};

enum CGA_STRING_DATA_ENUM : int {
#define CGA_DATA_ENUMERATOR(NAME, NUMBER) CGA_STRING_##NAME = NUMBER,
    CGA_STRING_DATA_LIST(CGA_DATA_ENUMERATOR)
#undef CGA_DATA_ENUMERATOR
    CGA_STRING_DATA_MAX = 64
};

// Key lists use the same MEM_STL_ALLOCATOR as the other containers of the host.
template <class KEY>
using CGA_KEY_VECTOR = std::vector<KEY, MEM_STL_ALLOCATOR<KEY>>;

// Every operation takes the atom and the key. A read returns false, leaving the
// result alone, when the atom is null, the key is out of range or the atom does not
// carry the parameter; a write returns false for a null atom or a key out of range.
class CGA_INTERFACE {
public:
    // A read writes *value only on success, so a caller that wants a fallback presets the
    // variable, as cut_cga_get_bool_data does.
    bool get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM key, bool* value) const;
    // A write inserts the key or overwrites its old value. No single key can be removed here, only
    // all of an atom's parameters through clear_all_data.
    bool set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM key, bool value) const;
    bool get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM key, int* value) const;
    // Besides the checks every write makes, this fails while the host's failure switch is on for
    // CGA_INTERFACE::set_int_data, even for a valid atom and key.
    bool set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM key, int value) const;
    bool get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key, int* value) const;
    // Into an enumeration holder with `get_value` and `set_value` (YTL_ENUM_TYPE).
    template <class HOLDER>
    bool get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key, HOLDER* holder) const {
        // The value is read into a local first, so the holder is left untouched when the atom
        // lacks the key.
        int value = 0;
        // A null holder fails before the atom is looked at.
        if (!holder || !get_enum_data(atom, key, &value)) return false;
        // Cast to whatever type get_value returns; e.g. a stored 3 becomes that type's value 3,
        // with no check that 3 is one of its enumerators.
        holder->set_value(static_cast<decltype(holder->get_value())>(value));
        return true;
    }
    bool set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key, int value) const;
    // LUT-mask keys run from 0 to 3, and only CGA_LUTMASK_SUM is named.
    bool get_lutmask_data(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM key, CDB_LUTMASK* value) const;
    bool set_lutmask_data(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM key, const CDB_LUTMASK& value) const;
    // Time keys run from 0 to 63, and only CGA_TIME_DATA_RATE, 5, is named.
    bool get_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM key, BIG_TIME* value) const;
    bool set_time_data(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM key, const BIG_TIME& value) const;
    // On a hit the string is assigned over *value, not appended to it.
    bool get_string_data(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM key, std::string* value) const;
    bool set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM key, const std::string& value) const;

    // The keys an atom carries, ascending; empty for a null atom.
    CGA_KEY_VECTOR<CGA_BOOL_DATA_ENUM> get_bool_keys(const CDB_ATOM_NODE* atom) const;
    // Each list holds exactly the keys set on the atom and not cleared since then.
    CGA_KEY_VECTOR<CGA_INT_DATA_ENUM> get_int_keys(const CDB_ATOM_NODE* atom) const;
    CGA_KEY_VECTOR<CGA_ENUM_DATA_ENUM> get_enum_keys(const CDB_ATOM_NODE* atom) const;
    CGA_KEY_VECTOR<CGA_LUTMASK_DATA_ENUM> get_lutmask_keys(const CDB_ATOM_NODE* atom) const;
    CGA_KEY_VECTOR<CGA_TIME_DATA_ENUM> get_time_keys(const CDB_ATOM_NODE* atom) const;
    CGA_KEY_VECTOR<CGA_STRING_DATA_ENUM> get_string_keys(const CDB_ATOM_NODE* atom) const;

    // Drops every parameter of the atom.
    void clear_all_data(CDB_ATOM_NODE* atom) const;
};

// The process's interface; never null.
CGA_INTERFACE* cga_current_interface();

// One boolean: the atom's value, or `default_value` when it cannot be read.
bool cut_cga_get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM key, bool default_value);
// Returns the write's result: false for a null atom or a key at or above CGA_BOOL_DATA_MAX.
bool cut_cga_set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM key, bool value);
// The atom's integer, or default_value when the atom is null or the key is out of range or unset;
// e.g. an atom never given CGA_INT_LUTRAM_ADDRESS_WIDTH (128) returns the default.
int cut_cga_get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM key, int default_value);
