// The read-data FIFO control of a DQS group, put under the DQS logic block of the I/Os
// it serves: the LFIFO with its DDIO outputs on Dralen and Mirtel, the read FIFOs' read
// enable with their write-enable register on Torvik. One algorithm, a row per family kind.
#include <list>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_arch.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cut/cut_atom_util.h"
#include "host/fpp/fpp_cell.h"

namespace {

struct FTK_MINT_FIFO_PATH_KIND {
    // Called on the module's architecture object; when it returns false this kind is skipped and
    // the build returns true.
    bool (FTK_MODULE_MINT_ARCH::*has_path)();
    bool (CDB_ATOM_NODE::*is_seed)() const;
    // Output port of the seed whose fan-out gives the FIFO atoms the path serves.
    DB_OUTPUT_PORT_TYPE seed_oport;
    bool (CDB_ATOM_NODE::*is_dst)() const;
    const char* dst_condition;
    FPP_SYMBOL FTK_MODULE_MINT::*path_type;
    const char* path_suffix;
    FPP_SYMBOL FTK_MODULE_MINT::*seed_type;
    const char* seed_condition;
    const char* dsts_condition;
    // The FIFO-control kind: the FIFOs' common write enable joins the path.
    bool write_enable;
};

// LFIFO kind: each seed is an LFIFO atom, every atom on its read-data-enable output must be an
// input FIFO of the user deserializer, and the LFIFO's DDIO outputs join the path.
const FTK_MINT_FIFO_PATH_KIND s_lfifo_path = {
    &FTK_MODULE_MINT_ARCH::has_lfifo_path,
    &CDB_ATOM_NODE::is_lfifo,
    DB_OPORT_LFIFO_RDATAEN,
    &CDB_ATOM_NODE::is_ir_fifo_userdes,
    "read_fifo_atom && read_fifo_atom->is_ir_fifo_userdes()",
    &FTK_MODULE_MINT::DQSLB_LFIFO_PATH,
    "_LFIFO_PATH",
    &FTK_MODULE_MINT::LFIFO,
    "lfifo_atom",
    "!lfifo_dsts.empty()",
    false,
};

// Read-enable kind: each seed is a read-FIFO read enable, every atom on its read-enable output
// must be a read FIFO, and the register feeding those FIFOs' data input joins the path.
const FTK_MINT_FIFO_PATH_KIND s_fifo_control_path = {
    &FTK_MODULE_MINT_ARCH::has_fifo_control_path,
    &CDB_ATOM_NODE::is_read_fifo_read_enable,
    DB_OPORT_READENABLEOUT,
    &CDB_ATOM_NODE::is_read_fifo,
    "fifo_atom && fifo_atom->is_read_fifo()",
    &FTK_MODULE_MINT::DQSLB_FIFO_CONTROL_PATH,
    "_FIFO_CTRL_PATH",
    &FTK_MODULE_MINT::READ_FIFO_READ_ENABLE,
    "fifo_re_atom",
    "!fifo_re_dsts.empty()",
    true,
};

// Orders cells by id, so the set of I/O cells iterates in the same order each run and the DQSSIGS
// links are made in that order.
struct FTK_CELL_ID_LESS {
    bool operator()(const FPP_CELL* a, const FPP_CELL* b) const { return a->id() < b->id(); }
};

// The LFIFO's DDIO outputs, low before high.
struct FTK_MINT_LFIFO_DDIO {
    DB_INPUT_PORT_TYPE port;
    FTK_LOC_IDX_TYPE index;
};
// Walked in order, so the low DDIO cell is created and gets its low requirement before the high
// one.
const FTK_MINT_LFIFO_DDIO s_lfifo_ddios[] = {
    {DB_IPORT_LFIFO_DATAINLO, FTK_LOC_IDX_LOW},
    {DB_IPORT_LFIFO_DATAINHI, FTK_LOC_IDX_HIGH},
};

// For each seed atom of the kind, collects the I/O cells its FIFOs feed. It then finds the one DQS
// logic block cell they share or makes a new one, and hangs a path cell under it. The path cell
// holds the seed cell plus its DDIO cells or its write-enable cell. It always returns true;
// inconsistencies surface only through the internal-error checks.
bool ftk_mint_create_fifo_path_cells(FTK_MODULE_MINT& mint, const FTK_MINT_FIFO_PATH_KIND& kind) {
    if (!(mint.m_arch->*kind.has_path)()) return true;
    // Taken first: making a cell takes its atom off the ledger.
    std::vector<CDB_ATOM_NODE*> seeds;
    // Null entries in the map are skipped.
    for (const auto& entry : mint.m_unclustered_mint_atom_map) {
        if (entry.second != nullptr && (entry.second->*kind.is_seed)()) seeds.push_back(entry.second);
    }

    for (CDB_ATOM_NODE* seed : seeds) {
        FTK_IE_UNLESS_TEXT(seed != NULL, kind.seed_condition);
        const CUT_ATOM_VECTOR dsts = CUT_ATOM_UTIL::get_atoms_via_atom_oterm(seed, kind.seed_oport);
        FTK_IE_UNLESS_TEXT(!dsts.empty(), kind.dsts_condition);

        std::set<FPP_CELL*, FTK_CELL_ID_LESS> io_cells;
        FPP_CELL* dqslb_cell = nullptr;
        CDB_ATOM_NODE* mp_ddio_write_enable_atom = nullptr;
        for (CDB_ATOM_NODE* dst : dsts) {
            FTK_IE_UNLESS_TEXT(dst != NULL && (dst->*kind.is_dst)(), kind.dst_condition);
            FPP_CELL* io_cell = mint.get_io_cell(mint.get_cell_of_atom(dst));
            // A FIFO whose input path the I/O module could not cluster (a DDIO input behind a
            // delay chain no I/O configuration sets) is the user's; that module reports its
            // unclustered atoms (184018).
            if (io_cell == nullptr) continue;
            io_cells.insert(io_cell);
            // First looks for a DQS logic block near the I/O cell itself, then near the DQS config
            // cell that serves that I/O.
            FPP_CELL* found = mint.get_nearest_dqslb_cell(io_cell);
            if (found == nullptr) {
                FPP_CELL* dqs_config_cell = mint.get_dqs_config_for_io(io_cell);
                if (dqs_config_cell != nullptr) found = mint.get_nearest_dqslb_cell(dqs_config_cell);
            }
            if (found != nullptr) {
                // Every FIFO of one seed must lead to the same DQS logic block; the first one
                // found is kept and later ones are checked against it.
                FTK_IE_UNLESS_TEXT(dqslb_cell == NULL || dqslb_cell == found,
                                   "More than one DQSLB is associated with a READ FIFO READ ENABLE");
                dqslb_cell = found;
            }
            if (!kind.write_enable) continue;
            // The atom driving each read FIFO's data input is the write-enable candidate; every
            // FIFO of the seed must share the same one, and FIFOs with no driver are skipped.
            CDB_ATOM_NODE* tmp_atom = get_atom_via_atom_iterm(dst, DB_IPORT_FIFO_DATAIN);
            if (tmp_atom == nullptr) continue;
            FTK_IE_UNLESS(mp_ddio_write_enable_atom == NULL || tmp_atom == mp_ddio_write_enable_atom);
            mp_ddio_write_enable_atom = tmp_atom;
        }

        // When no destination led to an existing block, a new one is made and linked through
        // DQSSIGS to each collected I/O cell. If every destination was skipped, the set is empty
        // and the new block gets no links.
        if (dqslb_cell == nullptr) {
            dqslb_cell = mint.create_new_dqslb_cell();
            for (FPP_CELL* io_cell : io_cells)
                FPP_LINK::create_unless_exists(dqslb_cell, mint.DQSSIGS, io_cell, mint.DQSSIGS, std::vector<FPP_SYMBOL>());
        }
        FTK_IE_UNLESS_TEXT(dqslb_cell != NULL, "dqslb_cell");

        // The path cell is named after its block plus the kind suffix: a block named D3 gives
        // D3_LFIFO_PATH.
        FPP_CELL* path = mint.create_cell(mint.*kind.path_type, dqslb_cell->name() + kind.path_suffix);
        dqslb_cell->add_child(path);
        path->add_child(mint.create_cell(mint.*kind.seed_type, seed));
        if (!kind.write_enable) {
            for (const FTK_MINT_LFIFO_DDIO& ddio : s_lfifo_ddios) {
                // Follows each LFIFO data input back to the data output that drives it; only a
                // DDIO output there becomes a cell, tagged low or high from the table entry.
                CDB_ATOM_NODE* ddio_atom = get_atom_via_atom_iterm_oterm(seed, ddio.port, DB_OPORT_DATAOUT);
                if (ddio_atom == nullptr || !ddio_atom->is_ddio_out()) continue;
                FPP_CELL* ddio_cell = mint.create_cell(mint.DDIO_OUT, ddio_atom);
                path->add_child(ddio_cell);
                mint.add_high_low_requirement_to_cell(ddio_cell, ddio.index);
            }
        } else if (mp_ddio_write_enable_atom != nullptr) {
            FPP_CELL* mp_ddio_out_cell = nullptr;
            // A plain register gets a FIFO_CTRL_FF requirement, matching the resource
            // add_dqslb_control_path_resources puts on DDIO outputs of FIFO control paths. A DDIO
            // output is taken without one, and any other kind fails the check below.
            if (mp_ddio_write_enable_atom->is_ff()) {
                mp_ddio_out_cell = mint.create_cell(mint.FF, mp_ddio_write_enable_atom);
                mp_ddio_out_cell->add_requirement(FPP_REQUIREMENT(mint.FIFO_CTRL_FF, FPP_NULL, 1, 0));
            } else if (mp_ddio_write_enable_atom->is_ddio_out()) {
                mp_ddio_out_cell = mint.create_cell(mint.DDIO_OUT, mp_ddio_write_enable_atom);
            }
            FTK_IE_UNLESS_TEXT(mp_ddio_out_cell != NULL, "mp_ddio_out_cell");
            path->add_child(mp_ddio_out_cell);
        }
    }
    return true;
}

}  // namespace

// Builds the LFIFO paths; it does nothing on architectures without them.
bool FTK_MODULE_MINT::create_dqslb_lfifo_path_cells() { return ftk_mint_create_fifo_path_cells(*this, s_lfifo_path); }

// Builds the FIFO control paths for read-FIFO read enables; it does nothing on architectures
// without them.
bool FTK_MODULE_MINT::create_dqslb_fifo_control_cells() {
    return ftk_mint_create_fifo_path_cells(*this, s_fifo_control_path);
}
