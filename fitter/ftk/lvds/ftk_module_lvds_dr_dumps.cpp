/*
 * Debug dumps for the LVDS module. They cover an atom netlist writer and tab-separated text dumps
 * of element locations, IO cluster pads, and the DPA clock trees built by the tree code. Each text
 * dump opens a stem.dump file through a unique_ptr whose deleter calls fclose, so the file closes
 * when the writing method returns. The DPA clock tree dump runs once per tree: it truncates the
 * file on the first call and appends on later calls, and each call writes its own header followed
 * by a blank-line separator.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"

namespace {

struct FTK_LVDS_DUMP_FILE_CLOSER {
    void operator()(FILE* file) const { std::fclose(file); }
};
// Closed also when an internal error leaves the dump half written.
using FTK_LVDS_DUMP_FILE = std::unique_ptr<FILE, FTK_LVDS_DUMP_FILE_CLOSER>;

// The append flag is passed through to fio_open_dump_file. For example, stem x opens x.dump.
FTK_LVDS_DUMP_FILE ftk_lvds_open_dump(const char* stem, bool append) {
    return FTK_LVDS_DUMP_FILE(fio_open_dump_file(stl_sprintf("%s.%s", stem, "dump"), append));
}

// The location payload is narrowed to int so it matches the %d fields.
int ftk_lvds_payload(const FPP_LOCATION* location) { return static_cast<int>(location->payload()); }

}  // namespace

// Writes the current atom netlist to a file named after the compile, the name and the number. For
// example, compile top, name pre and number 3 give top_pre_3.abo, passed through
// fio_safe_file_name.
void FTK_MODULE_LVDS_DR_MT_IMPL::dump_netlist(const char* name, int number) const {
    CUT_ATOM_DUMPER dumper(m_env->get_chip_db_entry());
    // The revision names the file but never its folder.
    const std::string file_name = fio_safe_file_name(stl_sprintf(
        "%s_%s_%s.%s", m_env->get_cmp()->get_compile_name(), name, gen_itoa(number, 10).c_str(), "abo"));
    ftk_msg_debug("Dumping atom netlist for %s with id %d to %s", name, number, fio_dump_file_path(file_name).c_str());
    dumper.dump_current_atom_netlist(file_name, true);
}

// Writes a header and then one line per location, holding its name and its payload.
void FTK_MODULE_LVDS_DR_MT_IMPL::debug_dump_element_common(const char* stem,
                                                           const FTK_LVDS_VECTOR<FPP_LOCATION*>& locations) const {
    FTK_LVDS_DUMP_FILE file = ftk_lvds_open_dump(stem, false);
    my_fprintf(file.get(), "Element\tGID\n");
    for (const FPP_LOCATION* location : locations)
        my_fprintf(file.get(), "%s\t%d\n", location->cname(), ftk_lvds_payload(location));
}

// Writes one line per IO cluster: its single FIFO USERDES child plus its pads. When the cluster
// has exactly two pads and exactly one of them is negative, both pads are written as a positive
// and negative pair.
void FTK_MODULE_LVDS_DR_MT_IMPL::debug_dump_element(const char* stem,
                                                    const FTK_LVDS_VECTOR<FPP_LOCATION*>& io_clusters) const {
    FTK_LVDS_DUMP_FILE file = ftk_lvds_open_dump(stem, false);
    my_fprintf(file.get(), "Element\tGID\tPAD\tPAD_GID\tNEG_PAD\tNEG_PAD_GID\n");
    const FPP_SYMBOL pad_type = get_fpp_symbol(DEV_ELEMENT_IO_PAD);
    for (FPP_LOCATION* io_cluster : io_clusters) {
        const std::vector<FPP_LOCATION*> fifos = io_cluster->children_of_type(m_ir_fifo_userdes_symbol);
        // Every cluster must have exactly one FIFO USERDES child and at most two IO pads.
        FTK_IE_UNLESS_TEXT(fifos.size() == 1,
                           "(children.size() == 1)  \"Expect 1 FIFO USERDES in every IO Cluster with DIFF_IO_OUT\"");
        const FPP_LOCATION* fifo = fifos.front();
        const std::vector<FPP_LOCATION*> pads = io_cluster->children_of_type(pad_type);
        FTK_IE_UNLESS_TEXT(pads.size() <= 2,
                           "(children.size() <= 2)  \"Expect 2 IO_PADs in every IO Cluster with DIFF_IO_OUT\"");
        const FPP_LOCATION* neg_pad = nullptr;
        // neg_pad ends up as the last negative pad found, and negatives counts all of them.
        int negatives = 0;
        for (FPP_LOCATION* pad : pads) {
            if (!pad->has_resource(m_negative_pad_symbol)) continue;
            neg_pad = pad;
            ++negatives;
        }
        if (pads.size() == 2 && negatives == 1) {
            // The positive pad is whichever of the two pads is not the negative one.
            const FPP_LOCATION* pos_pad = pads[0] == neg_pad ? pads[1] : pads[0];
            my_fprintf(file.get(), "%s\t%d\t%s\t%d\t%s\t%d\n", fifo->cname(), ftk_lvds_payload(fifo), pos_pad->cname(),
                       ftk_lvds_payload(pos_pad), neg_pad->cname(), ftk_lvds_payload(neg_pad));
        } else if (!pads.empty()) {
            // A pair without exactly one negative pad is written as a single pad.
            my_fprintf(file.get(), "%s\t%d\t%s\t%d\n", fifo->cname(), ftk_lvds_payload(fifo), pads[0]->cname(),
                       ftk_lvds_payload(pads[0]));
        } else {
            // A cluster without pads writes only its FIFO.
            my_fprintf(file.get(), "%s\t%d\n", fifo->cname(), ftk_lvds_payload(fifo));
        }
    }
}

// Appends one tree block to the dump. Index 0 of dpa_gids is the start route element, written with
// its coordinates next to the PLL DPA output. The later indices are SERDES DPA block gids, written
// by location name.
void FTK_MODULE_LVDS_DR::debug_dump_dpa_clock_tree(unsigned pll_dpa_output_gid, int block_index,
                                                   std::vector<unsigned>* dpa_gids, bool first_call) {
    FTK_LVDS_DUMP_FILE file = ftk_lvds_open_dump("ftk_module_lvds_dr_dpa_clock_tree_debug", !first_call);
    my_fprintf(file.get(), "PLL_DPA_OUTPUT\tDPA_TREE_RE\tSERDES_DPA\n");
    const FPP_LOCATION* pll_dpa_out_location = m_fpp_device->location_by_payload(pll_dpa_output_gid, false);
    for (size_t k = 0; k < dpa_gids->size(); ++k) {
        const unsigned temp_gid = (*dpa_gids)[k];
        FTK_IE_UNLESS_TEXT(temp_gid != DEV_ILLEGAL_GLOBAL_ID, "temp_gid!=DEV_ILLEGAL_GLOBAL_ID  \"\"");
        if (k == 0) {
            const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(temp_gid);
            FTK_IE_UNLESS_TEXT(re != NULL,
                               "re!=NULL  \"DYGR_route_element missing from DYGR_route_info given an RE gid.\"");
            my_fprintf(file.get(), "%s (id=%d, gid=%d)\tDPACLKTREE_X%d_Y%d_N%d (gid=%d)\t\n",
                       pll_dpa_out_location->cname(), block_index, ftk_lvds_payload(pll_dpa_out_location),
                       static_cast<int>(re->get_x()), static_cast<int>(re->get_y()), re->get_z(),
                       static_cast<int>(temp_gid));
            // Only the first entry is a route element, so the code moves straight on to the DPA
            // entries.
            continue;
        }
        const FPP_LOCATION* dpa_location = m_fpp_device->location_by_payload(temp_gid, false);
        my_fprintf(file.get(), "\t\t%s (gid=%d)\n", dpa_location->cname(), ftk_lvds_payload(dpa_location));
    }
    my_fprintf(file.get(), "\n\n");
}
