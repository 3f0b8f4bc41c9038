/*
 * Walks the atom netlist and, for each DSP atom, fills the operand bits between the declared data
 * width and the top of each operand field, then for 27x27 atoms of the DR families mirrors
 * coefficient select A onto B. work drives the pass: it dispatches each atom by device family to a
 * TK or DR routine, which picks a field list from the basic mode and the operand-source settings
 * and hands it to extend_fields. extend_fields calls sign_extend_port for each field, which either
 * copies the sign terminal through copy_or_check_iterm or creates ground-tied terminals. Per-mode
 * counters feed the debug summary, and the first failing atom stops the walk.
 */
#include "fitter/ftk/logic/ftk_mac_sign_extension.h"

#include <algorithm>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_add_observable_oterms.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/cut/cut_mac_unified_util.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fsac/fsac_atom_utils.h"
#include "host/fsac/fsac_register_packer.h"
#include "host/hdb/hdb_instance_name.h"

// Bits first..last of a port, with the port its sign also fills.
struct FTK_MAC_FIELD {
    DB_INPUT_PORT_TYPE port;
    int first;
    int last;
    // FTK_MAC_NO_PORT when there is none; otherwise bits first..last of this second port also
    // receive copies of the sign bit.
    DB_INPUT_PORT_TYPE aux_port;
    // The field is filled only when the port is wider than this.
    int min_width;
};

namespace {

constexpr DB_INPUT_PORT_TYPE FTK_MAC_DATAA0 = static_cast<DB_INPUT_PORT_TYPE>(405);
constexpr DB_INPUT_PORT_TYPE FTK_MAC_DATAB0 = static_cast<DB_INPUT_PORT_TYPE>(406);
constexpr DB_INPUT_PORT_TYPE FTK_MAC_DATAA1 = static_cast<DB_INPUT_PORT_TYPE>(407);
constexpr DB_INPUT_PORT_TYPE FTK_MAC_DATAB1 = static_cast<DB_INPUT_PORT_TYPE>(408);
constexpr DB_INPUT_PORT_TYPE FTK_MAC_DATAC0 = static_cast<DB_INPUT_PORT_TYPE>(3037);
constexpr DB_INPUT_PORT_TYPE FTK_MAC_DATAC1 = static_cast<DB_INPUT_PORT_TYPE>(3358);
constexpr DB_INPUT_PORT_TYPE FTK_MAC_COEFSELA = static_cast<DB_INPUT_PORT_TYPE>(3039);
constexpr DB_INPUT_PORT_TYPE FTK_MAC_COEFSELB = static_cast<DB_INPUT_PORT_TYPE>(3042);
// Reuses the enum's maximum value as a marker that means no auxiliary port.
constexpr DB_INPUT_PORT_TYPE FTK_MAC_NO_PORT = DB_MAX_INPUT_PORT_TYPE;

// 9x9 atoms split each 27-bit A and B port into three 9-bit fields; only the lowest field of each
// also spreads its sign onto bits 0..8 of DATAA1 or DATAB1. With the min_width values, a declared
// width of 20 fills all three fields, while a width of 9 fills only the first.
constexpr FTK_MAC_FIELD s_fields_9x9[] = {
    {FTK_MAC_DATAA0, 0, 8, FTK_MAC_DATAA1, 0},  {FTK_MAC_DATAA0, 9, 17, FTK_MAC_NO_PORT, 9},
    {FTK_MAC_DATAA0, 18, 26, FTK_MAC_NO_PORT, 18}, {FTK_MAC_DATAB0, 0, 8, FTK_MAC_DATAB1, 0},
    {FTK_MAC_DATAB0, 9, 17, FTK_MAC_NO_PORT, 9},  {FTK_MAC_DATAB0, 18, 26, FTK_MAC_NO_PORT, 18},
};
// Chained atoms at sub-location 0 take 25-bit A and B fields and an 18-bit C field; every other
// sub-location uses the next table, with 18-bit A and B and a 25-bit C.
constexpr FTK_MAC_FIELD s_fields_tk_chained_subloc0[] = {
    {FTK_MAC_DATAA0, 0, 24, FTK_MAC_NO_PORT, 0},
    {FTK_MAC_DATAB0, 0, 24, FTK_MAC_NO_PORT, 0},
    {FTK_MAC_DATAC0, 0, 17, FTK_MAC_NO_PORT, 0},
};
constexpr FTK_MAC_FIELD s_fields_tk_chained_other[] = {
    {FTK_MAC_DATAA0, 0, 17, FTK_MAC_NO_PORT, 0},
    {FTK_MAC_DATAB0, 0, 17, FTK_MAC_NO_PORT, 0},
    {FTK_MAC_DATAC0, 0, 24, FTK_MAC_NO_PORT, 0},
};
// The four 27x27 field sets, picked in extend_27x27_fields: A and B at 25 bits plus C at 22 bits,
// A and B at 25 bits, B alone at 27 bits, or A and B at 27 bits.
constexpr FTK_MAC_FIELD s_fields_27x27_preadd[] = {
    {FTK_MAC_DATAA0, 0, 24, FTK_MAC_NO_PORT, 0},
    {FTK_MAC_DATAB0, 0, 24, FTK_MAC_NO_PORT, 0},
    {FTK_MAC_DATAC0, 0, 21, FTK_MAC_NO_PORT, 0},
};
constexpr FTK_MAC_FIELD s_fields_27x27_25bit[] = {
    {FTK_MAC_DATAA0, 0, 24, FTK_MAC_NO_PORT, 0},
    {FTK_MAC_DATAB0, 0, 24, FTK_MAC_NO_PORT, 0},
};
constexpr FTK_MAC_FIELD s_fields_27x27_b_only[] = {
    {FTK_MAC_DATAB0, 0, 26, FTK_MAC_NO_PORT, 0},
};
constexpr FTK_MAC_FIELD s_fields_27x27_full[] = {
    {FTK_MAC_DATAA0, 0, 26, FTK_MAC_NO_PORT, 0},
    {FTK_MAC_DATAB0, 0, 26, FTK_MAC_NO_PORT, 0},
};

// Text of the internal error raised when an existing terminal does not match the one it should
// equal; each string names the variables of its own call site.
const char* const s_coef_sel_condition =
    "FSAC_IO_REGISTER_PACKER_OP:: iterms_are_identical(mac, mac, existing_iterm, iterm_coef_sel_a) || "
    "FSAC_IO_REGISTER_PACKER_OP:: iterms_are_from_different_but_equivalent_registers(mac, mac, existing_iterm, "
    "iterm_coef_sel_a)";
const char* const s_sign_copy_condition =
    "FSAC_IO_REGISTER_PACKER_OP:: iterms_are_identical(mac, mac, existing_iterm, iterm_to_copy) || "
    "FSAC_IO_REGISTER_PACKER_OP:: iterms_are_from_different_but_equivalent_registers(mac, mac, existing_iterm, "
    "iterm_to_copy)";
const char* const s_dup_condition =
    "FSAC_IO_REGISTER_PACKER_OP:: iterms_are_identical(mac, mac, existing_iterm, iterm) || "
    "FSAC_IO_REGISTER_PACKER_OP:: iterms_are_from_different_but_equivalent_registers(mac, mac, existing_iterm, "
    "iterm)";

struct FTK_MAC_WIDTH_KEY {
    DB_INPUT_PORT_TYPE port;
    CGA_INT_DATA_ENUM key;
};

// Only the six data ports carry a separate width setting, so get_data_width falls back to the full
// width for any other port and set_data_width rejects it.
constexpr FTK_MAC_WIDTH_KEY s_width_keys[] = {
    {FTK_MAC_DATAA0, CGA_INT_MAC_DATAA0_WIDTH}, {FTK_MAC_DATAB0, CGA_INT_MAC_DATAB0_WIDTH},
    {FTK_MAC_DATAA1, CGA_INT_MAC_DATAA1_WIDTH}, {FTK_MAC_DATAB1, CGA_INT_MAC_DATAB1_WIDTH},
    {FTK_MAC_DATAC0, CGA_INT_MAC_DATAC0_WIDTH}, {FTK_MAC_DATAC1, CGA_INT_MAC_DATAC1_WIDTH},
};

// Linear search of the six entries; returns nullptr for any other port.
const FTK_MAC_WIDTH_KEY* ftk_mac_width_key(DB_INPUT_PORT_TYPE port) {
    for (const FTK_MAC_WIDTH_KEY& entry : s_width_keys) {
        if (entry.port == port) return &entry;
    }
    return nullptr;
}

// Null-safe: a missing terminal counts as unconnected.
bool ftk_mac_iterm_is_connected(const CDB_ATOM_ITERM* iterm) { return iterm != nullptr && iterm->is_marked_connected(); }

}  // namespace

// Both debug switches default to off. Dispatch uses the environment's base family code, while the
// MAC utility is built from the family reported by the current device.
FTK_MAC_SIGN_EXTENSION::FTK_MAC_SIGN_EXTENSION(FITCC_ENV* env)
    : m_force_all_signed(cfg_is_on("ftk_mac_sign_ext_force_all_signed", false)),
      m_debug(cfg_is_on("ftk_mac_sign_ext_debug", false)),
      m_env(env),
      m_cga_interface(cga_current_interface()),
      m_netlist_mod_util(nullptr),
      m_mac_util(nullptr),
      m_family_code(DEV_FAMILY_INVALID) {
    FTK_IE_UNLESS(m_env != nullptr);
    m_family_code = m_env->get_base_family_code();
    // Both utilities are created here and deleted in the destructor, which is why the header
    // disables copying.
    m_netlist_mod_util = new FSAC_ATOM_NETLIST_MOD_UTIL(m_env);
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(device != NULL);
    const DEV_BASIC_INFO* info = device->get_basic_info();
    FTK_IE_UNLESS(info != NULL);
    const DEV_FAMILY_ENUM user_family = info->get_family_enum();
    FTK_IE_UNLESS(user_family != DEV_FAMILY_INVALID);
    m_mac_util = new CUT_MAC_UNIFIED_UTIL(user_family);
    zero_counters();
}

FTK_MAC_SIGN_EXTENSION::~FTK_MAC_SIGN_EXTENSION() {
    delete m_netlist_mod_util;
    m_netlist_mod_util = nullptr;
    delete m_mac_util;
    m_mac_util = nullptr;
}

// Called from the constructor and again at the start of work, so each summary covers only its own
// run.
void FTK_MAC_SIGN_EXTENSION::zero_counters() {
    std::fill(std::begin(m_num_macs), std::end(m_num_macs), 0);
    std::fill(std::begin(m_num_ground_ties), std::end(m_num_ground_ties), 0);
    std::fill(std::begin(m_num_sign_extended), std::end(m_num_sign_extended), 0);
    std::fill(std::begin(m_num_aux_extended), std::end(m_num_aux_extended), 0);
}

int FTK_MAC_SIGN_EXTENSION::get_data_width(const CDB_ATOM_NODE* mac, DB_INPUT_PORT_TYPE port) const {
    const int port_width = m_mac_util->get_input_port_width(mac, port);
    const FTK_MAC_WIDTH_KEY* entry = ftk_mac_width_key(port);
    int width = port_width;
    // A width setting on the atom wins whenever it is present, even if it differs from the
    // physical port width.
    if (entry != nullptr && m_cga_interface->get_int_data(mac, entry->key, &width)) return width;
    return port_width;
}

void FTK_MAC_SIGN_EXTENSION::set_data_width(CDB_ATOM_NODE* mac, DB_INPUT_PORT_TYPE port, int width) const {
    const FTK_MAC_WIDTH_KEY* entry = ftk_mac_width_key(port);
    // Any port outside the six data ports is an internal error.
    FTK_IE_UNLESS(entry != nullptr);
    m_cga_interface->set_int_data(mac, entry->key, width);
}

void FTK_MAC_SIGN_EXTENSION::count_mac(int mode) {
    // Modes outside 0..NUM_BASIC_MODES-1, such as an unknown mode, are left out of the counts.
    if (mode >= 0 && mode < NUM_BASIC_MODES) ++m_num_macs[mode];
}

bool FTK_MAC_SIGN_EXTENSION::work() {
    ftk_msg_debug("START MAC Sign Extension:");
    if (m_debug) CUT_ATOM_DUMPER(m_env->get_chip_db_entry()).dump_current_atom_netlist("ftk_mac_pre_sign_ext.echo", true);
    zero_counters();

    bool result = true;
    const CDB_ATOM_NETLIST* netlist = m_env->get_design()->get_atom_netlist();
    // The loop condition stops at the first atom whose sign extension or coefficient duplication
    // fails; work then still prints the summary and returns false.
    for (auto it = netlist->begin_node_list(); result && it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* mac = *it;
        if (!mac->is_mac()) continue;
        result = perform_sign_extension(mac);
        // Coefficient duplication runs only on atoms whose sign extension succeeded.
        if (result) result = perform_duplication_coeff_select(mac);
        // Observable output terminals are added to every visited DSP atom, including one whose
        // processing just failed.
        cut_add_observable_oterms(mac);
    }

    if (m_debug) CUT_ATOM_DUMPER(m_env->get_chip_db_entry()).dump_current_atom_netlist("ftk_mac_post_sign_ext.echo", true);
    print_summary();
    return result;
}

void FTK_MAC_SIGN_EXTENSION::print_summary() const {
    ftk_msg_debug("\tMAC Sign Extension Summary:");
    // Prints only modes that saw at least one atom, and within them only the counters that are
    // non-zero.
    for (int mode = 0; mode < NUM_BASIC_MODES; ++mode) {
        if (m_num_macs[mode] <= 0) continue;
        ftk_msg_debug("\t\tNumber of MACs of mode %d: %d", mode, m_num_macs[mode]);
        if (m_num_sign_extended[mode] > 0) {
            ftk_msg_debug("\t\t\tnumber of these sign extended: %d", m_num_sign_extended[mode]);
        }
        if (m_num_aux_extended[mode] > 0) {
            ftk_msg_debug("\t\t\tnumber of these sign extended onto aux ports: %d", m_num_aux_extended[mode]);
        }
        if (m_num_ground_ties[mode] != 0) {
            ftk_msg_debug("\t\t\tnumber of these with added GND signals: %d", m_num_ground_ties[mode]);
        }
    }
}

bool FTK_MAC_SIGN_EXTENSION::perform_sign_extension(CDB_ATOM_NODE* mac) {
    // Dralen and Mirtel share the DR routine; any other family is an internal error and counts as
    // a failure.
    switch (m_family_code) {
    case DEV_FAMILY_DRALEN:
    case DEV_FAMILY_MIRTEL:
        return perform_sign_extension_DR(mac);
    case DEV_FAMILY_TORVIK:
        return perform_sign_extension_TK(mac);
    default:
        FTK_IE("Unsupported family");
        return false;
    }
}

int FTK_MAC_SIGN_EXTENSION::read_operand_source(const CDB_ATOM_NODE* mac, int key, const char* failure) const {
    int value = 0;
    // Missing operand-source data is an internal error that carries the caller's `failure` text.
    FTK_IE_UNLESS_TEXT(m_cga_interface->get_enum_data(mac, static_cast<CGA_ENUM_DATA_ENUM>(key), &value), failure);
    return value;
}

void FTK_MAC_SIGN_EXTENSION::read_operand_sources(const CDB_ATOM_NODE* mac, int& max, int& may, int& mbx,
                                                  int& mby) const {
    max = read_operand_source(mac, CGA_ENUM_OPERAND_SOURCE_MAX,
                              "m_cga_interface->get_enum_data(mac, CGA_ENUM_OPERAND_SOURCE_MAX, &max)");
    may = read_operand_source(mac, CGA_ENUM_OPERAND_SOURCE_MAY,
                              "m_cga_interface->get_enum_data(mac, CGA_ENUM_OPERAND_SOURCE_MAY, &may)");
    mbx = read_operand_source(mac, CGA_ENUM_OPERAND_SOURCE_MBX,
                              "m_cga_interface->get_enum_data(mac, CGA_ENUM_OPERAND_SOURCE_MBX, &mbx)");
    mby = read_operand_source(mac, CGA_ENUM_OPERAND_SOURCE_MBY,
                              "m_cga_interface->get_enum_data(mac, CGA_ENUM_OPERAND_SOURCE_MBY, &mby)");
}

bool FTK_MAC_SIGN_EXTENSION::extend_fields(CDB_ATOM_NODE* mac, const FTK_MAC_FIELD* begin, const FTK_MAC_FIELD* end) {
    bool result = true;
    for (const FTK_MAC_FIELD* field = begin; result && field != end; ++field) {
        // A min_width of 0 means the field is always filled; otherwise the field is skipped when
        // the declared width is at or below it.
        if (field->min_width > 0 && get_data_width(mac, field->port) <= field->min_width) continue;
        result = sign_extend_port(mac, field->port, field->first, field->last, field->aux_port);
    }
    return result;
}

bool FTK_MAC_SIGN_EXTENSION::extend_27x27_fields(CDB_ATOM_NODE* mac) {
    const int max = read_operand_source(mac, CGA_ENUM_OPERAND_SOURCE_MAX,
                                        "m_cga_interface->get_enum_data(mac, CGA_ENUM_OPERAND_SOURCE_MAX, &max)");
    const int may = read_operand_source(mac, CGA_ENUM_OPERAND_SOURCE_MAY,
                                        "m_cga_interface->get_enum_data(mac, CGA_ENUM_OPERAND_SOURCE_MAY, &may)");
    // Only MAX and MAY are read. Example: MAX 1 with MAY 2 selects the pre-adder set, and any
    // pairing not listed, such as MAX 2, falls through to the two 27-bit fields.
    if (max == 1 && may == 2) return extend_fields(mac, std::begin(s_fields_27x27_preadd), std::end(s_fields_27x27_preadd));
    if (max == 0 && may == 2) return extend_fields(mac, std::begin(s_fields_27x27_25bit), std::end(s_fields_27x27_25bit));
    if (max == 0 && may == 1) {
        return extend_fields(mac, std::begin(s_fields_27x27_b_only), std::end(s_fields_27x27_b_only));
    }
    return extend_fields(mac, std::begin(s_fields_27x27_full), std::end(s_fields_27x27_full));
}

bool FTK_MAC_SIGN_EXTENSION::perform_sign_extension_TK(CDB_ATOM_NODE* mac) {
    const int mode = m_mac_util->get_basic_mode(mac);
    count_mac(mode);
    // An atom that carries no mode has no operand fields to fill.
    if (mode == CUT_MAC_BASIC_MODE_UNKNOWN) return true;

    const FTK_MAC_FIELD* begin = nullptr;
    const FTK_MAC_FIELD* end = nullptr;
    if (mode == CUT_MAC_BASIC_MODE_9X9) {
        begin = std::begin(s_fields_9x9);
        end = std::end(s_fields_9x9);
    } else if (mode == CUT_MAC_BASIC_MODE_CHAINED) {
        // The sub-location must be readable; 0 selects the table with 25-bit A and B, any other
        // value the table with 25-bit C.
        int subloc = 0;
        FTK_IE_UNLESS_TEXT(m_cga_interface->get_int_data(mac, CGA_INT_MAC_MODE_SUB_LOCATION, &subloc),
                           "m_cga_interface->get_uint_data(mac, CGA_UINT_MODE_SUB_LOCATION, &subloc)");
        begin = subloc == 0 ? std::begin(s_fields_tk_chained_subloc0) : std::begin(s_fields_tk_chained_other);
        end = subloc == 0 ? std::end(s_fields_tk_chained_subloc0) : std::end(s_fields_tk_chained_other);
    } else if (mode == 9 || mode == 10 || mode == 14) {
        return extend_27x27_fields(mac);
    } else if (mode >= 0 && mode < NUM_BASIC_MODES) {
        int max = 0, may = 0, mbx = 0, mby = 0;
        read_operand_sources(mac, max, may, mbx, mby);
        // An operand ends at bit 16, giving 17 bits, when its X source is 0 or 2 and its Y source
        // is 2; otherwise it ends at bit 17. Example: MAX 2 with MAY 2 gives last_a 16, MAX 1 with
        // MAY 2 gives 17. The first pair of fields uses last_a and the second pair last_b.
        const int last_a = ((max == 0 || max == 2) && may == 2) ? 16 : 17;
        const int last_b = ((mbx == 0 || mbx == 2) && mby == 2) ? 16 : 17;
        const FTK_MAC_FIELD fields[] = {
            {FTK_MAC_DATAA0, 0, last_a, FTK_MAC_NO_PORT, 0},
            {FTK_MAC_DATAB0, 0, last_a, FTK_MAC_NO_PORT, 0},
            {FTK_MAC_DATAA1, 0, last_b, FTK_MAC_NO_PORT, 0},
            {FTK_MAC_DATAB1, 0, last_b, FTK_MAC_NO_PORT, 0},
        };
        return extend_fields(mac, std::begin(fields), std::end(fields));
    } else {
        // An out-of-range mode is an internal error but returns true, so the walk goes on.
        FTK_IE("Unrecognized MAC mode");
        return true;
    }

    return extend_fields(mac, begin, end);
}

// Counts the atom, then handles 9x9, the 27x27 modes 9, 10 and 14, and modes 1 to 7; every other
// mode leaves the atom untouched and succeeds.
bool FTK_MAC_SIGN_EXTENSION::perform_sign_extension_DR(CDB_ATOM_NODE* mac) {
    const int mode = m_mac_util->get_basic_mode(mac);
    count_mac(mode);

    bool result = true;
    if (mode == CUT_MAC_BASIC_MODE_9X9) {
        result = extend_fields(mac, std::begin(s_fields_9x9), std::end(s_fields_9x9));
        // Bit 26 is the top of DATAB0's 27 bits; when it is connected and the port is signed, it
        // is also copied to DATAB1 bit 9, and DATAB1's width becomes 10.
        const CDB_ATOM_ITERM* iterm = mac->get_input_term_by_type(FTK_MAC_DATAB0, 26);
        if (ftk_mac_iterm_is_connected(iterm)) {
            if (m_mac_util->is_input_port_signed(mac, FTK_MAC_DATAB0)) {
                if (copy_or_check_iterm(mac, FTK_MAC_DATAB1, 9, iterm, s_dup_condition) && m_debug) {
                    ftk_msg_debug("FTK_MAC_DUP: Copy iterm to MAC %d, Port %d, Iterm %d", mac->get_id(),
                                  static_cast<int>(FTK_MAC_DATAB1), 9);
                }
                set_data_width(mac, FTK_MAC_DATAB1, 10);
            }
            ++m_num_sign_extended[CUT_MAC_BASIC_MODE_9X9];
            ++m_num_aux_extended[CUT_MAC_BASIC_MODE_9X9];
        }
        return result;
    }
    if (mode == 9 || mode == 10 || mode == 14) return extend_27x27_fields(mac);
    if (mode >= 1 && mode <= 7) {
        int max = 0, may = 0, mbx = 0, mby = 0;
        read_operand_sources(mac, max, may, mbx, mby);
        // At most six fields are needed: an optional A field plus, for each multiplier, either
        // 18-bit B and C fields or one 19-bit B field. Example: MAX 1, MAY 2, MBX 0, MBY 1 yields
        // A0, B0 and C0 at 18 bits and B1 at 19 bits, four fields.
        FTK_MAC_FIELD fields[6];
        int count = 0;
        if (max != 0) fields[count++] = {FTK_MAC_DATAA0, 0, 17, FTK_MAC_NO_PORT, 0};
        if (may == 2) {
            fields[count++] = {FTK_MAC_DATAB0, 0, 17, FTK_MAC_NO_PORT, 0};
            fields[count++] = {FTK_MAC_DATAC0, 0, 17, FTK_MAC_NO_PORT, 0};
        } else {
            fields[count++] = {FTK_MAC_DATAB0, 0, 18, FTK_MAC_NO_PORT, 0};
        }
        if (mbx != 0) fields[count++] = {FTK_MAC_DATAA1, 0, 17, FTK_MAC_NO_PORT, 0};
        if (mby == 2) {
            fields[count++] = {FTK_MAC_DATAB1, 0, 17, FTK_MAC_NO_PORT, 0};
            fields[count++] = {FTK_MAC_DATAC1, 0, 17, FTK_MAC_NO_PORT, 0};
        } else {
            fields[count++] = {FTK_MAC_DATAB1, 0, 18, FTK_MAC_NO_PORT, 0};
        }
        result = extend_fields(mac, fields, fields + count);
    }
    return result;
}

bool FTK_MAC_SIGN_EXTENSION::copy_or_check_iterm(CDB_ATOM_NODE* mac, DB_INPUT_PORT_TYPE port, int index,
                                                 const CDB_ATOM_ITERM* model, const char* condition) {
    // Existing terminals are kept rather than replaced, so running the pass again over an already
    // extended atom adds nothing, as long as each terminal matches.
    const CDB_ATOM_ITERM* existing_iterm = mac->get_input_term_by_type(port, static_cast<unsigned short>(index));
    if (existing_iterm != nullptr) {
        FTK_IE_UNLESS_TEXT(FSAC_IO_REGISTER_PACKER_OP::iterms_are_identical(existing_iterm, model) ||
                               FSAC_IO_REGISTER_PACKER_OP::iterms_are_from_different_but_equivalent_registers(
                                   existing_iterm, model),
                           condition);
        return false;
    }
    const CDB_ATOM_ITERM* copy =
        m_netlist_mod_util->copy_iterm(mac, port, static_cast<unsigned short>(index), model);
    FTK_IE_UNLESS(copy != nullptr);
    m_env->indicate_that_atom_netlist_is_modified(mac->get_id());
    return true;
}

bool FTK_MAC_SIGN_EXTENSION::sign_extend_port(CDB_ATOM_NODE* mac, DB_INPUT_PORT_TYPE port, int first, int last,
                                              DB_INPUT_PORT_TYPE aux_port) {
    const int mode = m_mac_util->get_basic_mode(mac);
    const bool is_signed = m_mac_util->is_input_port_signed(mac, port);
    // In 9x9 mode the width is recomputed from the terminals present: one past the highest present
    // bit within first..last, or 0 when there is none. Example: field 9..17 with terminals at
    // 9..12 gives width 13.
    int width = get_data_width(mac, port);
    if (mode == CUT_MAC_BASIC_MODE_9X9) {
        width = 0;
        for (int b = first; b <= last; ++b) {
            if (mac->get_input_term_by_type(port, static_cast<unsigned short>(b)) != nullptr) width = b + 1;
        }
    }
    // Nothing is done for a zero width, or for an unsigned port outside 9x9 mode unless the force
    // switch is on; a forced or 9x9 unsigned port takes the ground branch below.
    if (!((m_force_all_signed || mode == CUT_MAC_BASIC_MODE_9X9 || is_signed) && width > 0)) return true;

    // -1 keeps out-of-range modes from indexing the counter arrays.
    const int counter = mode >= 0 && mode < NUM_BASIC_MODES ? mode : -1;
    if (is_signed) {
        // The terminal at width - 1 is the operand's top bit; if it is missing or unconnected, the
        // atom is reported as an illegal DSP atom under its short hierarchical name and the pass
        // fails.
        const CDB_ATOM_ITERM* iterm_to_copy = mac->get_input_term_by_type(port, static_cast<unsigned short>(width - 1));
        if (!ftk_mac_iterm_is_connected(iterm_to_copy)) {
            ftk_msg_debug("Error: Could not sign extend MAC %d", mac->get_id());
            const std::string name = mac->get_name() != nullptr ? mac->get_name()->get_short_hpath() : std::string();
            MSG_FTK::E::FTK_ILLEGAL_DSP_ATOM(name.c_str())->post();
            return false;
        }
        bool extended = false;
        // Example: width 13 and last 17 copy the top bit into bits 13 through 17.
        for (int b = width; b <= last; ++b) {
            if (!copy_or_check_iterm(mac, port, b, iterm_to_copy, s_sign_copy_condition)) continue;
            extended = true;
            if (m_debug) ftk_msg_debug("FTK_MAC_SIGN: Copy iterm to MAC %d, Port %d, Iterm %d", mac->get_id(), port, b);
        }
        bool aux_extended = false;
        // The aux port receives the copies at the field's own bit positions first..last, not
        // offset by the width.
        if (aux_port != FTK_MAC_NO_PORT && first <= last) {
            for (int b = first; b <= last; ++b) {
                if (!copy_or_check_iterm(mac, aux_port, b, iterm_to_copy, s_sign_copy_condition)) continue;
                aux_extended = true;
                if (m_debug) {
                    ftk_msg_debug("FTK_MAC_SIGN: Copy extended iterm to MAC %d, Port %d, Iterm %d", mac->get_id(),
                                  port, b);
                }
            }
            // Only when at least one aux bit was added does the aux port take over the main port's
            // clock and a width of last + 1.
            if (aux_extended) {
                m_mac_util->set_input_port_clock(mac, aux_port, m_mac_util->get_input_port_clock(mac, port));
                set_data_width(mac, aux_port, last + 1);
                if (m_debug) {
                    ftk_msg_debug("FTK_MAC_SIGN: Set data width %d on MAC %d extended port %d", last + 1,
                                  mac->get_id(), aux_port);
                }
            }
        }
        // The declared width is raised to last + 1 but never lowered.
        if (get_data_width(mac, port) < last + 1) {
            set_data_width(mac, port, last + 1);
            if (m_debug) ftk_msg_debug("FTK_MAC_SIGN: Set data width %d on MAC %d port %d", last + 1, mac->get_id(), port);
        }
        if (counter >= 0 && extended) ++m_num_sign_extended[counter];
        if (counter >= 0 && aux_extended) ++m_num_aux_extended[counter];
        return true;
    }

    // Unsigned ports must support programmable inversion, or this is an internal error; the
    // terminals added below are set to logical ground.
    FTK_IE_UNLESS_TEXT(mac->has_programmable_invert(port), "mac->has_programmable_invert(iport)");
    // Ground ties stop at the declared width or the field end, whichever is lower, and existing
    // terminals are skipped. Example in 9x9 mode: declared width 14, field 9..17 and terminals at
    // 9..11 give width 12 and top 13, so bits 12 and 13 are tied.
    const int top = std::min(get_data_width(mac, port) - 1, last);
    bool tied = false;
    for (int b = width; b <= top; ++b) {
        if (mac->get_input_term_by_type(port, static_cast<unsigned short>(b)) != nullptr) continue;
        CDB_ATOM_ITERM* iterm = m_netlist_mod_util->create_iterm(mac, port, static_cast<unsigned short>(b));
        FTK_IE_UNLESS(iterm != nullptr);
        iterm->set_logical_gnd();
        m_env->indicate_that_atom_netlist_is_modified(mac->get_id());
        tied = true;
        if (m_debug) ftk_msg_debug("FTK_MAC_SIGN: Adding GND to MAC %d, Port %d, Iterm %d", mac->get_id(), port, b);
    }
    if (counter >= 0 && tied) ++m_num_ground_ties[counter];
    return true;
}

bool FTK_MAC_SIGN_EXTENSION::perform_duplication_coeff_select(CDB_ATOM_NODE* mac) {
    // Torvik needs no duplication; any other unsupported family raises an internal error but still
    // succeeds.
    if (m_family_code == DEV_FAMILY_TORVIK) return true;
    if (m_family_code != DEV_FAMILY_DRALEN && m_family_code != DEV_FAMILY_MIRTEL) {
        FTK_IE("Unsupported family");
        return true;
    }
    if (m_mac_util->get_basic_mode(mac) != CUT_MAC_BASIC_MODE_27X27) return true;
    // Coefficient select bits 0..2 of A are mirrored onto B in order; the first unconnected A bit
    // ends the routine early, before the clock step below.
    for (int b = 0; b < 3; ++b) {
        const CDB_ATOM_ITERM* iterm_coef_sel_a = mac->get_input_term_by_type(FTK_MAC_COEFSELA, static_cast<unsigned short>(b));
        if (!ftk_mac_iterm_is_connected(iterm_coef_sel_a)) return true;
        if (copy_or_check_iterm(mac, FTK_MAC_COEFSELB, b, iterm_coef_sel_a, s_coef_sel_condition) && m_debug) {
            ftk_msg_debug("FTK_MAC_DUP: Copy iterm to MAC %d, Port %d, Iterm %d", mac->get_id(),
                          static_cast<int>(FTK_MAC_COEFSELB), b);
        }
    }
    const int clock_a = m_mac_util->get_input_port_clock(mac, FTK_MAC_COEFSELA);
    const int clock_b = m_mac_util->get_input_port_clock(mac, FTK_MAC_COEFSELB);
    // A B clock of 0 is replaced by A's clock; any other B clock must already equal A's.
    if (clock_b == 0) {
        m_mac_util->set_input_port_clock(mac, FTK_MAC_COEFSELB, clock_a);
    } else {
        FTK_IE_UNLESS_TEXT(clock_b == clock_a,
                           "27x27 mode needs to copy coef sel clock A to B, but the B clock is already defined (and "
                           "wasn't the same as coef sel a's clock");
    }
    return true;
}
