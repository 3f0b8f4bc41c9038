/*
 * Before fitting, walks every atom of the netlist and turns two per-instance assignments, looked
 * up by the name of the atom's primary output, into CGA data on that atom: a flag that the atom
 * uses a local delay chain, and a TDC pulse-width value. FTK_U2B_PREFIT::work is the entry point
 * and only runs that walk. The constructor caches die and basic device info when a device is
 * current, but the walk does not read them.
 */
#include "fitter/ftk/expert/ftk_u2b_prefit.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cga_interface.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/fitcc_env.h"
#include "host/hdb/hdb_option.h"

namespace {

// Value of the local-line delay-chain assignment that asks for the chain.
constexpr int s_local_line_delay_chain_on = 2;

// Pulse-width assignment values and the parameter value each selects.
struct FTK_TDC_PULSE_WIDTH_SETTING {
    int assignment_value;
    int pulse_width;
    const char* name;
};

constexpr FTK_TDC_PULSE_WIDTH_SETTING s_tdc_pulse_widths[] = {
    {176, 1, "TDC_PULSE_WIDTH_1"},
    {177, 2, "TDC_PULSE_WIDTH_2"},
};

// Linear search of the table above. Any assignment value not listed gives null, so the atom's
// pulse-width data is left untouched.
const FTK_TDC_PULSE_WIDTH_SETTING* ftk_find_tdc_pulse_width(int assignment_value) {
    for (const FTK_TDC_PULSE_WIDTH_SETTING& setting : s_tdc_pulse_widths) {
        if (setting.assignment_value == assignment_value) return &setting;
    }
    return nullptr;
}

}  // namespace

FTK_U2B_PREFIT::FTK_U2B_PREFIT(FITCC_ENV* env) : m_env(env), m_die_info(nullptr), m_basic_info(nullptr) {
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device) {
        m_die_info = device->get_die_info();
        m_basic_info = device->get_basic_info();
    }
}

void FTK_U2B_PREFIT::work() { mark_ffs_that_use_local_delay_chains(); }

// Atoms with no primary output or no name are skipped. The two assignments are checked
// independently, so one atom can get both settings.
void FTK_U2B_PREFIT::mark_ffs_that_use_local_delay_chains() {
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    if (!netlist) return;
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        const CDB_ATOM_OTERM* primary = atom->get_primary_output_term();
        const HDB_INSTANCE_NAME* name = primary ? primary->get_name() : nullptr;
        if (!name) continue;

        const HDB_ENUM_OPTION* local_line = HDB_ENUM_OPTION::get_enum_option(name, ACF_LOCAL_LINE_DELAY_CHAIN);
        if (local_line && local_line->get_value() == s_local_line_delay_chain_on) {
            // The CGA interface is fetched only once an atom needs it. A missing interface is an
            // internal error, not a skip.
            CGA_INTERFACE* cga_iface = cga_current_interface();
            FTK_IE_UNLESS(cga_iface != 0);
            cga_iface->set_bool_data(atom, CGA_BOOL_USES_LOCAL_DELAY_CHAIN, true);
            ftk_msg_debug("Atom %d is a local line delay chain atom\n", static_cast<int>(atom->get_id()));
        }

        const HDB_ENUM_OPTION* pulse_width = HDB_ENUM_OPTION::get_enum_option(name, ACF_DELAY_CHAIN_PULSE_WIDTH);
        const FTK_TDC_PULSE_WIDTH_SETTING* setting =
            pulse_width ? ftk_find_tdc_pulse_width(pulse_width->get_value()) : nullptr;
        if (setting) {
            ftk_msg_debug("Atom %d setting pulse width to %s", static_cast<int>(atom->get_id()), setting->name);
            CGA_INTERFACE* cga_iface = cga_current_interface();
            FTK_IE_UNLESS(cga_iface != 0);
            cga_iface->set_enum_data(atom, CGA_ENUM_TDC_PULSE_WIDTH, setting->pulse_width);
        }
    }
}
