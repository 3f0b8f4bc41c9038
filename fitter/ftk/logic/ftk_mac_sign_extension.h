// Fills the operand bits a DSP atom leaves undriven: signed operands get copies of
// their sign bit, unsigned 9x9 operands get ground ties; Dralen and Mirtel 27x27
// atoms also get their coefficient select duplicated onto the second multiplier.
#pragma once

#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CGA_INTERFACE;
class CUT_MAC_UNIFIED_UTIL;
class FITCC_ENV;
class FSAC_ATOM_NETLIST_MOD_UTIL;
struct FTK_MAC_FIELD;

class FTK_MAC_SIGN_EXTENSION {
public:
    MEM_CLASS_NEW_DELETE(FTK_MAC_SIGN_EXTENSION)

    static constexpr int NUM_BASIC_MODES = 16;

    explicit FTK_MAC_SIGN_EXTENSION(FITCC_ENV* env);
    ~FTK_MAC_SIGN_EXTENSION();
    FTK_MAC_SIGN_EXTENSION(const FTK_MAC_SIGN_EXTENSION&) = delete;
    FTK_MAC_SIGN_EXTENSION& operator=(const FTK_MAC_SIGN_EXTENSION&) = delete;

    bool work();

    bool perform_sign_extension(CDB_ATOM_NODE* mac);
    bool perform_sign_extension_TK(CDB_ATOM_NODE* mac);
    bool perform_sign_extension_DR(CDB_ATOM_NODE* mac);
    bool sign_extend_port(CDB_ATOM_NODE* mac, DB_INPUT_PORT_TYPE port, int first, int last,
                          DB_INPUT_PORT_TYPE aux_port);
    bool perform_duplication_coeff_select(CDB_ATOM_NODE* mac);

private:
    void zero_counters();
    void count_mac(int mode);
    int read_operand_source(const CDB_ATOM_NODE* mac, int key, const char* failure) const;
    // The four sources of the two multipliers' operands, in the order MAX, MAY, MBX, MBY.
    void read_operand_sources(const CDB_ATOM_NODE* mac, int& max, int& may, int& mbx, int& mby) const;
    // Makes bit `index` of `port` carry what `model` carries: an existing terminal must
    // already do so (else the internal error `condition`), a missing one is copied.
    // True when a terminal was added.
    bool copy_or_check_iterm(CDB_ATOM_NODE* mac, DB_INPUT_PORT_TYPE port, int index, const CDB_ATOM_ITERM* model,
                             const char* condition);
    void print_summary() const;
    // Fills the fields in order while each succeeds.
    bool extend_fields(CDB_ATOM_NODE* mac, const FTK_MAC_FIELD* begin, const FTK_MAC_FIELD* end);
    // The 27x27 fields (modes 9, 10 and 14 of every family), chosen by the first
    // multiplier's operand sources.
    bool extend_27x27_fields(CDB_ATOM_NODE* mac);
    // The operand width the atom declares for a port: its own setting when it has one,
    // else the whole port.
    int get_data_width(const CDB_ATOM_NODE* mac, DB_INPUT_PORT_TYPE port) const;
    void set_data_width(CDB_ATOM_NODE* mac, DB_INPUT_PORT_TYPE port, int width) const;

    bool m_force_all_signed;
    bool m_debug;
    int m_num_macs[NUM_BASIC_MODES];
    int m_num_ground_ties[NUM_BASIC_MODES];
    int m_num_sign_extended[NUM_BASIC_MODES];
    int m_num_aux_extended[NUM_BASIC_MODES];
    FITCC_ENV* m_env;
    CGA_INTERFACE* m_cga_interface;
    FSAC_ATOM_NETLIST_MOD_UTIL* m_netlist_mod_util;
    CUT_MAC_UNIFIED_UTIL* m_mac_util;
    DEV_FAMILY_ENUM m_family_code;
};
