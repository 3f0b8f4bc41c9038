// The I/O clock dividers of the die form physical chains, each divider's master output
// reaching the next divider. After placement the dividers of one DQ group are chained
// in that order, from the one nearest the head of its physical chain down.
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"

namespace {

// The search for a divider's slave widens in these steps; farther than the last, the
// divider ends its chain.
constexpr int s_slave_search_depths[] = {4, 6, 8, 10, 12};

// Cleared by every build of the periphery device: a later compile in the same process
// may run on another device, whose dividers have other GIDs and chains.
bool s_io_clkdiv_order_is_current = false;

}  // namespace

void FTK_MODULE_MINT::setup_io_clkdiv_location_ordering(FTK_HASH_MAP<unsigned, int>& clkdiv_to_idx_hash) {
    const FTK_PROFILE_BIN bin("FTK_MODULE_MINT::setup_io_clkdiv_location_ordering");
    clkdiv_to_idx_hash.clear();
    const std::vector<FPP_LOCATION*> io_clk_div_locs = m_fpp_device->locations(IO_CLOCK_DIVIDER);
    FTK_HASH_MAP<unsigned, unsigned> slave_to_master_hash;
    std::vector<unsigned> chain_ends;

    for (FPP_LOCATION* io_clk_div_loc : io_clk_div_locs) {
        const DEV_GLOBAL_ID io_clk_div_gid = get_gid_from_fpp_location(io_clk_div_loc);
        FTK_IE_UNLESS_TEXT(io_clk_div_gid != DEV_ILLEGAL_GLOBAL_ID, "io_clk_div_gid!= DEV_ILLEGAL_GLOBAL_ID");
        const DEV_GLOBAL_ID slaveout_gid = get_oport_re_gid_from_block_gid(io_clk_div_gid, DB_OPORT_MASTEROUT);
        FTK_IE_UNLESS(slaveout_gid != DEV_ILLEGAL_GLOBAL_ID);

        std::vector<unsigned> slave_re_gids;
        int depth = 0;
        for (int max_depth : s_slave_search_depths) {
            depth = max_depth;
            collect_res_in_fanout_by_type(slaveout_gid, DEV_ELEMENT_IO_CLOCK_DIVIDER_MASTER_IN, max_depth,
                                          slave_re_gids);
            if (!slave_re_gids.empty()) break;
        }
        if (slave_re_gids.size() > 1) FTK_IE("Couldn't setup I/O clock div ordering properly");

        if (slave_re_gids.size() == 1) {
            const DEV_GLOBAL_ID slave_block_gid =
                get_block_gid_from_re_gid(slave_re_gids.front(), DEV_ELEMENT_IO_CLOCK_DIVIDER);
            FPP_LOCATION* slave_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(slave_block_gid));
            FTK_IE_UNLESS(slave_loc && slave_loc->has_type(IO_CLOCK_DIVIDER));
            if (m_debug) {
                ftk_msg_debug("FTK_MODULE_MINT - Found Slave CLKDIV for %s in %d hops -- Slave was %s",
                              io_clk_div_loc->cname(), depth, slave_loc->cname());
            }
            FTK_IE_UNLESS(slave_to_master_hash.find(slave_block_gid) == slave_to_master_hash.end());
            slave_to_master_hash[slave_block_gid] = io_clk_div_gid;
        } else {
            if (m_debug) ftk_msg_debug("FTK_MODULE_MINT - No Slave CLKDIV found for %s ", io_clk_div_loc->cname());
            chain_ends.push_back(io_clk_div_gid);
        }
    }

    for (unsigned chain_end : chain_ends) {
        unsigned io_clkdiv_gid = chain_end;
        for (int index = 0;; ++index) {
            FTK_IE_UNLESS(clkdiv_to_idx_hash.find(io_clkdiv_gid) == clkdiv_to_idx_hash.end());
            clkdiv_to_idx_hash[io_clkdiv_gid] = index;
            auto master = slave_to_master_hash.find(io_clkdiv_gid);
            if (master == slave_to_master_hash.end()) break;
            io_clkdiv_gid = master->second;
        }
    }
    FTK_IE_UNLESS(clkdiv_to_idx_hash.size() == io_clk_div_locs.size());
}

int FTK_MODULE_MINT::get_io_clkdiv_loc_index(FPP_LOCATION* io_clk_div_loc) {
    FTK_IE_UNLESS(io_clk_div_loc && io_clk_div_loc->type() == IO_CLOCK_DIVIDER);
    static FTK_HASH_MAP<unsigned, int> clkdiv_to_idx_hash;
    if (!s_io_clkdiv_order_is_current) {
        setup_io_clkdiv_location_ordering(clkdiv_to_idx_hash);
        s_io_clkdiv_order_is_current = true;
    }
    auto query = clkdiv_to_idx_hash.find(static_cast<unsigned>(get_gid_from_fpp_location(io_clk_div_loc)));
    FTK_IE_UNLESS(query != clkdiv_to_idx_hash.end());
    return query->second;
}

bool FTK_MODULE_MINT::do_post_process_io_clk_divider_chaining(FPP_CELL& dq_group_cell) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_skip_io_clkdiv_fixup = cfg_is_on("ftk_module_mint_skip_io_clkdiv_fixup", false);
    if (s_skip_io_clkdiv_fixup || dq_group_cell.location() == nullptr) return true;
    const std::vector<FPP_CELL*> io_clkdiv_cells = dq_group_cell.descendants(IO_CLOCK_DIVIDER);
    if (io_clkdiv_cells.size() < 2) return true;

    // Negated, so that the divider nearest the head of the physical chain comes first.
    FTK_MAP<int, FPP_CELL*> io_clkdiv_by_index;
    for (FPP_CELL* io_clkdiv_cell : io_clkdiv_cells) {
        io_clkdiv_by_index[-get_io_clkdiv_loc_index(io_clkdiv_cell->location())] = io_clkdiv_cell;
    }
    int position = 0;
    for (const auto& entry : io_clkdiv_by_index) {
        const FPP_LOCATION* loc = entry.second->location();
        ftk_msg_debug("\t%s %d: IO_CLKDIV Cell ID %d, (%d, %d)", position == 0 ? "MASTER" : "SLAVE", position,
                      entry.second->id(), loc->x(), loc->y());
        ++position;
    }

    CDB_ATOM_OTERM* group_clk_src_oterm = nullptr;
    const bool can_rewire = can_rewire_io_clk_dividers(io_clkdiv_by_index, &group_clk_src_oterm);
    FTK_IE_UNLESS(can_rewire && group_clk_src_oterm != NULL);

    // A daisy chain: each divider drives the next, not every one from the master.
    FPP_CELL* previous = nullptr;
    for (const auto& entry : io_clkdiv_by_index) {
        if (previous == nullptr) {
            rewire_io_clkdiv_master(entry.second, group_clk_src_oterm);
        } else {
            rewire_io_clkdiv_master_to_slave(previous, entry.second);
        }
        previous = entry.second;
    }
    return true;
}

void ftk_mint_forget_io_clkdiv_order() { s_io_clkdiv_order_is_current = false; }
