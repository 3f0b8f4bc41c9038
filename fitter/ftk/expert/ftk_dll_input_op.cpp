/*
 * Rewires each DLL whose clock comes straight from an input buffer so that a new PLL/DLL output
 * atom sits between them. The buffer now drives the new atom's clock input, and the new atom's
 * clock output drives the DLL. The new atom's source parameter is set to the DLL-input value. One
 * atom-modification utility, made on first use, serves the whole walk, and an optional pair of
 * netlist dumps brackets it.
 */
#include "fitter/ftk/expert/ftk_dll_input_op.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/cut/cut_atom_util.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_rdb_table.h"

namespace {

// Host numbers the host's enumeration headers do not name yet: the PLL/DLL output's
// clock-source parameter and its value for a DLL's input pin.
constexpr CGA_ENUM_DATA_ENUM s_cga_enum_pll_dll_src = static_cast<CGA_ENUM_DATA_ENUM>(175);
constexpr int s_pll_dll_src_dll_input = 18;

// The utility of one walk, handed back even when an internal error ends the walk.
class FTK_DLL_INPUT_ATOM_MOD_UTIL {
public:
    // Holds no utility until get() is first called.
    FTK_DLL_INPUT_ATOM_MOD_UTIL(FITCC_ENV* env, FITCC_RDB_TABLE* table) : m_env(env), m_table(table) {}
    ~FTK_DLL_INPUT_ATOM_MOD_UTIL() { release(); }
    // Copies are forbidden because two owners would free the same utility.
    FTK_DLL_INPUT_ATOM_MOD_UTIL(const FTK_DLL_INPUT_ATOM_MOD_UTIL&) = delete;
    FTK_DLL_INPUT_ATOM_MOD_UTIL& operator=(const FTK_DLL_INPUT_ATOM_MOD_UTIL&) = delete;

    // Created on first use.
    AMM_ATOM_MOD_UTILITY* get() {
        if (!m_util) {
            AMM_ATOM_MOD_UTILITY* amm_atom_mod_util =
                m_env->create_atom_mod_utility_for_algorithm(AMM_ALGORITHM_FITTER, m_table, false);
            // A null result raises an internal error, and m_util stays null.
            FTK_IE_UNLESS(amm_atom_mod_util != NULL);
            m_util = amm_atom_mod_util;
        }
        return m_util;
    }
    void release() {
        // The null check and the reset make repeated calls harmless, so the explicit release after
        // the walk and the later destructor call free the utility only once.
        if (m_util) m_env->free_atom_mod_utility_for_algorithm(m_util);
        m_util = nullptr;
    }

private:
    FITCC_ENV* m_env;
    FITCC_RDB_TABLE* m_table;
    AMM_ATOM_MOD_UTILITY* m_util = nullptr;
};

void ftk_dll_input_op_dump(FITCC_ENV* env, const char* file_name) {
    CUT_ATOM_DUMPER dumper(env->get_chip_db_entry());
    dumper.dump_current_atom_netlist(file_name, true);
}

// The DLL's clock comes from an input pin's buffer output.
bool ftk_dll_is_fed_by_input_buffer(const CDB_ATOM_NODE* dll) {
    // Finds the atom whose buffer output drives the DLL's clock port; a missing driver yields null
    // and so false.
    const CDB_ATOM_NODE* driver =
        CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(dll, DB_IPORT_CLK, DB_OPORT_BUFFER_OUT, 0, false, nullptr);
    return driver && driver->is_io_ibuf();
}

}  // namespace

bool ftk_dll_input_op(FITCC_ENV* env) {
    FTK_IE_UNLESS(env);
    FITCC_RDB_TABLE rdb_table(env);
    FITCC_DESIGN* fitcc_design = env->get_design();
    FTK_IE_UNLESS(fitcc_design);

    // The config switch is off by default; when on, the netlist is dumped once before the walk and
    // once after it, to two fixed file names.
    const bool dump = cfg_is_on("ftk_dll_input_op_dump", false);
    if (dump) ftk_dll_input_op_dump(env, "ftk_dll_input_op.netlist_before.dump");

    FTK_DLL_INPUT_ATOM_MOD_UTIL amm_util(env, &rdb_table);
    const int max_atom_id = fitcc_design->get_max_atom_id();
    // Atom ids run from 0 up to and including the maximum. An id may have no atom, which the null
    // test below skips.
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* dll = fitcc_design->get_cdb_atom_node(atom_id);
        if (!dll || !dll->is_dll() || !ftk_dll_is_fed_by_input_buffer(dll)) continue;

        CDB_ATOM_ITERM* dll_clock = dll->get_input_term_by_type(DB_IPORT_CLK, 0);
        // The utility is created only when the first qualifying DLL is found, so a design without
        // one never creates it.
        AMM_ATOM_MOD_UTILITY* amm = amm_util.get();

        CDB_ATOM_NODE* pll_dll_atom = amm->create_atom(CDB_ATOM_BASIC_PLL_DLL_OUTPUT, DB_OPORT_CLKOUT, dll, "INPUT");
        FTK_IE_UNLESS(pll_dll_atom && pll_dll_atom->is_pll_dll_output());

        AMM_CONNECTION connection;
        // The disconnect fills connection with the clock's former source, which is the input
        // buffer's output.
        bool success = amm->disconnect_iterm(dll_clock, connection);
        FTK_IE_UNLESS(success);

        // Only the destination is retargeted, so the same buffer output now feeds port 0 of the
        // new atom's clock input.
        connection.dst_atom = pll_dll_atom;
        connection.dst_port_type = DB_IPORT_CLKIN;
        connection.dst_port_index = 0;
        success = amm->connect_iterm(connection);
        FTK_IE_UNLESS(success);

        // This runs after the disconnect, once the DLL's clock port has been freed.
        success = amm->connect_oterm_to_iterm(pll_dll_atom, DB_OPORT_CLKOUT, 0, dll, DB_IPORT_CLK, 0);
        FTK_IE_UNLESS(success);

        FTK_IE_UNLESS_TEXT(cga_current_interface()->set_enum_data(pll_dll_atom, s_cga_enum_pll_dll_src,
                                                                   s_pll_dll_src_dll_input),
                           "Failed setting CGA_ENUM_PLL_DLL_SRC enum data");
    }
    amm_util.release();

    if (dump) ftk_dll_input_op_dump(env, "ftk_dll_input_op.netlist_after.dump");
    // Returns true on every path that reaches here; each failing step above ends in an internal
    // error instead.
    return true;
}
