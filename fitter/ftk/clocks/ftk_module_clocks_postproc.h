// The clock module's netlist updates after placement that live outside the class: the
// port rotators' creation helpers and callbacks, the terminal moves they share with the
// PLL parameter updates, and the updates of PLL output counters, external-clock
// outputs and DLL outputs to the placed positions of their sources.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cga_interface.h"
#include "host/mem/mem.h"

class FITCC_ENV;

// One planned move of an input terminal to another port and index.
struct FTK_DB_IPORT_IDX_SWAP_INFO {
    CDB_ATOM_ITERM* m_iterm;
    DB_INPUT_PORT_TYPE m_port_type;
    unsigned short m_index;
};
using FTK_DB_IPORT_IDX_SWAP_INFO_VECTOR =
    std::vector<FTK_DB_IPORT_IDX_SWAP_INFO, MEM_STL_ALLOCATOR<FTK_DB_IPORT_IDX_SWAP_INFO>>;

// One move of an output counter's index: where it was before placement, where it is
// now (both the index it had) and where it was placed.
struct FTK_CLOCKS_ROTATED_PLL_OUTPUT_COUNTER_STRUCT {
    unsigned m_orig_index;
    unsigned m_curr_index;
    unsigned m_new_index;
};
// Under a reconfiguration block's atom id the moves of the counters it shift-enables;
// under a logic cell's atom id the moves already written into its LUT mask. Equal ids
// keep their insertion order.
using FTK_CLOCKS_ROTATED_COUNTER_MAP =
    std::multimap<unsigned, FTK_CLOCKS_ROTATED_PLL_OUTPUT_COUNTER_STRUCT, std::less<unsigned>,
                  MEM_STL_ALLOCATOR<std::pair<const unsigned, FTK_CLOCKS_ROTATED_PLL_OUTPUT_COUNTER_STRUCT>>>;

// Rotator creation of the device stage.
void ftk_clocks_create_port_rotators_for_ffpll_outputs(FTK_MODULE_CLOCKS* module, FPP_SYMBOL cell_type,
                                                       FPP_SYMBOL port);
void ftk_clocks_create_port_rotators_for_pll_refclk_selectors(FTK_MODULE_CLOCKS* module);
void ftk_clocks_create_port_rotators_for_pll_dll_output_clkins(FTK_MODULE_CLOCKS* module);

// Input rotations keep the source parameter naming the input that carries its clock.
void ftk_clocks_on_rotate_iterm_of_pll_refclk_select(const AMM_CONNECTION& old_connection,
                                                     const AMM_CONNECTION& new_connection);
void ftk_clocks_update_pll_refclk_select_clkin_parameter(CDB_ATOM_NODE* pll_refclk_select,
                                                         CGA_ENUM_DATA_ENUM parameter,
                                                         const AMM_CONNECTION& old_connection,
                                                         const AMM_CONNECTION& new_connection);
void ftk_clocks_on_rotate_iterm_of_pll_dll_output(const AMM_CONNECTION& old_connection,
                                                  const AMM_CONNECTION& new_connection);
void ftk_clocks_update_pll_dll_output_src_parameter(CDB_ATOM_NODE* pll_dll_output, DB_INPUT_PORT_TYPE old_port,
                                                    unsigned short old_index, DB_INPUT_PORT_TYPE new_port,
                                                    unsigned short new_index);

// Terminal moves through the atom-modification utility of the running periphery
// operation; each is true or an internal error.
bool ftk_clocks_swap_iterms(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port_a, unsigned short index_a,
                            DB_INPUT_PORT_TYPE port_b, unsigned short index_b);
bool ftk_clocks_swap_oterms(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port_a, unsigned short index_a,
                            DB_OUTPUT_PORT_TYPE port_b, unsigned short index_b);
// The atom driving input 0 of the port; null when there is none.
CDB_ATOM_NODE* ftk_clocks_post_process_get_source_node(CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE port);
// The input then comes from the same atom's output of that port and index.
bool ftk_clocks_change_iterm_source(CDB_ATOM_ITERM* iterm, DB_OUTPUT_PORT_TYPE port, unsigned short index);
// Every moved terminal leaves before any arrives, so that terminals trading places keep
// their connections; a connection still standing at a target is dropped.
bool ftk_clocks_rotate_iterms(CDB_ATOM_NODE* atom, const FTK_DB_IPORT_IDX_SWAP_INFO_VECTOR& port_rotations);

// Positions within a PLL group: the output counter's index (0 to 17) and the fractional
// PLL's (0 or 1).
unsigned short ftk_clocks_get_pll_output_counter_location_index(const DYGR_DIE_INFO* die_info,
                                                                FPP_LOCATION* pll_output_counter_location);
int ftk_clocks_get_fpll_location_index(const DYGR_DIE_INFO* die_info, FPP_LOCATION* fpll_location);

// Output counters after placement: VCO-phase wiring to the placed PLL of the pair, and
// shift enables with the LUT masks of the counter-select logic to the placed index.
bool ftk_clocks_post_process_pll_output_counter_parameters(FITCC_ENV* fitcc_env, FTK_MODULE_CLOCKS* module);
bool ftk_clocks_post_process_pll_output_counter_ports(FITCC_ENV* fitcc_env, FTK_MODULE_CLOCKS* module,
                                                      FTK_CLOCKS_ROTATED_COUNTER_MAP& rotated_counters,
                                                      CDB_ATOM_NODE* pll_output_counter_atom);
bool ftk_clocks_post_process_fpll_remap_lut_op(FITCC_ENV* fitcc_env, FTK_MODULE_CLOCKS* module,
                                               CDB_ATOM_NODE* fractional_pll, int pll_index);
bool ftk_clocks_post_process_pll_output_counter_remap_lut_op(FITCC_ENV* fitcc_env, FTK_MODULE_CLOCKS* module,
                                                             FTK_CLOCKS_ROTATED_COUNTER_MAP& rotated_counters,
                                                             CDB_ATOM_NODE* pll_output_counter_atom,
                                                             CDB_ATOM_OTERM* shiften_oterm, unsigned short old_index,
                                                             unsigned short new_index);
bool ftk_clocks_post_process_compute_and_set_remap_lutmask(FITCC_ENV* fitcc_env,
                                                           FTK_CLOCKS_ROTATED_COUNTER_MAP& rotated_counters,
                                                           CDB_ATOM_NODE* pll_reconfig, CDB_ATOM_NODE* lcell,
                                                           int bus_width, int bus_bit, unsigned short old_index,
                                                           unsigned short new_index);
// Follows the block's recorded moves from the index; -1 when none starts there, and when
// the moves form a cycle.
int ftk_clocks_post_process_find_final_rotated_output_counter_loc(const FTK_CLOCKS_ROTATED_COUNTER_MAP& rotated_counters,
                                                                  const CDB_ATOM_NODE* pll_reconfig, unsigned index);

// External-clock and DLL outputs after placement: clock inputs to the placed positions
// of their sources, the source parameter following the selected clock.
bool ftk_clocks_post_process_pll_extclk_output_parameters(FTK_MODULE_CLOCKS* module);
bool ftk_clocks_post_process_pll_extclk_output_inputs(FTK_MODULE_CLOCKS* module,
                                                      CDB_ATOM_NODE* pll_extclk_output_atom);
bool ftk_clocks_post_process_pll_dll_output_parameters(FTK_MODULE_CLOCKS* module);
bool ftk_clocks_post_process_pll_dll_output_cclk_inputs(FTK_MODULE_CLOCKS* module, CDB_ATOM_NODE* pll_dll_output_atom);
