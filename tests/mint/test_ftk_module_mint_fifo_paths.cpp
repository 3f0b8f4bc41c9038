// The read-FIFO control paths and the I/O clock dividers of the memory-interface
// module's design stage, and the divider chaining after placement, on the test
// interface's netlist.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_interface.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;
using EDIT = std::function<void(DESIGN_BUILDER&)>;

// The module's own path steps, on the netlist alone.
FTK_TEST_MINT_INTERFACE_OPTIONS module_paths() {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.block = false;
    options.module_paths = true;
    return options;
}

std::string tree(const FPP_CELL* cell) {
    std::string text = cell->name();
    for (const FPP_REQUIREMENT& requirement : cell->requirements()) {
        const std::string name = requirement.name().name();
        if (name == "DDIO_OUT_LOW" || name == "DDIO_OUT_HIGH" || name == "FIFO_CTRL_FF") text += ":" + name;
    }
    if (cell->children().empty()) return text;
    text += "[";
    for (size_t i = 0; i < cell->children().size(); ++i) text += (i ? "," : "") + tree(cell->children()[i]);
    return text + "]";
}

// The blocks holding a path of that type, and the clusters each serves by DQSSIGS.
STRINGS blocks_with(const INTERFACE& t, FPP_SYMBOL path_type) {
    STRINGS result;
    for (FPP_CELL* block : t.design()->get_cells(t.mint()->DQS_LOGIC_BLOCK)) {
        if (block->children(path_type).empty()) continue;
        std::string text = tree(block) + " ->";
        for (const FPP_LINK& link : block->links(t.mint()->DQSSIGS))
            if (link.src() == block) text += " " + link.dst()->name();
        result.push_back(text);
    }
    return result;
}

// A read-FIFO read enable "fifo_re" of the read FIFOs "dqN~read_fifo" behind the DQ
// input registers, whose write enables come from the registers `writers` in turn ("" for none).
EDIT read_enable(const STRINGS& writers) {
    return [writers](DESIGN_BUILDER& b) {
        CDB_ATOM_NODE* fifo_re = b.add_atom(CDB_ATOM_BASIC_READ_FIFO_READ_ENABLE, "fifo_re");
        for (const std::string& writer : writers)
            if (!writer.empty()) b.add_atom(CDB_ATOM_BASIC_FF, writer.c_str());
        for (int i = 0; i < INTERFACE::NUM_DQ; ++i) {
            const std::string pin = "dq" + std::to_string(i);
            CDB_ATOM_NODE* fifo = b.add_atom(CDB_ATOM_BASIC_READ_FIFO, (pin + "~read_fifo").c_str());
            b.connect(b.atom((pin + "~ddio_in").c_str()), DB_OPORT_REGOUTHI, fifo, DB_IPORT_DATAIN);
            b.connect(fifo_re, DB_OPORT_READENABLEOUT, fifo, DB_IPORT_READENABLE);
            b.output(fifo, DB_OPORT_DATAOUT);
            const std::string& writer = writers[static_cast<size_t>(i) % writers.size()];
            if (writer.empty()) continue;
            b.connect(b.atom(writer.c_str()), DB_OPORT_Q, fifo, DB_IPORT_FIFO_DATAIN);
        }
    };
}

}  // namespace

TEST(FtkModuleMintFifoPaths, ControlPathsUnderTheBlockOfTheirIos) {
    struct CASE {
        const char* what;
        DEV_FAMILY_ENUM family;
        FTK_TEST_MINT_INTERFACE_OPTIONS options;
        EDIT edit;
        bool lfifo;
        STRINGS expected;
    };
    FTK_TEST_MINT_INTERFACE_OPTIONS no_bus = module_paths();
    no_bus.passed_steps = {"create_dqslb_mux_paths_cells", "create_dqslb_bus_path_cells"};
    const CASE cases[] = {
        {"the LFIFO in the block that serves its I/Os", DEV_FAMILY_DRALEN, module_paths(), {}, true,
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_VFIFO_PATH[vfifo],DQS_LOGIC_BLOCK_0_LEVELING_MUXES[cps0,cps1],"
          "DQS_LOGIC_BLOCK_0_LFIFO_PATH[lfifo]] -> dq0~CLUSTER dq1~CLUSTER dq2~CLUSTER dq3~CLUSTER"}},
        {"no block yet: a new one, one link per cluster; the DDIO outputs low then high", DEV_FAMILY_MIRTEL, no_bus,
         [](DESIGN_BUILDER& b) {
             for (const char* ddio : {"lfifo~lo", "lfifo~hi"}) b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, ddio);
             b.connect(b.atom("lfifo~lo"), DB_OPORT_DATAOUT, b.atom("lfifo"), DB_IPORT_LFIFO_DATAINLO);
             b.connect(b.atom("lfifo~hi"), DB_OPORT_DATAOUT, b.atom("lfifo"), DB_IPORT_LFIFO_DATAINHI);
             // A second read FIFO of dq0 on the LFIFO.
             b.connect(b.atom("lfifo"), DB_OPORT_LFIFO_RDATAEN, b.atom("dq0~userdes"), DB_IPORT_READENABLE);
         },
         true,
         {"DQS_LOGIC_BLOCK_1[DQS_LOGIC_BLOCK_1_LFIFO_PATH[lfifo,lfifo~lo:DDIO_OUT_LOW,lfifo~hi:DDIO_OUT_HIGH]]"
          " -> dq0~CLUSTER dq1~CLUSTER dq2~CLUSTER dq3~CLUSTER"}},
        {"the read enable with its one write-enable register", DEV_FAMILY_TORVIK, module_paths(),
         read_enable({"we_ff"}), false,
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_LEVELING_MUXES[cps0,cps1],"
          "DQS_LOGIC_BLOCK_0_FIFO_CTRL_PATH[fifo_re,we_ff:FIFO_CTRL_FF]]"
          " -> dq0~CLUSTER dq1~CLUSTER dq2~CLUSTER dq3~CLUSTER"}},
        {"no write enable driven: the read enable alone", DEV_FAMILY_TORVIK, module_paths(), read_enable({""}),
         false,
         {"DQS_LOGIC_BLOCK_0[DQS_LOGIC_BLOCK_0_LEVELING_MUXES[cps0,cps1],DQS_LOGIC_BLOCK_0_FIFO_CTRL_PATH[fifo_re]]"
          " -> dq0~CLUSTER dq1~CLUSTER dq2~CLUSTER dq3~CLUSTER"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        INTERFACE t(c.family, c.options, c.edit);
        ASSERT_NE(t.mint(), nullptr);
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        EXPECT_EQ(blocks_with(t, c.lfifo ? mint->DQSLB_LFIFO_PATH : mint->DQSLB_FIFO_CONTROL_PATH), c.expected);
        // The other family's stage does nothing.
        const size_t cells = t.design()->get_cells().size();
        EXPECT_TRUE(c.lfifo ? mint->create_dqslb_fifo_control_cells() : mint->create_dqslb_lfifo_path_cells());
        EXPECT_EQ(t.design()->get_cells().size(), cells);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintFifoPaths, FaultsAreInternalErrors) {
    struct CASE {
        const char* what;
        DEV_FAMILY_ENUM family;
        EDIT edit;
        const char* condition;
    };
    const CASE cases[] = {
        {"two write-enable drivers", DEV_FAMILY_TORVIK, read_enable({"we_a", "we_b"}),
         "mp_ddio_write_enable_atom == NULL || tmp_atom == mp_ddio_write_enable_atom"},
        {"an LFIFO enabling no read FIFO", DEV_FAMILY_DRALEN,
         [](DESIGN_BUILDER& b) { b.add_atom(CDB_ATOM_BASIC_LFIFO, "lfifo_b"); }, "!lfifo_dsts.empty()"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        FTK_TEST_MINT_INTERFACE_OPTIONS options = module_paths();
        options.may_fail = true;
        INTERFACE t(c.family, options, c.edit);
        EXPECT_FALSE(t.built());
        const std::vector<MSG_INTERNAL_ERROR_RECORD> errors = t.capture().internal_errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.front().condition, c.condition);
    }
}
