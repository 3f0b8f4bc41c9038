// The family's gates for the host's conversion of block-RAM read and write enables:
// small logic cells named after the RAM, with fixed LUT masks.
#pragma once

#include "host/fsac/fsac_ram_enable_conversion_util.h"

class FTK_RAM_ENABLE_CONVERSION_UTIL : public FSAC_RAM_ENABLE_CONVERSION_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_RAM_ENABLE_CONVERSION_UTIL)

    ~FTK_RAM_ENABLE_CONVERSION_UTIL() override = default;
    FTK_RAM_ENABLE_CONVERSION_UTIL(const FTK_RAM_ENABLE_CONVERSION_UTIL&) = delete;
    FTK_RAM_ENABLE_CONVERSION_UTIL& operator=(const FTK_RAM_ENABLE_CONVERSION_UTIL&) = delete;

    // Creates the process's utility and hands it to the host.
    static void create_utility();

    CDB_ATOM_NODE* create_1_input_inverter_atom(CDB_ATOM_NODE* ram) override;
    CDB_ATOM_NODE* create_2_input_or_gate_atom(CDB_ATOM_NODE* ram) override;
    CDB_ATOM_NODE* create_4_input_or_gate_atom(CDB_ATOM_NODE* ram) override;
    CDB_ATOM_NODE* create_2_input_and_gate_atom(CDB_ATOM_NODE* ram) override;
    CDB_ATOM_NODE* create_dual_gate_atom(CDB_ATOM_NODE* ram) override;
    CDB_ATOM_NODE* create_dff_atom(CDB_ATOM_NODE* ram) override;
    CDB_ATOM_NODE* create_dffe_atom(CDB_ATOM_NODE* ram) override;

    // A new logic cell in the design, named from the RAM and `suffix`, in the RAM's
    // partition.
    CDB_ATOM_NODE* create_lcell_comb(CDB_ATOM_NODE* ram, const char* suffix);

private:
    FTK_RAM_ENABLE_CONVERSION_UTIL() = default;
    // With `family_checked`, a family without its own logic cell is an internal error.
    CDB_ATOM_NODE* create_gate(CDB_ATOM_NODE* ram, const char* suffix, uint64_t mask, bool family_checked);
};
