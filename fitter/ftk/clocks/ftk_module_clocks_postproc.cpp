// The clock module's post-placement stage and the PLL netlist updates it makes: output
// counters rewired to the PLL of the pair they were placed with and to their placed
// shift-enable index, and external-clock and DLL outputs taking their clocks on the
// inputs of their sources' placed positions.
#include "fitter/ftk/clocks/ftk_module_clocks_postproc.h"

#include <set>
#include <string>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/dbs/dbs_translator.h"
#include "host/gen/gen.h"
#include "host/astr/astr_enum_strings.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_geometry.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cdb_lutmask.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/hdb/hdb_instance_name.h"
#include "fitter/ftk/fpp/ftk_logdb_merge_log.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/cut/cut_torvik_pll_merge_legality.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/fmain_env.h"
#include "host/fsac/fsac_clkbuf.h"
#include "fitter/ftk/clocks/ftk_module_clocks_msgs.h"
#include "host/cdb/cga_interface.h"
#include "host/fitcc/cmp_facade.h"

// Runs every post-placement stage once per call, in a fixed order: clock types and fanout global
// flags, side-clock pairing, PLL feedback flags, terminal rotation, then the counter,
// external-clock and DLL-output rewiring, and merging last. Each stage's success is only
// collected. The method itself returns true in every case; the flags decide only whether feedback
// is written and whether auto promotion is marked done.
bool FTK_MODULE_CLOCKS::post_process_legal_placement() {
    FTK_IE_UNLESS_TEXT(this->m_fpp_device != NULL, "this->m_fpp_device != NULL");
    FTK_IE_UNLESS_TEXT(this->m_fpp_design != NULL, "this->m_fpp_design != NULL");
    ftk_msg_debug("CLOCKS: post_process %d cells", static_cast<int>(m_fpp_design->get_cells(FPP_NULL).size()));
    debug_dump_design("post");
    debug_dump_device("post");
    ftk_clocks_debug_dump_clkmux_group_placement(this);
    // Runs before the global-flag pass, which writes a global type only onto fanout terminals
    // still at AUTO, so the two passes must keep this order.
    clear_nonglobal_iterm_global_settings();
    // Both results are held in named constants so each stage runs even when an earlier one fails;
    // a chained && would skip the later stages.
    const bool global_flags_ok = post_process_global_flags();
    const bool sideclocks_ok = post_process_sideclocks();
    // Feedback needs every clock type written; an incomplete pass leaves it to a later one.
    if (global_flags_ok && sideclocks_ok && !m_pll_feedback_done) {
        post_process_pll_feedback_flags();
        // Set only after a run, so later calls of this method never write the feedback flags
        // again, even if a later placement changes the clock types.
        m_pll_feedback_done = true;
    }
    // These four stages also run on every call whatever the earlier results were; each one rewires
    // the netlist from placed positions on its own.
    const bool iterms_ok = rotate_iterms();
    const bool counters_ok = ftk_clocks_post_process_pll_output_counter_parameters(m_env, this);
    const bool extclks_ok = ftk_clocks_post_process_pll_extclk_output_parameters(this);
    const bool dll_outputs_ok = ftk_clocks_post_process_pll_dll_output_parameters(this);
    // Merging comes after all rewiring, so merged atoms already carry their final ports and
    // parameters; it runs even when a stage reported failure.
    if (m_enable_merging) merge_atoms_after_placement();
    // Only when all six stages succeed is promotion marked done, and then as the negation of the
    // rerun option: with m_always_rerun_auto_promotion true, m_auto_promotion_done is set false.
    // On any failure the flag keeps whatever value it had before.
    if (global_flags_ok && sideclocks_ok && iterms_ok && counters_ok && extclks_ok && dll_outputs_ok) {
        m_auto_promotion_done = !m_always_rerun_auto_promotion;
    }
    return true;
}

// Merges atoms on each mergeable element type using one PLL merge legality checker and one merge
// log shared across all types in this call. When the config switch is on, it dumps the netlist
// before and after.
void FTK_MODULE_CLOCKS::merge_atoms_after_placement() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_dump_netlist = cfg_is_on("ftk_module_clocks_merge_dump_netlist", false);
    // Shared by every call in the process, so ids keep rising across calls: the first call dumps
    // ids 1 and 2, the second 3 and 4, and no file name repeats.
    static int s_number_of_dumps = 0;
    CUT_TORVIK_PLL_MERGE_LEGALITY merge_checker;
    FTK_LOGDB_MERGE_LOG merge_log;
    if (s_dump_netlist) dump_netlist("clocks_before_merge_atoms", ++s_number_of_dumps);

    // Unpromoted automatic buffers all sit on the fake group's one site; they are not one signal.
    FPP_LOCATION* skip_location = NULL;
    // Without a fake group there is nothing to skip, and skip_location stays NULL.
    if (m_fake_clkmux_group_clkout != NULL) {
        const std::vector<FPP_LOCATION*> fake_clkenas = m_fake_clkmux_group_clkout->location()->children_of_type(CLKENA);
        FTK_IE_UNLESS_TEXT(fake_clkenas.size() == 1, "fake_clkenas.size() == 1");
        // A fake group that does not have exactly one CLKENA child raises an internal error and
        // leaves skip_location NULL, so no site is excluded from merging.
        if (fake_clkenas.size() == 1) skip_location = fake_clkenas.front();
    }
    // Walks the mergeable types as a half-open range from the array start to its end marker.
    for (const DEV_ELEMENT_ENUM* kind = FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES;
         kind != FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES_END; ++kind) {
        const FPP_SYMBOL location_symbol = dev_element_enum_to_symbol(*kind);
        FTK_IE_UNLESS_TEXT(location_symbol != FPP_NULL, "location_symbol != FPP_NULL");
        // An element type with no location symbol is skipped alone; the other types are still
        // merged.
        if (location_symbol == FPP_NULL) continue;
        merge_atoms_with_custom_checker(location_symbol, &merge_checker, &merge_log, skip_location, false);
    }
    if (s_dump_netlist) dump_netlist("clocks_after_merge_atoms", ++s_number_of_dumps);
}

// Writes the current atom netlist to a dump file named from the compile name, the tag and the id.
// For compile "top", tag "clocks_before_merge_atoms" and id 1, the name is
// "top_clocks_before_merge_atoms1.abo" before fio_safe_file_name adjusts it.
void FTK_MODULE_CLOCKS::dump_netlist(const char* tag, int id) const {
    CUT_ATOM_DUMPER dumper(m_env->get_chip_db_entry());
    // The revision names the file but never its folder: dumps stay in the dump folder.
    const std::string file_name = fio_safe_file_name(
        stl_sprintf("%s_%s%s.abo", m_env->get_cmp()->get_compile_name(), tag, gen_itoa(id).c_str()));
    ftk_msg_debug("Dumping atom netlist for %s with id %d to %s", tag, id, fio_dump_file_path(file_name).c_str());
    dumper.dump_current_atom_netlist(file_name, true);
}

// Promotion is stored before the && so both steps always run in this order, promotion first.
// post_process_auto_promoted_clkenas always returns true, so the result is in effect that of
// rotate_cell_ports.
bool FTK_MODULE_CLOCKS::modify_placement() {
    const bool promoted = post_process_auto_promoted_clkenas();
    return rotate_cell_ports() && promoted;
}

// Turns recorded non-atom clock-buffer cells into real clock-buffer atoms. The cell must be
// placed, sit in a placed group whose site has a physical CLKENA, and appear in
// m_auto_promoted_clkenas. A promoted cell gets the new atom as its payload and loses its record,
// and records that are not promoted stay for a later call. The method always returns true; its
// counts are only logged.
bool FTK_MODULE_CLOCKS::post_process_auto_promoted_clkenas() {
    // Taken before the loop erases entries, so the summary reports how many records there were on
    // entry.
    const unsigned num_auto_promoted = static_cast<unsigned>(m_auto_promoted_clkenas.size());
    int num_promoted = 0;
    int num_not_promoted = 0;
    FTK_CELL_VECTOR clkenas;
    get_cells_of_type(&clkenas, CLKENA);
    for (FPP_CELL* cell : clkenas) {
        FTK_IE_UNLESS_TEXT(cell != NULL, "cell != NULL");
        if (cell == NULL) continue;
        FTK_IE_UNLESS_TEXT(cell->type() == CLKENA, "cell->type() == CLKENA");
        FPP_CELL* clkmux_group = cell->parent();
        FTK_IE_UNLESS_TEXT(clkmux_group != NULL, "clkmux_group != NULL");
        // An unplaced cell or group is passed over silently and keeps its record, so a later call
        // after placement completes can still promote it.
        if (clkmux_group == NULL || cell->location() == NULL || clkmux_group->location() == NULL) continue;
        const auto entry = m_auto_promoted_clkenas.find(cell);
        // Cells without a record are ordinary atom-backed buffers and are left alone.
        if (entry == m_auto_promoted_clkenas.end()) continue;
        // A recorded cell must not have an atom yet; its payload is set only when promotion
        // succeeds below.
        FTK_IE_UNLESS_TEXT(cell->payload() == FPP_UNUSED_CELL_PAYLOAD, "cell->payload() == FPP_UNUSED_CELL_PAYLOAD");
        // A group site without a physical CLKENA cannot host a real buffer; the record stays and
        // the cell is counted as not promoted.
        if (!clkmux_group->location()->has_resource(PHYSICAL_CLKENA)) {
            ftk_msg_debug("CLOCKS: Did not promote CLKENA %d (%s)", cell->id(), cell->cname());
            ++num_not_promoted;
            continue;
        }
        const FTK_CLOCKS_NON_ATOM_CLKENA_CONNECTIONS& record = entry->second;
        // The buffer drives both the plain promotable sinks and the sinks that are promotable only
        // when inverted.
        FTK_ITERM_VECTOR destinations(record.promotable_iterms.begin(), record.promotable_iterms.end());
        destinations.insert(destinations.end(), record.promotable_if_inverted_iterms.begin(),
                            record.promotable_if_inverted_iterms.end());
        // Only the if-inverted sinks are passed to ftk_clocks_invert_iterms, and this happens
        // before the buffer atom is created and wired to all sinks.
        ftk_clocks_invert_iterms(
            FTK_ITERM_VECTOR(record.promotable_if_inverted_iterms.begin(), record.promotable_if_inverted_iterms.end()));
        CDB_ATOM_NODE* clkena_atom = NULL;
        // The call may return an atom without reporting creation; that atom still becomes the
        // payload and the record is erased, but it is not counted as promoted.
        const bool created = create_and_insert_clkena_atom(record.source_oterm, destinations,
                                                           CDB_CLKBUF_CLOCK_TYPE_AUTO, true,
                                                           "auto promoted", &clkena_atom);
        FTK_IE_UNLESS_TEXT(clkena_atom != NULL, "clkena_atom != NULL");
        // With no atom returned, the record stays and nothing on the cell changes.
        if (clkena_atom == NULL) continue;
        cell->set_payload(clkena_atom->get_id());
        m_auto_promoted_clkenas.erase(entry);
        num_promoted += created ? 1 : 0;
    }
    ftk_msg_debug("CLOCKS: Promoted %d signals from %u non-atom CLKENAs to clocks (%d not promoted)", num_promoted,
                  num_auto_promoted, num_not_promoted);
    return true;
}

// For every atom-backed clock buffer whose cell and group are both placed, writes the atom's clock
// type and the global types of its fanout. It then constrains the fanouts of clock regions. It
// returns false if any CLKENA cell or its group is still unplaced, and that result is what the
// caller treats as "fully placed".
bool FTK_MODULE_CLOCKS::post_process_global_flags() {
    FTK_CELL_VECTOR clkenas;
    get_cells_of_type(&clkenas, CLKENA);
    bool result = true;
    for (FPP_CELL* cell : clkenas) {
        FTK_IE_UNLESS_TEXT(cell != NULL, "cell != NULL");
        if (cell == NULL) continue;
        FTK_IE_UNLESS_TEXT(cell->type() == CLKENA, "cell->type() == CLKENA");
        if (cell->location() == NULL) {
            result = false;
            continue;
        }
        // Buffers that carry no atom yet, such as unpromoted automatic ones, are skipped without
        // making the result false.
        if (FTK_MODULE::get_atom_from_fpp_cell(cell) == NULL) continue;
        FPP_CELL* clkmux_group = cell->parent();
        FTK_IE_UNLESS_TEXT(clkmux_group != NULL, "clkmux_group != NULL");
        if (clkmux_group == NULL) continue;
        if (clkmux_group->location() == NULL) {
            result = false;
            continue;
        }
        set_atom_clock_type(cell);
        set_global_flags_on_atom_fanout(cell);
    }
    // Runs even when the design is not fully placed; unplaced region cells are skipped inside it.
    add_location_constraints_to_clkreg_desc_atoms();
    ftk_msg_debug(result ? "CLOCKS: Design is successfully placed" : "CLOCKS: Design is not fully placed yet!");
    return result;
}

namespace {

// A clock-buffer cell's atom, after the checks of both write-backs; null on a failed one.
CDB_ATOM_NODE* ftk_clocks_checked_clkena_atom(FPP_CELL* clkena_cell, FPP_SYMBOL CLKENA) {
    FTK_IE_UNLESS_TEXT(clkena_cell != NULL, "clkena_cell != NULL");
    if (clkena_cell == NULL) return NULL;
    FTK_IE_UNLESS_TEXT(clkena_cell->type() == CLKENA, "clkena_cell->type() == CLKENA");
    CDB_ATOM_NODE* clkena_atom = FTK_MODULE::get_atom_from_fpp_cell(clkena_cell);
    FTK_IE_UNLESS_TEXT(clkena_atom != NULL, "clkena_atom != NULL");
    return clkena_atom;
}

}  // namespace

// Writes onto the buffer's atom the clock type of the location where its group was placed. It does
// nothing when the option flag skips this step, when the atom is missing, or when the cell or its
// group is unplaced.
void FTK_MODULE_CLOCKS::set_atom_clock_type(FPP_CELL* clkena_cell) {
    if (m_skip_clkena_clock_type_post_processing) {
        ftk_msg_debug("CLOCKS: skipped CLKENA clock_type post_processing via INI");
        return;
    }
    CDB_ATOM_NODE* clkena_atom = ftk_clocks_checked_clkena_atom(clkena_cell, CLKENA);
    if (clkena_atom == NULL) return;
    if (clkena_cell->location() == NULL) {
        if (m_verbose_post_proc) ftk_msg_debug("CLOCKS Postproc: Failed to place %s", clkena_cell->cname());
        return;
    }
    FPP_CELL* clkmux_group = clkena_cell->parent();
    FTK_IE_UNLESS_TEXT(clkmux_group != NULL, "clkmux_group != NULL");
    if (clkmux_group == NULL) return;
    if (clkmux_group->location() == NULL) {
        if (m_verbose_post_proc) ftk_msg_debug("CLOCKS Postproc: Failed to place %s", clkmux_group->cname());
        return;
    }
    // The type comes from the group's location, not from the buffer's own site.
    CUT_CLKBUF_UTIL::set_clock_type(clkena_atom, get_clock_type_enum_of_location(clkmux_group->location()));
}

namespace {

// Lower-left corner at most the upper-right one, no coordinate unset.
bool ftk_clocks_bbox_is_usable(const FPP_BBOX& box) {
    return box.is_valid() && fpp_2d_min(box.lower_left(), box.upper_right()) == box.lower_left();
}

}  // namespace

// Computes the terminal global type for this buffer and gathers the union of the boxes of every
// placed region the group drives. For auto buffers it checks that each region is within the
// group's clock type. It then stamps the global type onto each fanout terminal that is still AUTO.
// Fanout atoms listed as region-unconstrained and not modelled in the placer are either locked to
// the region box or only reported, depending on a config switch.
void FTK_MODULE_CLOCKS::set_global_flags_on_atom_fanout(FPP_CELL* clkena_cell) {
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_skip_iterm_global_post_processing_ini =
        cfg_is_on("ftk_module_clocks_skip_iterm_global_post_processing", false);
    static const bool s_hack_clk_region_location_constraints_ini =
        cfg_is_on("ftk_module_clocks_hack_clk_region_location_constraints_post_processing", false);
    if (s_skip_iterm_global_post_processing_ini) {
        ftk_msg_debug("CLOCKS Postproc: skipped iterm global post_processing via INI");
        return;
    }
    CDB_ATOM_NODE* clkena_atom = ftk_clocks_checked_clkena_atom(clkena_cell, CLKENA);
    if (clkena_atom == NULL) return;
    CDB_ATOM_OTERM* clock_out = clkena_atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 0);
    // The terminal field holds five bits.
    const CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM clkena_iterm_global_type = static_cast<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(
        static_cast<int>(CUT_CLKBUF_UTIL::find_global_type_for_clkbuf(clkena_atom)) & 0x1f);
    FPP_CELL* clkmux_group = clkena_cell->parent();
    FTK_IE_UNLESS_TEXT(clkmux_group != NULL && clkmux_group->type() == CLKMUX_GROUP,
                       "clkmux_group->type() == CLKMUX_GROUP");
    if (clkmux_group == NULL) return;
    FPP_LOCATION* clkmux_loc = clkmux_group->location();
    FTK_IE_UNLESS_TEXT(clkmux_loc != NULL, "clkmux_loc");
    if (clkmux_loc == NULL) return;
    // The atom's clock type decides whether the region check below applies; the group location's
    // type is what each region is compared against.
    const CDB_CLKBUF_CLOCK_TYPE_ENUM clkena_type = get_clock_type_enum(clkena_atom);
    const FPP_SYMBOL clkmux_type = get_clock_type_of_location(clkmux_loc);

    FPP_BBOX region_box;
    // Only links that leave this group on its output-clock port and reach a CLK_REGION cell count.
    for (const FPP_LINK& link : clkmux_group->links(CLKENA_OPORT_OUTCLK)) {
        if (link.src() != clkmux_group || link.src_port() != CLKENA_OPORT_OUTCLK) continue;
        FPP_CELL* region = link.dst();
        if (region == NULL || region->type() != CLK_REGION) continue;
        // Unplaced regions add nothing to the box and are reported only in verbose mode.
        if (region->location() == NULL) {
            if (m_verbose_post_proc) {
                ftk_msg_debug("Failed to place clk_region cell %d (%s)", region->id(), region->cname());
            }
            continue;
        }
        if (clkena_type == CDB_CLKBUF_CLOCK_TYPE_AUTO) {
            const FPP_SYMBOL region_type = get_clock_type_of_location(region->location());
            // For an auto buffer, the smaller of the group's and the region's clock types must be
            // the region's own, meaning the group covers at least the region. If not, an internal
            // error is raised and the method returns before any fanout terminal is touched.
            if (ftk_clocks_min_clock_type(clkmux_type, region_type) != region_type) {
                ftk_msg_debug("Error in CLK_REGION %d and clkmux %d: clkmux feeds a smaller region than the CLK_REGION",
                              region->location()->id(), clkmux_loc->id());
                FTK_IE("Clkmux and core region placed in inconsistent locations");
                return;
            }
        }
        // If no region is placed, region_box keeps its default value, and the usability check
        // below decides whether any lock uses it.
        region_box = fpp_bbox_union(region_box, region->location()->bbox());
    }

    // A buffer with no clock output has no fanout to update, but the region checks above have
    // still run.
    if (clock_out == NULL) return;
    for (CDB_ATOM_ITERM* iterm = clock_out->get_first_fanout(); iterm != NULL; iterm = iterm->get_next_fanout()) {
        CDB_ATOM_NODE* atom = iterm->get_my_node();
        // The message appears only in verbose mode; the type is written in the same way whether or
        // not the destination is a valid global one.
        if (m_verbose_post_proc && !ftk_clocks_is_valid_global_dest(m_place_info, iterm)) {
            ftk_msg_debug("CLOCKS Postproc: WARNING: Forcing clock type of %s.%s from %s to %s",
                          atom->get_string_hpath(), DB_INPUT_PORT_TYPE_STRING[iterm->get_port_type()],
                          astr_get_debug_string(iterm->get_global_type()).c_str(),
                          astr_get_debug_string(clkena_iterm_global_type).c_str());
        }
        // Only AUTO terminals take the buffer's type; any other existing type must already equal
        // it, or an internal error is raised and the terminal is left unchanged.
        if (iterm->get_global_type() == CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO) {
            iterm->set_global_type(clkena_iterm_global_type);
        } else {
            FTK_IE_UNLESS_TEXT(iterm->get_global_type() == clkena_iterm_global_type,
                               "iterm->get_global() == clkena_iterm_global_type");
        }
        const int atom_id = static_cast<int>(atom->get_id());
        // An atom is skipped when it is not listed as region-unconstrained, when the placer models
        // it as a cell (region constraints handle those), or when no usable region box was
        // gathered.
        if (m_clk_region_unconstrained_atom_ids.count(atom_id) == 0 || m_fpp_design->get_cell_by_payload(atom_id) != NULL ||
            !ftk_clocks_bbox_is_usable(region_box)) {
            continue;
        }
        // With the switch on, the atom is locked to the union of the regions; with it off, it is
        // only reported and stays free.
        if (s_hack_clk_region_location_constraints_ini) {
            ftk_msg_debug("CLOCKS: warning: Atom %d is fed by a CLKENA, but is not modeled in FPP (%s).  Locking it down "
                          "to the clock region for now.",
                          atom_id, atom->get_string_hpath());
            lock_atom_to_bbox(atom, region_box);
        } else {
            ftk_msg_debug("CLOCKS: critical warning: Atom %d is fed by a CLKENA, but is not modeled in FPP (%s)", atom_id,
                          atom->get_string_hpath());
        }
    }
}

namespace {

// Every region lock of the clock module carries this source.
const FMAIN_CONSTRAINT_SOURCE s_clock_region_constraint_source(0, 1);

}  // namespace

// Locks the fanout atoms of each placed clock region to the bounding box of the region's location.
// Atoms the placer models go through lock_cell_to_bbox, which checks where the cell already sits;
// unmodelled atoms get a region constraint directly.
void FTK_MODULE_CLOCKS::add_location_constraints_to_clkreg_desc_atoms() {
    ftk_msg_debug("CLOCKS Postproc: Constraining fanouts of %u CLK_REGION cells",
                  static_cast<unsigned>(m_clkreg_descriptions.size()));
    for (const FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& clkreg_cell_desc : m_clkreg_descriptions) {
        FPP_CELL* cell = clkreg_cell_desc.clk_region_cell();
        FTK_IE_UNLESS_TEXT(cell != NULL, "clkreg_cell_desc.clk_region_cell() != NULL");
        if (cell == NULL) continue;
        FPP_LOCATION* location = cell->location();
        if (location == NULL) {
            if (m_verbose_post_proc) {
                ftk_msg_debug("CLOCKS Postproc: Failed to place clk_region cell %d (%s)", cell->id(), cell->cname());
            }
            continue;
        }
        const FPP_SYMBOL clock_type = get_clock_type_of_location(location);
        // Regions placed on a global-clock location add no constraints; their fanout stays free.
        if (clock_type == GCLK) {
            if (m_verbose_post_proc) {
                ftk_msg_debug("CLOCKS Postproc: Skipped adding location constraints to %u atom(s) in CLK_REGION %d (%s) "
                              "placed in %s %s",
                              clkreg_cell_desc.num_fanout(), cell->id(), cell->cname(), clock_type.name().c_str(),
                              location->cname());
            }
            continue;
        }
        if (m_verbose_post_proc) {
            ftk_msg_debug("CLOCKS Postproc: Adding location constraints to %u atom(s) in CLK_REGION %d placed in %s %s (%s)",
                          clkreg_cell_desc.num_fanout(), cell->id(), clock_type.name().c_str(), location->cname(),
                          cell->cname());
        }
        const FPP_BBOX box = location->bbox();
        // A description with no fanout raises an internal error, and the loop below then does
        // nothing.
        FTK_IE_UNLESS_TEXT(!clkreg_cell_desc.fanout_empty(), "!clkreg_cell_desc.fanout_empty()");
        for (CDB_ATOM_NODE* atom : clkreg_cell_desc.fanout()) {
            if (m_verbose_post_proc) ftk_msg_debug("CLOCKS Postproc:    %s", atom->get_string_hpath());
            // The atom's id is the payload key the placer uses for its cell; a null cell means the
            // atom is not modelled there.
            FPP_CELL* atom_cell = m_fpp_design->get_cell_by_payload(atom->get_id());
            if (atom_cell != NULL) {
                lock_cell_to_bbox(atom_cell, box);
            } else {
                lock_atom_to_bbox(atom, box);
            }
        }
    }
}

// Locks a modelled cell's atom to the box, or to its exact site if it already sits outside the
// box. The config value is read on the first call and kept for the process. Its default is on only
// when the device at that first call is of the DRALEN family.
void FTK_MODULE_CLOCKS::lock_cell_to_bbox(FPP_CELL* cell, const FPP_BBOX& box) {
    static bool checked_cfg = false;
    static bool allow_atoms_outside_regions = false;
    if (!checked_cfg) {
        const bool dralen =
            DMGR_UTILITY::get_current_device()->get_basic_info()->get_family_enum() == DEV_FAMILY_DRALEN;
        allow_atoms_outside_regions = cfg_is_on("ftk_module_clocks_lock_atoms_outside_regions", dralen);
        checked_cfg = true;
    }
    // The check below also raises an internal error when outside placements are not allowed.
    lock_cell_to_region_or_location(cell, box, is_cell_locked_outside_its_region(cell, box, allow_atoms_outside_regions));
}

// Returns false when the box is usable, the cell's placed corner has both coordinates set, and
// that corner lies within the box. Example: box (0,0)-(10,10) with the cell at (5,5) gives false;
// with the cell at (12,4), the max with the upper-right corner is no longer (10,10), so it gives
// true. A true result logs a warning when allowed and raises an internal error otherwise; in both
// cases it returns true.
bool FTK_MODULE_CLOCKS::is_cell_locked_outside_its_region(FPP_CELL* cell, const FPP_BBOX& box, bool allow) {
    CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
    FTK_IE_UNLESS_TEXT(atom != NULL, "atom");
    // A missing atom or an unplaced cell counts as inside, so the caller falls back to the plain
    // region lock.
    if (atom == NULL || cell->location() == NULL) return false;
    const FPP_BBOX placed_box = cell->location()->bbox();
    const FPP_2D placed = placed_box.lower_left();
    // -1 marks an unset coordinate; such a placement counts as outside.
    const bool placed_valid = placed.x() != -1 && placed.y() != -1;
    if (ftk_clocks_bbox_is_usable(box) && placed_valid && fpp_2d_min(box.lower_left(), placed) == box.lower_left() &&
        fpp_2d_max(box.upper_right(), placed) == box.upper_right()) {
        return false;
    }
    std::string text = stl_sprintf("%s %d (atom id %d) was placed at (%d, %d) but should have been in the region %s.",
                                   cell->type().name().c_str(), cell->id(), static_cast<int>(atom->get_id()), placed.x(),
                                   placed.y(), fpp_bbox_describe(box).c_str());
    if (allow) {
        ftk_msg_debug("Warning: %s Must lock all related atoms in their current locations to compensate.", text.c_str());
    } else {
        text += " Changing the seed may allow you to work around this issue.";
        ftk_msg_debug("Try setting ftk_module_clocks_lock_atoms_outside_regions=on to work around this error.");
        FTK_IE(text.c_str());
    }
    return true;
}

// Inside the region the atom gets the region constraint. Outside it, the atom is pinned to the
// element type and x, y, z of the place block at the cell's current location, keeping it where it
// already is. A missing atom, an illegal global id or no place block adds nothing.
void FTK_MODULE_CLOCKS::lock_cell_to_region_or_location(FPP_CELL* cell, const FPP_BBOX& box, bool locked_outside) {
    CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
    FTK_IE_UNLESS_TEXT(atom != NULL, "atom");
    if (atom == NULL) return;
    if (!locked_outside) {
        lock_atom_to_bbox(atom, box);
        return;
    }
    const DEV_GLOBAL_ID gid = FTK_MODULE::get_gid_from_fpp_location(cell->location());
    FTK_IE_UNLESS_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return;
    const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(gid);
    FTK_IE_UNLESS_TEXT(block != NULL, "block != NULL");
    if (block == NULL) return;
    ftk_msg_debug("Warning: locking %s %d (atom %d) to (%d, %d, %d) due to inconsistent regions",
                  cell->type().name().c_str(), cell->id(), static_cast<int>(atom->get_id()), block->get_x(),
                  block->get_y(), block->get_z());
    const FMAIN_LOCKED_CONSTRAINT site(block->get_element_enum(), block->get_x(), block->get_y(), block->get_z());
    lock_atom_if_allowed(atom, FMAIN_LOCATION_CONSTRAINT(site, s_clock_region_constraint_source));
}

void FTK_MODULE_CLOCKS::lock_atom_to_bbox(CDB_ATOM_NODE* atom, const FPP_BBOX& box) {
    // The region constraint spans the box corners x0, y0 to x1, y1 exactly as stored.
    const FMAIN_LOCKED_CONSTRAINT region = FMAIN_LOCKED_CONSTRAINT::make_region(box.x0(), box.y0(), box.x1(), box.y1());
    lock_atom_if_allowed(atom, FMAIN_LOCATION_CONSTRAINT(region, s_clock_region_constraint_source));
}

// Adds the constraint under the clock module's source. With the skip switch on (its default), the
// design is first asked whether the constraint fits alongside existing ones; a refusal only logs a
// warning. With the switch off, the constraint is added without asking.
void FTK_MODULE_CLOCKS::lock_atom_if_allowed(CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT& constraint) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool skip_existing_incompatible_regions = cfg_is_on("ftk_module_clocks_skip_incompatible_regions", true);
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    const int atom_id = static_cast<int>(atom->get_id());
    if (!skip_existing_incompatible_regions ||
        design->may_add_atom_location_constraint(atom_id, constraint, s_clock_region_constraint_source, NULL)) {
        design->add_atom_location_constraint(atom_id, constraint, s_clock_region_constraint_source);
        return;
    }
    ftk_msg_debug("Warning: atom %d cannot be locked to region %s due to unknown pre-existing constraints.", atom_id,
                  constraint.get_descriptive_location_string().c_str());
}

// Handles each clock group placed as a side clock. A group with one buffer has that buffer's atom
// duplicated and asks for another placement. A group with two buffers registers them as a pair
// with the netlist rewirer. Any other count raises an internal error. The first unplaced
// side-clock group ends the scan with false, and later groups are not examined in that call.
bool FTK_MODULE_CLOCKS::post_process_sideclocks() {
    FTK_CELL_VECTOR clkmux_groups;
    get_cells_of_type(&clkmux_groups, CLKMUX_GROUP);
    bool result = true;
    int num_duplicated = 0;
    for (FPP_CELL* clkmux_group : clkmux_groups) {
        if (get_clock_type_of_cell(clkmux_group) != SIDECLK) continue;
        const std::vector<FPP_CELL*> clkenas = clkmux_group->children(CLKENA);
        if (clkmux_group->location() == NULL) {
            result = false;
            break;
        }
        if (clkenas.size() == 1) {
            FPP_CELL* clkena_cell = clkenas.front();
            ftk_msg_debug("Duplicating clkena for sideclk: %d %s", clkena_cell->id(), clkena_cell->cname());
            CDB_ATOM_NODE* clkena_atom = FTK_MODULE::get_atom_from_fpp_cell(clkena_cell);
            FTK_IE_UNLESS_TEXT(clkena_atom != NULL, "clkena_atom != NULL");
            if (clkena_atom == NULL) continue;
            // A buffer without an input-clock terminal or a driver on it is skipped before
            // duplication and is not counted.
            const CDB_ATOM_ITERM* clkena_iterm = clkena_atom->get_input_term_by_type(DB_IPORT_IN_CLK, 0);
            FTK_IE_UNLESS_TEXT(clkena_iterm != NULL, "clkena_iterm != NULL");
            if (clkena_iterm == NULL) continue;
            const CDB_ATOM_OTERM* clock_source_oterm = clkena_iterm->get_source();
            FTK_IE_UNLESS_TEXT(clock_source_oterm != NULL, "clock_source_oterm != NULL");
            if (clock_source_oterm == NULL) continue;
            std::vector<CDB_ATOM_NODE*> dup_atoms;
            // Duplicates just this one atom with no companion atoms; exactly one duplicate is
            // expected back.
            duplicate_atoms(std::vector<CDB_ATOM_NODE*>(1, clkena_atom), std::vector<CDB_ATOM_NODE*>(), false, dup_atoms);
            FTK_IE_UNLESS_TEXT(dup_atoms.size() == 1, "dup_atoms.size() == 1");
            ++num_duplicated;
        } else if (clkenas.size() == 2) {
            record_sideclk_pair(clkenas[0], clkenas[1]);
        } else {
            FTK_IE("too many clkenas in clkmux");
        }
    }
    // The duplicates are new cells, so the placer must place again; the pair is then registered on
    // a later call, once the group holds two buffers.
    if (num_duplicated > 0) {
        ftk_msg_debug("Duplicated %d sideclock clkenas; will replace", num_duplicated);
        util()->request_second_placement();
    }
    return result;
}

// Registers two side-clock buffers as a pair with the rewirer. Each buffer's area is the bounding
// box of the regional clock region found through the buffer's one non-side-clock ancestor. Any
// failed lookup returns before the pair itself is recorded.
void FTK_MODULE_CLOCKS::record_sideclk_pair(FPP_CELL* clkena_1, FPP_CELL* clkena_2) {
    FSAC_CLKBUF_FIX_ATOM_NETLIST* sideclk_rewirer = FMAIN_ENV::get_fmain_clkbuf_fix_atom_netlist();
    FTK_IE_UNLESS_TEXT(sideclk_rewirer != NULL, "sideclk_rewirer");
    if (sideclk_rewirer == NULL) return;
    CDB_ATOM_NODE* clkena_atom_1 = FTK_MODULE::get_atom_from_fpp_cell(clkena_1);
    CDB_ATOM_NODE* clkena_atom_2 = FTK_MODULE::get_atom_from_fpp_cell(clkena_2);
    FTK_IE_UNLESS_TEXT(clkena_atom_1 && clkena_atom_2, "clkena_atom_1 && clkena_atom_2");
    if (clkena_atom_1 == NULL || clkena_atom_2 == NULL) return;
    const int id1 = static_cast<int>(clkena_atom_1->get_id());
    const int id2 = static_cast<int>(clkena_atom_2->get_id());
    int id_test = -1;
    // A pair already known by its first id returns at once, so repeated post-processing passes do
    // not record it twice; the known partner must be the second id.
    if (sideclk_rewirer->find_sideclk_partner(id1, &id_test)) {
        FTK_IE_UNLESS_TEXT(id_test == id2, "id_test == id2");
        return;
    }
    for (FPP_CELL* clkena : {clkena_1, clkena_2}) {
        FPP_LOCATION* clkena_loc = clkena->location();
        FTK_IE_UNLESS_TEXT(clkena_loc, "clkena_loc");
        if (clkena_loc == NULL) return;
        // The half's regional driver is the one ancestor that withholds the dual-regional type.
        std::vector<FPP_LOCATION*> qclk_clkmuxes;
        for (FPP_LOCATION* ancestor : clkena_loc->ancestors(FPP_NULL)) {
            if (ancestor->has_resource(NOT_SIDECLK)) qclk_clkmuxes.push_back(ancestor);
        }
        FTK_IE_UNLESS_TEXT(qclk_clkmuxes.size() == 1, "qclk_clkmuxes.size() == 1");
        if (qclk_clkmuxes.size() != 1) return;
        FPP_LOCATION* qclk_clkreg = get_qclk_clkreg_of_clkmux(qclk_clkmuxes.front());
        FTK_IE_UNLESS_TEXT(qclk_clkreg, "qclk_clkreg");
        if (qclk_clkreg == NULL) return;
        FTK_IE_UNLESS_TEXT(this->is_location_of_clock_type(qclk_clkreg, QCLK),
                           "this->is_location_of_clock_type(qclk_clkreg, QCLK)");
        // The same region box is passed as both areas of the buffer.
        const FPP_BBOX& area = qclk_clkreg->bbox();
        sideclk_rewirer->record_sideclk_clkena(static_cast<int>(FTK_MODULE::get_atom_from_fpp_cell(clkena)->get_id()),
                                               area, area);
    }
    sideclk_rewirer->record_sideclk_pair(id1, id2);
}

// Scans every fractional PLL atom once per placed location. It collects the output counters driven
// by the PLLs there that use mimic feedback. It chooses one mimic feedback type from the clock
// buffers those counters reach, writes it to every atom at the location, and sets the global type
// of each connected core feedback input to match.
void FTK_MODULE_CLOCKS::post_process_pll_feedback_flags() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_skip_pll_feedback_post_processing_ini =
        cfg_is_on("ftk_module_clocks_skip_pll_feedback_post_processing", false);
    if (s_skip_pll_feedback_post_processing_ini) {
        ftk_msg_debug("CLOCKS Postproc: skipped PLL feedback post processing via INI");
        return;
    }
    // Holds the ids of every atom seen at a processed location, so a second PLL sharing that
    // location is not processed again from its own id.
    std::set<int> handled_fplls;
    for (int id = 0; id <= m_fitcc_design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* fpll = m_fitcc_design->get_atom(id);
        if (fpll == NULL || !fpll->is_fractional_pll() || handled_fplls.count(id) != 0) continue;
        // A PLL the periphery placer does not model has no location to share.
        const FPP_CELL* fpll_cell = m_fpp_design->get_cell_by_payload(id);
        if (fpll_cell == NULL || fpll_cell->location() == NULL) continue;
        FPP_LOCATION* location = fpll_cell->location();
        const std::vector<FPP_CELL*> location_cells = location->get_cells();

        FTK_ATOM_VECTOR counters;
        for (FPP_CELL* cell : location_cells) {
            FTK_IE_UNLESS_TEXT(cell != NULL, "fpll_cell != NULL");
            if (cell == NULL) continue;
            CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
            FTK_IE_UNLESS_TEXT(atom != NULL, "fpll_atom != NULL");
            if (atom == NULL) continue;
            // Marked handled before the mimic check, so a location counts as done even if none of
            // its PLLs contributes counters.
            handled_fplls.insert(static_cast<int>(atom->get_id()));
            int mimic_fbclk_type = CDB_PLL_MIMIC_FBCLK_NONE;
            const bool mimic_fbclk_type_valid =
                cga_current_interface()->get_enum_data(atom, CGA_ENUM_MIMIC_FBCLK_TYPE, &mimic_fbclk_type);
            FTK_IE_UNLESS_TEXT(mimic_fbclk_type_valid, "mimic_fbclk_type_valid");
            // A PLL with no mimic feedback adds no counters; it still receives the chosen type
            // below if another PLL at the location has counters.
            if (mimic_fbclk_type == CDB_PLL_MIMIC_FBCLK_NONE) continue;
            // Counters fed on either VCO phase input are gathered, since the counter may take its
            // phases from either PLL of a pair.
            add_atom_fanouts(&counters, atom, DB_OPORT_VCOPH, PLL_OUTPUT_COUNTER, DB_IPORT_VCOPH0);
            add_atom_fanouts(&counters, atom, DB_OPORT_VCOPH, PLL_OUTPUT_COUNTER, DB_IPORT_VCOPH1);
        }
        if (counters.empty()) continue;

        CDB_PLL_MIMIC_FBCLK_ENUM mimic_type = CDB_PLL_MIMIC_FBCLK_NONE;
        bool any_compensated = false;
        for (CDB_ATOM_NODE* counter : counters) any_compensated = any_compensated || is_pll_output_counter_compensated(counter);
        auto post_with_pll_names = [&](MSG_W* warning) {
            for (const FPP_CELL* cell : location_cells) {
                if (cell != NULL) warning->add_sub_message(MSG_FTK_MODULE_CLOCKS::I::FTK_PLL_NAME(cell->cname()));
            }
            warning->post();
        };
        // With no compensated counter, a warning naming every cell at the location is posted and
        // global becomes the starting type. All counters then vote against it, so a regional
        // buffer among them also makes the result ambiguous.
        if (!any_compensated) {
            post_with_pll_names(MSG_FTK_MODULE_CLOCKS::W::FTK_MISSING_PLL_COMPENSATED_CLOCK(location->cname()));
            mimic_type = CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK;
        }
        bool consistent = true;
        for (CDB_ATOM_NODE* counter : counters) {
            // When some counters are compensated, only those vote; uncompensated ones are ignored.
            if (any_compensated && !is_pll_output_counter_compensated(counter)) continue;
            consistent = get_mimic_clock_type_for_pll_output_counter(counter, &mimic_type) && consistent;
        }
        // Conflicting votes give global after a warning. With no vote at all, the type defaults to
        // regional.
        if (!consistent) {
            post_with_pll_names(MSG_FTK_MODULE_CLOCKS::W::FTK_AMBIGUOUS_PLL_COMPENSATED_CLOCKS(location->cname()));
            mimic_type = CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK;
        } else if (mimic_type == CDB_PLL_MIMIC_FBCLK_NONE) {
            mimic_type = CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK;
            ftk_msg_debug("CLOCKS Postproc: No clocks to compensate were found for %s, defaulting to %s",
                          fpll->get_string_hpath(), DBS_TRANSLATOR::get_debug_string_name(mimic_type));
        }
        for (FPP_CELL* cell : location_cells) {
            FTK_IE_UNLESS_TEXT(cell != NULL, "fpll_cell != NULL");
            if (cell == NULL) continue;
            CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
            if (atom == NULL) continue;
            cga_current_interface()->set_enum_data(atom, CGA_ENUM_MIMIC_FBCLK_TYPE, mimic_type);
            CDB_ATOM_ITERM* feedback = atom->get_input_term_by_type(DB_IPORT_COREFBCLK, 0);
            // Only a core feedback input that has a driver gets a global type.
            if (feedback != NULL && feedback->get_source() != NULL) {
                feedback->set_global_type(ftk_clocks_get_iterm_global_type_for_mimic_fbclk_type(mimic_type));
            }
            if (m_verbose_post_proc) {
                ftk_msg_debug("CLOCKS Postproc: Set fPLL %s mimic fbclk type to %s", atom->get_string_hpath(),
                              DBS_TRANSLATOR::get_debug_string_name(mimic_type));
            }
        }
    }
}

// Collects the clock buffers the counter's divided clock reaches, either directly or through a
// clock-select. Each buffer votes with the mimic type of its clock type. The first vote fills an
// empty *mimic_type; a later vote that differs and is not none forces global and returns false.
// Because *mimic_type is shared across calls, it carries votes between counters: regional then
// global ends as global with false.
bool FTK_MODULE_CLOCKS::get_mimic_clock_type_for_pll_output_counter(CDB_ATOM_NODE* counter,
                                                                     CDB_PLL_MIMIC_FBCLK_ENUM* mimic_type) const {
    FTK_ATOM_VECTOR clkselects;
    add_atom_fanouts(&clkselects, counter, DB_OPORT_DIVCLK, CLKSELECT, DB_IPORT_IN_CLK);
    FTK_ATOM_VECTOR clkbufs;
    for (CDB_ATOM_NODE* clkselect : clkselects) {
        add_atom_fanouts(&clkbufs, clkselect, DB_OPORT_CLOCK_OUT, CLKENA, DB_IPORT_IN_CLK);
    }
    add_atom_fanouts(&clkbufs, counter, DB_OPORT_DIVCLK, CLKENA, DB_IPORT_IN_CLK);
    bool result = true;
    for (CDB_ATOM_NODE* clkbuf : clkbufs) {
        const CDB_PLL_MIMIC_FBCLK_ENUM type =
            get_mimic_clock_type_for_clkbuf_clock_type(CUT_CLKBUF_UTIL::get_clock_type(clkbuf));
        if (*mimic_type == CDB_PLL_MIMIC_FBCLK_NONE) {
            *mimic_type = type;
        } else if (type != CDB_PLL_MIMIC_FBCLK_NONE && type != *mimic_type) {
            *mimic_type = CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK;
            result = false;
        }
    }
    return result;
}

// Appends to dest_atoms without clearing it: every node on output index 0 of the given port whose
// placer symbol matches and whose terminal is used as the given input. A null atom or a missing
// output adds nothing.
void FTK_MODULE_CLOCKS::add_atom_fanouts(FTK_ATOM_VECTOR* dest_atoms, CDB_ATOM_NODE* atom,
                                         DB_OUTPUT_PORT_TYPE oport_type, FPP_SYMBOL symbol,
                                         DB_INPUT_PORT_TYPE iport_type) const {
    FTK_IE_UNLESS_TEXT(dest_atoms != NULL, "dest_atoms != NULL");
    if (dest_atoms == NULL || atom == NULL) return;
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(oport_type, 0);
    if (oterm == NULL) return;
    for (CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != NULL; fanout = fanout->get_next_fanout()) {
        CDB_ATOM_NODE* dest = fanout->get_my_node();
        if (get_atom_symbol(dest) == symbol && fanout->is_used_as(iport_type)) dest_atoms->push_back(dest);
    }
}

// Regional and dual-regional buffers both give regional; any other clock type is logged and gives
// none, which casts no vote.
CDB_PLL_MIMIC_FBCLK_ENUM FTK_MODULE_CLOCKS::get_mimic_clock_type_for_clkbuf_clock_type(
    CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type) const {
    switch (clock_type) {
    case CDB_CLKBUF_CLOCK_TYPE_GLOBAL:
        return CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK;
    case CDB_CLKBUF_CLOCK_TYPE_REGIONAL:
    case CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL:
        return CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK;
    default:
        ftk_msg_debug("CLOCKS: WARNING: Did not expect CLKBUF with clock_type=%s in a fully placed design",
                      DBS_TRANSLATOR::get_debug_string_name(clock_type));
        return CDB_PLL_MIMIC_FBCLK_NONE;
    }
}

// None maps to the plain global terminal type; an unknown value raises an internal error and also
// gives plain global.
CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM ftk_clocks_get_iterm_global_type_for_mimic_fbclk_type(
    CDB_PLL_MIMIC_FBCLK_ENUM mimic_type) {
    switch (mimic_type) {
    case CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK:
        return CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL_CLOCK;
    case CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK:
        return CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL_CLOCK;
    case CDB_PLL_MIMIC_FBCLK_NONE:
        return CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL;
    default:
        FTK_IE(stl_sprintf("Unknown PLL mimic_fbclk_type = %s", DBS_TRANSLATOR::get_debug_string_name(mimic_type))
                   .c_str());
        return CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL;
    }
}

namespace {

using FTK_CLOCKS_IPORT = std::pair<DB_INPUT_PORT_TYPE, unsigned short>;

// The five input pairs besides the VCO phases, one port of each pair per PLL.
const DB_INPUT_PORT_TYPE s_counter_iport_pairs[][2] = {
    {DB_IPORT_FPLL0_CNTCTRL0, DB_IPORT_FPLL1_CNTCTRL0}, {DB_IPORT_FPLL0_CNTCTRL1, DB_IPORT_FPLL1_CNTCTRL1},
    {DB_IPORT_FPLL0_CNTCTRL2, DB_IPORT_FPLL1_CNTCTRL2}, {DB_IPORT_FPLL0_CNTCTRL3, DB_IPORT_FPLL1_CNTCTRL3},
    {DB_IPORT_FPLL0_CNTCTRL4, DB_IPORT_FPLL1_CNTCTRL4},
};

// The walk from a PLL's reconfiguration block back to the logic cell whose constant
// names the PLL of the pair.
const DB_INPUT_PORT_TYPE s_fpll_select_walk[] = {DB_IPORT_CNTSEL, DB_IPORT_DATAF, DB_IPORT_DATAA};

// Returns an empty string when the atom or its name is missing, so log lines never dereference
// null.
std::string ftk_clocks_short_name(const CDB_ATOM_NODE* atom) {
    return atom != nullptr && atom->get_name() != nullptr ? atom->get_name()->get_short_hpath() : "";
}

// Looks up the placer cell whose payload is the atom's id; null when the placer does not model the
// atom.
FPP_CELL* ftk_clocks_cell_of(const FTK_MODULE_CLOCKS* module, const CDB_ATOM_NODE* atom) {
    return module->get_fpp_design()->get_cell_by_payload(static_cast<int64_t>(atom->get_id()));
}

// Reads the summed LUT mask of a logic cell; false when the interface has none.
bool ftk_clocks_read_lutmask(const CDB_ATOM_NODE* atom, CDB_LUTMASK* mask) {
    return cga_current_interface()->get_lutmask_data(atom, CGA_LUTMASK_SUM, mask);
}

// The conditions of the two reads of a mask around its rewrite, which name the cell as
// each caller calls it.
struct FTK_CLOCKS_LUTMASK_READS {
    // Used as the internal-error text when the read before the rewrite fails.
    const char* before_write;
    // Used as the internal-error text when the read after the rewrite fails.
    const char* after_write;
};

const FTK_CLOCKS_LUTMASK_READS s_src_atom_reads = {
    "cga_current_interface()->get_lutmask_data(src_atom, CGA_LUTMASK_SUM, &new_lutmask)",
    "cga_current_interface()->get_lutmask_data(src_atom, CGA_LUTMASK_SUM, &lutmask)"};
const FTK_CLOCKS_LUTMASK_READS s_lcell_reads = {
    "cga_current_interface()->get_lutmask_data(lcell, CGA_LUTMASK_SUM, &new_lutmask)",
    "cga_current_interface()->get_lutmask_data(lcell, CGA_LUTMASK_SUM, &lutmask)"};

// Writes the value into the cell's mask, also when it is the same, tells the
// environment and logs the change.
void ftk_clocks_write_lutmask(FITCC_ENV* fitcc_env, CDB_ATOM_NODE* atom, uint64_t original, uint64_t value,
                              const FTK_CLOCKS_LUTMASK_READS& reads) {
    ftk_msg_debug("\t lutmask_val to be assigned to the lcell %s = %llx", atom->get_string_hpath(),
                  static_cast<unsigned long long>(value));
    // The mask is read first so the rewrite keeps its input count and replaces only the value.
    CDB_LUTMASK new_lutmask;
    FTK_IE_UNLESS_TEXT(ftk_clocks_read_lutmask(atom, &new_lutmask), reads.before_write);
    new_lutmask.set_value(new_lutmask.get_num_inputs(), value);
    cga_current_interface()->set_lutmask_data(atom, CGA_LUTMASK_SUM, new_lutmask);
    FTK_IE_UNLESS(fitcc_env != NULL);
    // Tells the environment the atom changed, so later stages see the rewritten netlist.
    fitcc_env->indicate_that_atom_netlist_is_modified(atom->get_id());
    CDB_LUTMASK lutmask;
    // Re-read after the write, so the log shows what the database now holds rather than what was
    // asked for.
    FTK_IE_UNLESS_TEXT(ftk_clocks_read_lutmask(atom, &lutmask), reads.after_write);
    ftk_msg_debug("\t    Original lutmask = %llx", static_cast<unsigned long long>(original));
    ftk_msg_debug("\t    New lutmask      = %llx", static_cast<unsigned long long>(lutmask.get_value()));
}

// Two moves are equal only if the original, current and new indexes all match.
bool ftk_clocks_same_move(const FTK_CLOCKS_ROTATED_PLL_OUTPUT_COUNTER_STRUCT& a,
                          const FTK_CLOCKS_ROTATED_PLL_OUTPUT_COUNTER_STRUCT& b) {
    return a.m_orig_index == b.m_orig_index && a.m_curr_index == b.m_curr_index && a.m_new_index == b.m_new_index;
}

// The final index of a chain of moves; a move back onto an index on the chain sets
// `cycle`.
int ftk_clocks_follow_moves(const FTK_CLOCKS_ROTATED_COUNTER_MAP& rotated_counters, unsigned reconfig_id,
                            unsigned index, std::set<unsigned>* on_chain, bool* cycle) {
    // Revisiting an index already on the current chain means the moves loop; -1 is returned and
    // the flag tells the caller.
    if (!on_chain->insert(index).second) {
        *cycle = true;
        return -1;
    }
    int result = -1;
    // Only moves recorded under this reconfiguration block's id are followed.
    const auto range = rotated_counters.equal_range(reconfig_id);
    for (auto it = range.first; it != range.second && !*cycle; ++it) {
        if (it->second.m_curr_index != index) continue;
        const int deeper = ftk_clocks_follow_moves(rotated_counters, reconfig_id, it->second.m_new_index, on_chain, cycle);
        // A move whose target leads nowhere ends the chain at that target. Example: with moves 2→5
        // and 5→7, following 2 reaches 5, then 7, which has no move, so the result is 7.
        if (deeper == -1) {
            result = static_cast<int>(it->second.m_new_index);
            break;
        }
        // A deeper result is kept, but later matching moves may still overwrite it.
        result = deeper;
    }
    // Only the current path is tracked, so two branches reaching the same index are not mistaken
    // for a loop.
    on_chain->erase(index);
    return result;
}

}  // namespace

// Rewires every PLL output counter in the design, sharing one record of shift-enable moves across
// all of them. It returns false if any counter failed, and true at once when the config switch
// skips the stage.
bool ftk_clocks_post_process_pll_output_counter_parameters(FITCC_ENV* fitcc_env, FTK_MODULE_CLOCKS* module) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_skip_pll_output_counter_parameter_post_processing_ini =
        cfg_is_on("ftk_module_clocks_skip_pll_output_counter_parameter_post_processing", false);
    if (s_skip_pll_output_counter_parameter_post_processing_ini) {
        ftk_msg_debug("CLOCKS Postproc: skipped PLL output counter post processing via INI");
        return true;
    }
    FTK_IE_UNLESS(module != NULL);
    if (module->m_verbose_post_proc) ftk_msg_debug("CLOCKS Postproc: Begin adjusting PLL output counter parameters");
    // Lives for this one pass, so moves recorded for one reconfiguration block are seen when later
    // counters of the same block are remapped.
    FTK_CLOCKS_ROTATED_COUNTER_MAP rotated_counters;
    const FITCC_DESIGN* design = module->get_fitcc_design();
    bool result = true;
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom == nullptr || !atom->is_pll_output_counter()) continue;
        result = ftk_clocks_post_process_pll_output_counter_ports(fitcc_env, module, rotated_counters, atom) && result;
    }
    if (module->m_verbose_post_proc) ftk_msg_debug("CLOCKS Postproc: Finished adjusting PLL output counter parameters");
    return result;
}

// Rewires one output counter to match placement. If the counter's VCO phases come from the PLL of
// the pair other than where its PLL was placed, the PLL select LUT is rewritten, the source
// parameter is flipped, and the paired phase, control and output ports are swapped. Then, if the
// counter's placed index differs from the shift-enable output driving it, the shift enable is
// moved to the placed index and the select LUTs are remapped.
bool ftk_clocks_post_process_pll_output_counter_ports(FITCC_ENV* fitcc_env, FTK_MODULE_CLOCKS* module,
                                                      FTK_CLOCKS_ROTATED_COUNTER_MAP& rotated_counters,
                                                      CDB_ATOM_NODE* pll_output_counter_atom) {
    // The low-cost family's counters take the VCO phases of one PLL only.
    static const DEV_FAMILY_ENUM s_family = DMGR_UTILITY::get_current_device()->get_basic_info()->get_family_enum();
    FTK_IE_UNLESS(pll_output_counter_atom != NULL);
    const bool verbose = module->m_verbose_post_proc;
    const std::string counter_name = ftk_clocks_short_name(pll_output_counter_atom);

    CDB_ATOM_ITERM* pll_output_counter_vcoph_iterm = nullptr;
    for (DB_INPUT_PORT_TYPE port : {DB_IPORT_VCOPH0, DB_IPORT_VCOPH1}) {
        // On MIRTEL only VCOPH0 is tried.
        if (port == DB_IPORT_VCOPH1 && s_family == DEV_FAMILY_MIRTEL) break;
        CDB_ATOM_ITERM* iterm = pll_output_counter_atom->get_input_term_by_type(port, 0);
        if (iterm != nullptr && iterm->is_marked_connected()) {
            pll_output_counter_vcoph_iterm = iterm;
            break;
        }
    }
    // A counter with neither VCO input connected raises internal errors here.
    if (pll_output_counter_vcoph_iterm == nullptr) {
        FTK_IE("Found a PLL_OUTPUT_COUNTER without any VCOPH connections from a FRACTIONAL_PLL");
        FTK_IE_UNLESS(pll_output_counter_vcoph_iterm != NULL);
    }
    const CDB_ATOM_OTERM* fpll_vcoph = pll_output_counter_vcoph_iterm->get_source();
    FTK_IE_UNLESS(fpll_vcoph != NULL);
    FTK_IE_UNLESS(fpll_vcoph->is_used_as(DB_OPORT_VCOPH));
    CDB_ATOM_NODE* fractional_pll = fpll_vcoph->get_my_node();
    const FPP_CELL* fpll_cell = ftk_clocks_cell_of(module, fractional_pll);
    FTK_IE_UNLESS(fpll_cell != NULL);

    bool result = true;
    if (fpll_cell->location() != nullptr) {
        const int fpll_index = ftk_clocks_get_fpll_location_index(module->get_die_info(), fpll_cell->location());
        // Example: a counter using VCOPH0 whose PLL was placed at index 1 (or VCOPH1 with index 0)
        // now sits with the other PLL of the pair, so its ports swap.
        const bool other_pll = (pll_output_counter_vcoph_iterm->is_used_as(DB_IPORT_VCOPH0) && fpll_index == 1) ||
                               (pll_output_counter_vcoph_iterm->is_used_as(DB_IPORT_VCOPH1) && fpll_index == 0);
        if (other_pll) {
            result = ftk_clocks_post_process_fpll_remap_lut_op(fitcc_env, module, fractional_pll, fpll_index) && result;
            int source_fpll = -1;
            // The source parameter flips between the two PLLs; a value that is neither raises an
            // internal error and becomes PLL 1.
            cga_current_interface()->get_enum_data(pll_output_counter_atom, CGA_ENUM_PLL_C_CNT_FPLL_SRC, &source_fpll);
            if (source_fpll == CDB_PLL_C_CNT_FPLL_SRC_FPLL_1) {
                source_fpll = CDB_PLL_C_CNT_FPLL_SRC_FPLL_0;
            } else {
                FTK_IE_UNLESS(source_fpll == CDB_PLL_C_CNT_FPLL_SRC_FPLL_0);
                source_fpll = CDB_PLL_C_CNT_FPLL_SRC_FPLL_1;
            }
            cga_current_interface()->set_enum_data(pll_output_counter_atom, CGA_ENUM_PLL_C_CNT_FPLL_SRC, source_fpll);
            unsigned short num_phases = 0;
            while (fractional_pll->get_output_term_by_type(DB_OPORT_VCOPH, num_phases) != nullptr) ++num_phases;
            for (unsigned short j = 0; j < num_phases; ++j) {
                result = ftk_clocks_swap_iterms(pll_output_counter_atom, DB_IPORT_VCOPH0, j, DB_IPORT_VCOPH1, j) &&
                         result;
            }
            if (verbose) ftk_msg_debug("CLOCKS Postproc: Swapped ports of %s", counter_name.c_str());
            // Each of the five control pairs swaps index 0 of its PLL 0 port with that of its PLL
            // 1 port.
            for (const DB_INPUT_PORT_TYPE(&pair)[2] : s_counter_iport_pairs) {
                result = ftk_clocks_swap_iterms(pll_output_counter_atom, pair[0], 0, pair[1], 0) && result;
            }
            result = ftk_clocks_swap_oterms(pll_output_counter_atom, DB_OPORT_FPLL0_CNTOUT, 0, DB_OPORT_FPLL1_CNTOUT,
                                            0) &&
                     result;
        } else if (verbose) {
            ftk_msg_debug("CLOCKS Postproc: Left VCO inputs of %s alone", counter_name.c_str());
        }
    }

    // A shift enable tied to a constant has no block output to move to.
    CDB_ATOM_ITERM* shiften_iterm = pll_output_counter_atom->get_input_term_by_type(DB_IPORT_SHIFTEN, 0);
    if (!cdb_is_connected(shiften_iterm)) return result;
    CDB_ATOM_OTERM* shiften_oterm = shiften_iterm->get_source();
    FTK_IE_UNLESS(shiften_oterm->get_my_node() != NULL);
    const FPP_CELL* pll_output_counter_cell = ftk_clocks_cell_of(module, pll_output_counter_atom);
    FTK_IE_UNLESS(pll_output_counter_cell != NULL);
    // An unplaced counter has no index to move to; only the VCO work above applies.
    if (pll_output_counter_cell->location() == nullptr) return result;
    const unsigned short new_index =
        ftk_clocks_get_pll_output_counter_location_index(module->get_die_info(), pll_output_counter_cell->location());
    // The index of the reconfiguration output now driving the shift enable.
    const unsigned short old_index = shiften_oterm->get_literal_index();
    const std::string shiften_name = ftk_clocks_short_name(shiften_oterm->get_my_node());
    if (new_index != old_index) {
        // The LUT remap records the move before the source changes; both run before their results
        // are combined.
        const bool remapped = ftk_clocks_post_process_pll_output_counter_remap_lut_op(
            fitcc_env, module, rotated_counters, pll_output_counter_atom, shiften_oterm, old_index, new_index);
        const bool moved = ftk_clocks_change_iterm_source(shiften_iterm, DB_OPORT_SHIFTENOUT, new_index);
        result = result && remapped && moved;
        if (verbose) ftk_msg_debug("CLOCKS Postproc: Moved SHIFTEN port of %s", shiften_name.c_str());
    } else if (verbose) {
        ftk_msg_debug("CLOCKS Postproc: Left SHIFTEN ports of %s alone", shiften_name.c_str());
    }
    return result;
}

// Finds the logic cell that selects a PLL of the pair: from the PLL's reconfiguration input to the
// reconfiguration block, then through its CNTSEL, DATAF and DATAA sources, each of which must be a
// LUT. It sets that cell's mask to constant VCC for index 1 or GND for index 0. A missing
// reconfiguration input or a break in the walk leaves everything unchanged, and every path returns
// true.
bool ftk_clocks_post_process_fpll_remap_lut_op(FITCC_ENV* fitcc_env, FTK_MODULE_CLOCKS* module,
                                               CDB_ATOM_NODE* fractional_pll, int pll_index) {
    (void)module;
    FTK_IE_UNLESS(fractional_pll != NULL);
    const CDB_ATOM_ITERM* reconfig_iterm = fractional_pll->get_input_term_by_type(DB_IPORT_RECONFIGIN, 0);
    if (reconfig_iterm == nullptr || reconfig_iterm->get_source() == nullptr) return true;
    CDB_ATOM_NODE* pll_reconfig_atom = reconfig_iterm->get_source()->get_my_node();
    FTK_IE_UNLESS(pll_reconfig_atom != NULL && pll_reconfig_atom->is_pll_reconfig());
    CDB_ATOM_NODE* src_atom = pll_reconfig_atom;
    for (DB_INPUT_PORT_TYPE port : s_fpll_select_walk) {
        src_atom = ftk_clocks_post_process_get_source_node(src_atom, port);
        if (src_atom == nullptr || !src_atom->is_lcell_comb()) return true;
    }
    CDB_LUTMASK original_lutmask;
    FTK_IE_UNLESS_TEXT(ftk_clocks_read_lutmask(src_atom, &original_lutmask),
                       "cga_current_interface()->get_lutmask_data(src_atom, CGA_LUTMASK_SUM, &original_lutmask)");
    FTK_IE_UNLESS(pll_index == 0 || pll_index == 1);
    const unsigned num_inputs = original_lutmask.get_num_inputs();
    const CDB_LUTMASK wanted =
        pll_index == 1 ? CDB_LUTMASK::get_vcc_mask(num_inputs) : CDB_LUTMASK::get_gnd_mask(num_inputs);
    // A mask already at the wanted constant is not rewritten.
    if (wanted == original_lutmask) return true;
    ftk_clocks_write_lutmask(fitcc_env, src_atom, original_lutmask.get_value(), wanted.get_value(), s_src_atom_reads);
    return true;
}

// Records the shift-enable move under the reconfiguration block's id, then remaps the mask of each
// LUT driving a bit of its counter-select bus. LUTs whose mask is fixed, or whose fixed bit is not
// legal, are left unchanged.
bool ftk_clocks_post_process_pll_output_counter_remap_lut_op(FITCC_ENV* fitcc_env, FTK_MODULE_CLOCKS* module,
                                                             FTK_CLOCKS_ROTATED_COUNTER_MAP& rotated_counters,
                                                             CDB_ATOM_NODE* pll_output_counter_atom,
                                                             CDB_ATOM_OTERM* shiften_oterm, unsigned short old_index,
                                                             unsigned short new_index) {
    (void)module;
    (void)pll_output_counter_atom;
    FTK_IE_UNLESS(shiften_oterm != NULL);
    CDB_ATOM_NODE* pll_reconfig = shiften_oterm->get_my_node();
    FTK_IE_UNLESS(pll_reconfig != NULL && pll_reconfig->is_pll_reconfig());
    // The move starts with both original and current index at old_index.
    rotated_counters.insert({pll_reconfig->get_id(), {old_index, old_index, new_index}});
    // The bus width comes from the primitive's port map for CNTSEL, not from how many terminals
    // are connected.
    const int bus_width = WYS_INFO::get_input_port_map_value(pll_reconfig->get_wysiwyg_type(), DB_IPORT_CNTSEL, 1).size;
    bool result = true;
    for (int bit = 0; bit < bus_width; ++bit) {
        const CDB_ATOM_ITERM* iterm =
            pll_reconfig->get_input_term_by_type(DB_IPORT_CNTSEL, static_cast<unsigned short>(bit));
        if (iterm == nullptr || iterm->get_source() == nullptr) continue;
        CDB_ATOM_NODE* src_atom = iterm->get_source()->get_my_node();
        FTK_IE_UNLESS(src_atom != NULL);
        if (!src_atom->is_lcell_comb()) continue;
        ftk_msg_debug("\t Found phase reconfiguration remapping LCELL(%i): %s", bit, src_atom->get_string_hpath());
        if (src_atom->is_bit_legal(CDB_ATOM_BITS_FIXED_LUTMASK) && !src_atom->test_bit(CDB_ATOM_BITS_FIXED_LUTMASK)) {
            result = ftk_clocks_post_process_compute_and_set_remap_lutmask(fitcc_env, rotated_counters, pll_reconfig,
                                                                           src_atom, bus_width, bit, old_index,
                                                                           new_index) &&
                     result;
        }
    }
    return result;
}

// Swaps the two rows of the LUT that select the old index and the final index. The final index
// comes from following recorded moves from old_index, or is new_index when that finds none or a
// loop. Example: six inputs give 64 rows; old index 2 and target 5 are rows 61 and 58. If those
// bits differ and the move has not been applied to this LUT, both are flipped. The mask is then
// written back, whether or not it changed.
bool ftk_clocks_post_process_compute_and_set_remap_lutmask(FITCC_ENV* fitcc_env,
                                                           FTK_CLOCKS_ROTATED_COUNTER_MAP& rotated_counters,
                                                           CDB_ATOM_NODE* pll_reconfig, CDB_ATOM_NODE* lcell,
                                                           int bus_width, int bus_bit, unsigned short old_index,
                                                           unsigned short new_index) {
    (void)bus_width;
    (void)bus_bit;
    FTK_IE_UNLESS(lcell != NULL);
    CDB_LUTMASK original_lutmask;
    FTK_IE_UNLESS_TEXT(ftk_clocks_read_lutmask(lcell, &original_lutmask),
                       "cga_current_interface()->get_lutmask_data(lcell, CGA_LUTMASK_SUM, &original_lutmask)");
    const uint64_t value = original_lutmask.get_value();
    // One row per input combination: 2 raised to the input count.
    const unsigned rows = 1u << original_lutmask.get_num_inputs();
    const int final_index = ftk_clocks_post_process_find_final_rotated_output_counter_loc(rotated_counters,
                                                                                          pll_reconfig, old_index);
    // -1 means no chain or a loop, so the move's own target is used.
    const unsigned target_index = final_index == -1 ? new_index : static_cast<unsigned>(final_index);
    // Select code j sits on row rows - 1 - j; an index beyond the rows has none to swap.
    for (unsigned index : {static_cast<unsigned>(old_index), target_index}) {
        if (index < rows) continue;
        ftk_msg_debug("CLOCKS Postproc: Left lutmask of %s alone: counter index %u has no row among its %u",
                      lcell->get_string_hpath(), index, rows);
        return true;
    }
    const unsigned old_row = rows - 1 - old_index;
    const unsigned target_row = rows - 1 - target_index;
    uint64_t new_value = value;
    // Equal bits need no swap; the value goes back unchanged.
    if (((value >> old_row) & 1u) != ((value >> target_row) & 1u)) {
        const FTK_CLOCKS_ROTATED_PLL_OUTPUT_COUNTER_STRUCT move = {old_index, old_index, new_index};
        bool already_remapped = false;
        const auto range = rotated_counters.equal_range(lcell->get_id());
        // Moves applied to a LUT are stored under the LUT's own id, so the same move is not
        // swapped twice, which would undo it.
        for (auto it = range.first; it != range.second; ++it) already_remapped = already_remapped || ftk_clocks_same_move(it->second, move);
        if (!already_remapped) {
            rotated_counters.insert({lcell->get_id(), move});
            // Flipping two bits that differ swaps them: bit 61 = 1 and bit 58 = 0 become 0 and 1.
            new_value = value ^ ((uint64_t{1} << old_row) | (uint64_t{1} << target_row));
        }
    }
    ftk_clocks_write_lutmask(fitcc_env, lcell, value, new_value, s_lcell_reads);
    return true;
}

// Returns the index a chain of moves from `index` ends on; -1 when no move leaves it or the chain
// loops.
int ftk_clocks_post_process_find_final_rotated_output_counter_loc(const FTK_CLOCKS_ROTATED_COUNTER_MAP& rotated_counters,
                                                                  const CDB_ATOM_NODE* pll_reconfig, unsigned index) {
    FTK_IE_UNLESS(pll_reconfig != NULL);
    std::set<unsigned> on_chain;
    bool cycle = false;
    const int result = ftk_clocks_follow_moves(rotated_counters, pll_reconfig->get_id(), index, &on_chain, &cycle);
    return cycle ? -1 : result;
}

namespace {

// The two kinds of PLL outputs whose clock inputs follow their sources: one algorithm,
// these differences.
struct FTK_CLOCKS_PLL_INPUT_KIND {
    // Picks out the atoms of this kind during the design scan.
    bool (CDB_ATOM_NODE::*is_kind)() const;
    // The enum parameter that names the output's main clock input.
    CGA_ENUM_DATA_ENUM parameter;
    // Converts a parameter value into an input port and index.
    FTK_CLOCKS_IPORT (*to_iport)(int value);
    // The inverse conversion; it must not give -1 for any port a move targets.
    int (*to_value)(DB_INPUT_PORT_TYPE port, unsigned short index);
    std::string (*value_name)(int value);
    // The ports that count as clock inputs; DB_MAX_INPUT_PORT_TYPE fills an unused slot.
    DB_INPUT_PORT_TYPE inputs[3];
    // External-clock outputs take a PLL of the pair directly on an input of its own.
    bool fpll_sources;
    // DLL outputs keep a clock input from outside the group where it is.
    bool keeps_clkin;
    // Internal-error texts: the atom check, the written-value check, and a source placed where no
    // input fits.
    const char* atom_check;
    const char* value_check;
    const char* unsupported_source;
    // Log lines for a skipped stage and for its start and end.
    const char* skip_line;
    const char* begin_line;
    const char* finish_line;
    // The DLL output's line names the atom's id first.
    const char* rotation_line;
    // True when the rotation line takes the atom's id before the port arguments.
    bool rotation_line_with_id;
    // Logged when the main port moves, and when another port moves onto the main port's place.
    const char* main_port_line;
    const char* other_port_line;
};

// External-clock outputs take counter clocks and clocks from either PLL of the pair, and have no
// input that stays put.
const FTK_CLOCKS_PLL_INPUT_KIND s_extclk_kind = {
    &CDB_ATOM_NODE::is_pll_extclk_output,
    CGA_ENUM_EXTCLK_COUNTER_SELECT,
    [](int value) { return ftk_clocks_get_extclk_src_iport_and_index(static_cast<CDB_PLL_EXTCLK_CNT_SRC_ENUM>(value)); },
    ftk_clocks_get_extclk_src_enum,
    [](int value) { return astr_get_debug_string(static_cast<CDB_PLL_EXTCLK_CNT_SRC_ENUM>(value)); },
    {DB_IPORT_CNTCLKIN, DB_IPORT_FPLL0CLKIN, DB_IPORT_FPLL1CLKIN},
    true,
    false,
    "pll_extclk_output_atom != NULL",
    "extclk_src_enum != CDB_PLL_EXTCLK_CNT_SRC_INVALID",
    "Unsupported PLL_EXTCLK_OUTPUT source",
    "CLOCKS Postproc: skipped PLL extclk output post processing via INI",
    "CLOCKS Postproc: Begin adjusting PLL extclk output parameters",
    "CLOCKS Postproc: Finished adjusting PLL extclk output parameters",
    "CLOCKS Postproc: PLL_EXTCLK_OUTPUT rotating iterm on %s[%d] to %s[%d]",
    false,
    "CLOCKS Postproc: PLL_EXTCLK_OUTPUT param setting from main port: %s",
    "CLOCKS Postproc: PLL_EXTCLK_OUTPUT param setting from other port: %s",
};

// DLL outputs take a counter clock or an outside clock input, which stays as it is; the third slot
// is filler.
const FTK_CLOCKS_PLL_INPUT_KIND s_dll_kind = {
    &CDB_ATOM_NODE::is_pll_dll_output,
    CGA_ENUM_PLL_DLL_SRC,
    [](int value) { return ftk_clocks_get_pll_dll_src_iport_and_index(static_cast<CDB_PLL_DLL_SRC_ENUM>(value)); },
    ftk_clocks_get_pll_dll_src_enum,
    [](int value) { return astr_get_debug_string(static_cast<CDB_PLL_DLL_SRC_ENUM>(value)); },
    {DB_IPORT_CNTCLKIN, DB_IPORT_CLKIN, DB_MAX_INPUT_PORT_TYPE},
    false,
    true,
    "pll_dll_output_atom != NULL",
    "pll_dll_source_enum != CDB_PLL_DLL_SRC_INVALID",
    "Unsupported PLL_DLL_OUTPUT source",
    "CLOCKS Postproc: skipped PLL DLL output post processing via INI",
    "CLOCKS Postproc: Begin adjusting PLL DLL output parameters",
    "CLOCKS Postproc: Finished adjusting PLL DLL output parameters",
    "CLOCKS Postproc: PLL_DLL_OUTPUT atom %d rotating iterm on %s[%d] to %s[%d]",
    true,
    "CLOCKS Postproc: PLL_DLL_OUTPUT param setting from main port: %s",
    "CLOCKS Postproc: PLL_DLL_OUTPUT param setting from other port: %s",
};

// The kind's input the terminal is used as; DB_MAX_INPUT_PORT_TYPE for none.
DB_INPUT_PORT_TYPE ftk_clocks_kind_input(const FTK_CLOCKS_PLL_INPUT_KIND& kind, const CDB_ATOM_ITERM* iterm) {
    // The filler entry is never matched.
    for (DB_INPUT_PORT_TYPE port : kind.inputs) {
        if (port != DB_MAX_INPUT_PORT_TYPE && iterm->is_used_as(port)) return port;
    }
    return DB_MAX_INPUT_PORT_TYPE;
}

// Where the clock of a source placed at the location comes in.
FTK_CLOCKS_IPORT ftk_clocks_kind_target(const FTK_CLOCKS_PLL_INPUT_KIND& kind, const FTK_MODULE_CLOCKS* module,
                                        FPP_LOCATION* location, FPP_SYMBOL pll_output_counter,
                                        FPP_SYMBOL fractional_pll, const FTK_CLOCKS_IPORT& current) {
    // A counter source feeds the counter clock input at the counter's placed index.
    if (location->has_type(pll_output_counter)) {
        return {DB_IPORT_CNTCLKIN, ftk_clocks_get_pll_output_counter_location_index(module->get_die_info(), location)};
    }
    // A PLL source feeds the clock input of the pair's PLL at that placed index, always at index
    // 0.
    if (kind.fpll_sources && location->has_type(fractional_pll)) {
        const int fpll_index = ftk_clocks_get_fpll_location_index(module->get_die_info(), location);
        if (fpll_index == 0) return {DB_IPORT_FPLL0CLKIN, 0};
        if (fpll_index == 1) return {DB_IPORT_FPLL1CLKIN, 0};
        FTK_IE("Unsupported PLL_EXTCLK_OUTPUT FRACTIONAL_PLL source");
        return {DB_MAX_INPUT_PORT_TYPE, 0};
    }
    // A DLL output's outside clock input keeps its current port and index.
    if (kind.keeps_clkin && current.first == DB_IPORT_CLKIN) return current;
    FTK_IE(kind.unsupported_source);
    return {DB_MAX_INPUT_PORT_TYPE, 0};
}

// For each connected clock input whose source is placed, computes the input its source's location
// calls for and queues a move if it differs. The first queued move that involves the main input
// updates the parameter. Example: main CNTCLKIN[2] with a source placed at counter index 4 makes
// the parameter name CNTCLKIN[4]. All moves are applied together at the end.
bool ftk_clocks_post_process_pll_output_inputs(const FTK_CLOCKS_PLL_INPUT_KIND& kind, FTK_MODULE_CLOCKS* module,
                                               CDB_ATOM_NODE* atom) {
    // The symbols are looked up on every call; the PLL symbol only for kinds with PLL sources.
    const FPP_SYMBOL PLL_OUTPUT_COUNTER = FPP_SYMBOL::lookup("PLL_OUTPUT_COUNTER");
    FTK_IE_UNLESS(PLL_OUTPUT_COUNTER != FPP_NULL);
    FPP_SYMBOL FRACTIONAL_PLL = FPP_NULL;
    if (kind.fpll_sources) {
        FRACTIONAL_PLL = FPP_SYMBOL::lookup("FRACTIONAL_PLL");
        FTK_IE_UNLESS(FRACTIONAL_PLL != FPP_NULL);
    }
    FTK_IE_UNLESS_TEXT(atom != nullptr, kind.atom_check);
    const bool verbose = module->m_verbose_post_proc;

    int value = -1;
    cga_current_interface()->get_enum_data(atom, kind.parameter, &value);
    // Read before any move, so all comparisons use the setting as it stood before rotation.
    const FTK_CLOCKS_IPORT main_iport = kind.to_iport(value);

    FTK_DB_IPORT_IDX_SWAP_INFO_VECTOR moves;
    bool parameter_written = false;
    // A setting that selects no input follows none.
    auto write_parameter = [&](const FTK_CLOCKS_IPORT& iport, const char* line) {
        const int new_value = kind.to_value(iport.first, iport.second);
        FTK_IE_UNLESS_TEXT(new_value != -1, kind.value_check);
        cga_current_interface()->set_enum_data(atom, kind.parameter, new_value);
        if (verbose) ftk_msg_debug(line, kind.value_name(new_value).c_str());
        parameter_written = true;
    };
    for (CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        if (iterm == nullptr || !iterm->is_marked_connected() || iterm->get_source() == nullptr) continue;
        const DB_INPUT_PORT_TYPE port = ftk_clocks_kind_input(kind, iterm);
        if (port == DB_MAX_INPUT_PORT_TYPE) continue;
        const FPP_CELL* source_cell = ftk_clocks_cell_of(module, iterm->get_source()->get_my_node());
        FTK_IE_UNLESS(source_cell != NULL);
        // Inputs whose source is not placed yet are left as they are.
        if (source_cell->location() == nullptr) continue;
        const FTK_CLOCKS_IPORT current(port, iterm->get_literal_index());
        const FTK_CLOCKS_IPORT target = ftk_clocks_kind_target(kind, module, source_cell->location(),
                                                               PLL_OUTPUT_COUNTER, FRACTIONAL_PLL, current);
        if (verbose && kind.rotation_line_with_id) {
            ftk_msg_debug(kind.rotation_line, static_cast<int>(atom->get_id()), DB_INPUT_PORT_TYPE_STRING[current.first],
                          current.second, DB_INPUT_PORT_TYPE_STRING[target.first], target.second);
        } else if (verbose) {
            ftk_msg_debug(kind.rotation_line, DB_INPUT_PORT_TYPE_STRING[current.first], current.second,
                          DB_INPUT_PORT_TYPE_STRING[target.first], target.second);
        }
        if (current == target) continue;
        // Written at most once per atom, and never when the parameter selects no input.
        if (!parameter_written && main_iport.first != DB_MAX_INPUT_PORT_TYPE) {
            if (current == main_iport) {
                write_parameter(target, kind.main_port_line);
            } else if (target == main_iport) {
                // The input moving onto the main input's place becomes the new main, named by its
                // old port and index.
                write_parameter(current, kind.other_port_line);
            }
        }
        moves.push_back({iterm, target.first, target.second});
    }
    // Targets were all computed from the sources as they stood before any move, and the moves are
    // handed over as one batch.
    return ftk_clocks_rotate_iterms(atom, moves);
}

// Runs the kind's input rewiring on every atom of that kind, returning false if any failed; a skip
// returns true after a log line.
bool ftk_clocks_post_process_pll_outputs(const FTK_CLOCKS_PLL_INPUT_KIND& kind, bool skip, FTK_MODULE_CLOCKS* module) {
    if (skip) {
        ftk_msg_debug("%s", kind.skip_line);
        return true;
    }
    FTK_IE_UNLESS(module != NULL);
    if (module->m_verbose_post_proc) ftk_msg_debug("%s", kind.begin_line);
    const FITCC_DESIGN* design = module->get_fitcc_design();
    bool result = true;
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom == nullptr || !(atom->*kind.is_kind)()) continue;
        result = ftk_clocks_post_process_pll_output_inputs(kind, module, atom) && result;
    }
    if (module->m_verbose_post_proc) ftk_msg_debug("%s", kind.finish_line);
    return result;
}

}  // namespace

bool ftk_clocks_post_process_pll_extclk_output_parameters(FTK_MODULE_CLOCKS* module) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_skip = cfg_is_on("ftk_module_clocks_skip_pll_extclk_output_parameter_post_processing", false);
    // The switch is read on the first call and kept for the process.
    return ftk_clocks_post_process_pll_outputs(s_extclk_kind, s_skip, module);
}

// Rewires one external-clock output on its own, outside the full design scan.
bool ftk_clocks_post_process_pll_extclk_output_inputs(FTK_MODULE_CLOCKS* module, CDB_ATOM_NODE* pll_extclk_output_atom) {
    return ftk_clocks_post_process_pll_output_inputs(s_extclk_kind, module, pll_extclk_output_atom);
}

bool ftk_clocks_post_process_pll_dll_output_parameters(FTK_MODULE_CLOCKS* module) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_skip = cfg_is_on("ftk_module_clocks_skip_pll_dll_output_parameter_post_processing", false);
    // The switch is read on the first call and kept for the process.
    return ftk_clocks_post_process_pll_outputs(s_dll_kind, s_skip, module);
}

// Rewires one DLL output on its own, outside the full design scan.
bool ftk_clocks_post_process_pll_dll_output_cclk_inputs(FTK_MODULE_CLOCKS* module, CDB_ATOM_NODE* pll_dll_output_atom) {
    return ftk_clocks_post_process_pll_output_inputs(s_dll_kind, module, pll_dll_output_atom);
}
