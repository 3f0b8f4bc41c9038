// The merge comparer of Dralen and Mirtel transceiver atoms: atoms of one kind merge
// when their inputs and parameters agree, apart from the clock-generation block's clock
// selections, which the post-placement merge copies from the atom it keeps.
#pragma once

#include "host/cut/cut_compare_atoms.h"

class CUT_DRALEN_HSSI_MERGE_LEGALITY : public CUT_COMPARE_ATOMS {
public:
    MEM_CLASS_NEW_DELETE(CUT_DRALEN_HSSI_MERGE_LEGALITY)

    CUT_DRALEN_HSSI_MERGE_LEGALITY();

    bool is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_ENUM_DATA_ENUM id) const override;
    using CUT_COMPARE_ATOMS::is_valid_for_compare;
};
