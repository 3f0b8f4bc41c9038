/*
 * Two independent scans over every atom id of the design, each returning false when it posted any
 * error. The first maps each atom's basic type through a fixed table to a block type and posts one
 * error for each mapped type that the part's place info counts zero of. The second follows each
 * output bit of a hard PHY through its fanouts down short output paths to output buffers, and
 * posts one error for each bit that reaches two different buffers. The scans share nothing but the
 * design and the device they read.
 */
#include "fitter/ftk/mint/ftk_module_mint_block_check.h"

#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/msg/msg.h"

namespace {

// The atoms whose blocks the memory-interface modules model from the part, with the
// block each takes; an atom of one of them has nowhere to go on a part without any.
struct FTK_MINT_ATOM_BLOCK {
    CDB_ATOM_BASIC_TYPE atom;
    DEV_ELEMENT_ENUM block;
};

// Looked up by linear scan over the rows. An atom type missing from the table gets
// DEV_ELEMENT_INVALID and is never checked.
constexpr FTK_MINT_ATOM_BLOCK s_mint_atom_blocks[] = {
    {CDB_ATOM_BASIC_PHY_CLKBUF, DEV_ELEMENT_PHY_CLKBUF},
    {CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, DEV_ELEMENT_LEVELING_DELAY_CHAIN},
    {CDB_ATOM_BASIC_CLK_PHASE_SELECT, DEV_ELEMENT_CLK_PHASE_SELECT},
    {CDB_ATOM_BASIC_DQS_DELAY_CHAIN, DEV_ELEMENT_DQS_DELAY_CHAIN},
    {CDB_ATOM_BASIC_DQS_CONFIG, DEV_ELEMENT_DQS_CONFIG},
    {CDB_ATOM_BASIC_DLL, DEV_ELEMENT_DLL},
    {CDB_ATOM_BASIC_HMC, DEV_ELEMENT_HMC},
    {CDB_ATOM_BASIC_MEM_PHY, DEV_ELEMENT_HPHY},
    {CDB_ATOM_BASIC_LFIFO, DEV_ELEMENT_LFIFO},
    {CDB_ATOM_BASIC_VFIFO, DEV_ELEMENT_VFIFO},
};

// The atoms between an I/O path's first atom and its output buffer.
constexpr CDB_ATOM_BASIC_TYPE s_output_path_atoms[] = {CDB_ATOM_BASIC_DDIO_OUT, CDB_ATOM_BASIC_DELAY_CHAIN,
                                                        CDB_ATOM_BASIC_PSEUDO_DIFF_OUT};
// An output path holds a few atoms; a walk that goes on longer has left it.
constexpr int MINT_OUTPUT_PATH_DEPTH = 6;

// True only for the three basic types listed in s_output_path_atoms.
bool mint_output_path_atom(const CDB_ATOM_NODE* atom) {
    for (CDB_ATOM_BASIC_TYPE type : s_output_path_atoms)
        if (atom->get_basic_type() == type) return true;
    return false;
}

// The output buffer of the pin whose output path `atom` lies on (the lowest id when it
// reaches several), or null when it lies on none.
const CDB_ATOM_NODE* mint_pin_buffer_of(const CDB_ATOM_NODE* atom, int depth = 0) {
    // For example, DDIO_OUT at depth 0 leads to a delay chain at depth 1 and then an output buffer
    // at depth 2, which is returned. A non-buffer atom reached at depth 6, or any atom not on the
    // path list, ends its branch with null. Keeping the lowest id makes the answer independent of
    // fanout order.
    if (atom->is_io_obuf()) return atom;
    if (depth == MINT_OUTPUT_PATH_DEPTH || !mint_output_path_atom(atom)) return nullptr;
    const CDB_ATOM_NODE* found = nullptr;
    for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
        if (oterm == nullptr) continue;
        for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
             fanout = fanout->get_next_fanout()) {
            const CDB_ATOM_NODE* buffer = mint_pin_buffer_of(fanout->get_my_node(), depth + 1);
            if (buffer != nullptr && (found == nullptr || buffer->get_id() < found->get_id())) found = buffer;
        }
    }
    return found;
}

}  // namespace

bool ftk_mint_check_atoms_have_blocks(FITCC_ENV* env) {
    FTK_IE_UNLESS(env != NULL);
    FITCC_DESIGN* design = env->get_design();
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(design != NULL);
    FTK_IE_UNLESS(device != NULL);
    const DEV_FAMILY_ENUM family = device->get_basic_info()->get_family_enum();
    const DYGR_PLACE_INFO* place_info = device->get_die_info()->get_dygr_die_info()->get_place_info();
    // Indexed by element, so each missing block type is reported once, naming the first atom in id
    // order that needs it.
    std::vector<char> reported(DEV_ELEMENT_MAX, 0);
    bool result = true;
    // The id range is inclusive of the maximum id, and unused ids give null atoms.
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id);
        if (atom == nullptr) continue;
        DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
        for (const FTK_MINT_ATOM_BLOCK& row : s_mint_atom_blocks)
            if (row.atom == atom->get_basic_type()) element = row.block;
        if (element == DEV_ELEMENT_INVALID || reported[element] || place_info->get_num_element(element) > 0) continue;
        reported[element] = 1;
        result = false;
        // A type with no wysiwyg name is printed as an empty string.
        const char* atom_type = WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), family);
        MSG_E* error = MSG_FTK_MODULE_MINT::E::NO_BLOCK_OF_ATOM_TYPE(
            atom->get_string_hpath(), atom_type != nullptr ? atom_type : "", device->get_name().c_str(),
            dstr_get_debug_string(element).c_str());
        error->add_atom_location(atom->get_id(), atom->get_string_hpath());
        error->post();
    }
    return result;
}

bool ftk_mint_check_phy_bits_reach_one_pin(FITCC_ENV* env) {
    FTK_IE_UNLESS(env != NULL);
    FITCC_DESIGN* design = env->get_design();
    FTK_IE_UNLESS(design != NULL);
    bool result = true;
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* phy = design->get_cdb_atom_node(id);
        // Only hard PHY atoms are examined.
        if (phy == nullptr || !phy->is_mem_phy()) continue;
        for (const CDB_ATOM_OTERM* oterm : phy->get_output_terms()) {
            if (oterm == nullptr) continue;
            // The first fanout atom that reaches a pin, together with that pin's buffer, is what
            // every later fanout of the same bit is compared against.
            const CDB_ATOM_NODE* first = nullptr;
            const CDB_ATOM_NODE* first_buffer = nullptr;
            for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
                 fanout = fanout->get_next_fanout()) {
                const CDB_ATOM_NODE* atom = fanout->get_my_node();
                const CDB_ATOM_NODE* buffer = mint_pin_buffer_of(atom);
                // Fanouts that reach no output buffer, such as core logic, are ignored.
                if (buffer == nullptr) continue;
                if (first == nullptr) {
                    first = atom;
                    first_buffer = buffer;
                    continue;
                }
                // Several atoms on the path of one pin are allowed, since they share its buffer.
                if (buffer == first_buffer) continue;
                result = false;
                MSG_E* error = MSG_FTK_MODULE_MINT::E::HPHY_BIT_TO_TWO_PINS(
                    oterm->get_literal_index(), static_cast<int>(oterm->get_port_type()), phy->get_string_hpath(),
                    first->get_string_hpath(), atom->get_string_hpath());
                error->add_atom_location(phy->get_id(), phy->get_string_hpath());
                error->add_atom_location(first->get_id(), first->get_string_hpath());
                error->add_atom_location(atom->get_id(), atom->get_string_hpath());
                error->post();
                // One error per bit is enough, so the remaining fanouts of this bit are not
                // examined.
                break;
            }
        }
    }
    return result;
}
