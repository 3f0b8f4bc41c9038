// Building blocks for the memory-interface checks before placement: pins with I/O standards, a
// strobe pair on a device pad pair, a negative strobe pad in a cluster of its own,
// termination control block ids on clusters, and a bare module whose device and design
// hold only counted DLL and DQ group locations and cells. For the library's tests only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/dev/dev_enums.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_mint_module.h"

class DESIGN_BUILDER;

// The interface's DLL side (ftk_test_add_mint_dll_atoms) clocking both clock phase
// selects through "ldc0" and setting the DQS delay chain: what the module's own DQ group
// build reads.
void ftk_test_clock_mint_block(DESIGN_BUILDER& b);
// The user's I/O standard assignment of the pin.
void ftk_test_set_mint_io_standard(DESIGN_BUILDER& b, const std::string& pin, DEV_IO_STANDARD_ENUM standard);
// The interface's "dqs" on the positive pad `pos_pin` ("PIN_B7") and "dqs_n" on the one
// after it, its device complement: the negative strobe is then known.
void ftk_test_place_mint_strobe_pair(DESIGN_BUILDER& b, const char* pos_pin, const char* neg_pin);
// "dqs_n" leaves the strobe's differential input buffer for an input buffer
// "dqs_n~input" of its own, so that the I/O module clusters it apart.
void ftk_test_separate_mint_ndqs(DESIGN_BUILDER& b);
// An RZQ input pin `rzq` on the pad `rzq_pad` with its calibration atom "<rzq>|cal",
// terminating the interface's DQ pin `dq` through the logic atom "<dq>|oct": the
// termination module then gives the pin's cluster its control block's id.
void ftk_test_add_mint_oct_block(DESIGN_BUILDER& b, const std::string& rzq, const char* rzq_pad, const std::string& dq);
// The requirement the termination module gives a cluster served by control block `id`.
void ftk_test_add_oct_cal_block_id(FPP_CELL* io_cluster, int64_t id);

// The module of a family on an empty periphery device and design: a test adds DLL and
// DQ group locations and cells, each DQ group of the mode it names, and runs the checks.
class FTK_TEST_MINT_CAPACITY {
public:
    explicit FTK_TEST_MINT_CAPACITY(DEV_FAMILY_ENUM family);
    ~FTK_TEST_MINT_CAPACITY();
    FTK_TEST_MINT_CAPACITY(const FTK_TEST_MINT_CAPACITY&) = delete;
    FTK_TEST_MINT_CAPACITY& operator=(const FTK_TEST_MINT_CAPACITY&) = delete;

    FTK_MODULE_MINT* mint() const { return m_mint; }
    FTK_TEST_MINT_MODULE_FIXTURE& fixture() { return m_fixture; }
    void add_dll_locations(int count);
    void add_group_locations(FTK_DQS_MODE mode, int count);
    void add_dll_cells(int count);
    // Groups without pads.
    void add_group_cells(FTK_DQS_MODE mode, int count);
    // A group with a strobe cluster of `strobe_pads` pads (linked to a DQS logic block's
    // DQSIN) and `dq_pads` single-pad DQ clusters.
    FPP_CELL* add_group_with_pads(FTK_DQS_MODE mode, int strobe_pads, int dq_pads);

private:
    FTK_TEST_MINT_MODULE_FIXTURE m_fixture;
    std::unique_ptr<FPP_DESIGN> m_design;
    FTK_MODULE_MINT* m_mint = nullptr;
};
