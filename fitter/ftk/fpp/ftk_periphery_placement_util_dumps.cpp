/*
 * Writes debug dumps, each turned on by a configuration switch: the atom netlist and ATM netlist
 * are written through the host's dumpers under file names built from the compile name, and the
 * periphery placer's design, placement and device are written under a per-suffix call count. It
 * also prints a single periphery location or cell as one debug line.
 */
#include <map>
#include <sstream>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"

namespace {

// Either the step's own switch or the global ftk_dump_netlists turns a dump on; both default to
// off.
bool ftk_is_atom_dump_on(const char* step_key) {
    return cfg_is_on(step_key, false) || cfg_is_on("ftk_dump_netlists", false);
}

// The compile's name, then the index when it is not 0, then the file name.
std::string ftk_atom_dump_file_name(FITCC_ENV* env, const char* file_name, int index) {
    // For a compile named "top", index 2 and "before_vpr" this gives "top.2.before_vpr"; with
    // index 0 it gives "top.before_vpr".
    const char* compile_name = env->get_cmp()->get_compile_name();
    if (index != 0) return stl_sprintf("%s.%d.%s", compile_name, index, file_name);
    return stl_sprintf("%s.%s", compile_name, file_name);
}

// T must offer a print that writes to an output stream. The whole text goes out as one message
// through "%s", so percent signs in it are not read as format codes.
template <class T>
void ftk_write_printout_to_vdebug(const T* object) {
    std::ostringstream text;
    object->print(text);
    ftk_msg_debug("%s", text.str().c_str());
}

}  // namespace

void FTK_PERIPHERY_PLACEMENT_UTIL::dump_atom_netlist(const char* step_key, const char* file_name, int index) const {
    if (!ftk_is_atom_dump_on(step_key)) return;
    const std::string path = ftk_atom_dump_file_name(m_env, file_name, index);
    ftk_msg_debug("Dumping CDB_ATOM netlist for FPP to %s", path.c_str());
    CUT_ATOM_DUMPER dumper(m_env->get_chip_db_entry());
    dumper.dump_current_atom_netlist(path, true);
}

void FTK_PERIPHERY_PLACEMENT_UTIL::dump_atm_netlist(const char* step_key, const char* file_name, int index) const {
    if (!ftk_is_atom_dump_on(step_key)) return;
    const std::string path = ftk_atom_dump_file_name(m_env, file_name, index);
    ftk_msg_debug("Dumping ATM netlist for FPP to %s", path.c_str());
    m_fitcc_design->dump_current_atom_netlist_to_atm_file(path);
}

void FTK_PERIPHERY_PLACEMENT_UTIL::dump_fpp_netlists(const char* step_key, const char* suffix, FPP_DEVICE* device,
                                                     FPP_DESIGN* design, int index) const {
    (void)step_key;
    (void)index;
    // Counts calls per suffix for the whole process. For example, the second dump with suffix
    // "before_vpr" writes fpp_design.before_vpr.2.txt.
    static std::map<std::string, int> num_times_called;
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool always_refresh_device = cfg_is_on("fpp_always_rebuild_design_device", false);
    static const bool never_dump_device = cfg_is_on("fpp_never_dump_device", false);
    static bool printed_fpp_device = false;

    if (!cfg_is_on("fpp_dump_netlists", false) && !cfg_is_on("ftk_dump_netlists", false)) return;
    // The count is taken before the null check, and a null suffix is counted under the empty key.
    const int n = ++num_times_called[suffix != nullptr ? suffix : ""];
    FTK_IE_UNLESS_TEXT(suffix && device && design, "suffix && fpp_device && fpp_design");

    design->write_to_file(stl_sprintf("fpp_design.%s.%d.txt", suffix, n));
    design->write_placement_to_file(stl_sprintf("fpp_placement.%s.%d.txt", suffix, n));

    if (never_dump_device) return;
    // Without the rebuild switch the device goes to fpp_device.txt only once per process, because
    // printed_fpp_device is static.
    if (always_refresh_device) {
        device->write_to_file(stl_sprintf("fpp_device.%s.%d.txt", suffix, n));
    } else if (!printed_fpp_device) {
        device->write_to_file("fpp_device.txt");
    }
    printed_fpp_device = true;
}

template <>
void write_fpp_to_vdebug<FPP_LOCATION*>(FPP_LOCATION* object) {
    ftk_write_printout_to_vdebug(object);
}

template <>
void write_fpp_to_vdebug<FPP_CELL*>(FPP_CELL* object) {
    ftk_write_printout_to_vdebug(object);
}
