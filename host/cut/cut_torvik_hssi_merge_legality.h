// The merge comparer of transceiver atoms: atoms of one kind merge when their inputs
// and parameters agree, apart from the clock-generation block's clock selections,
// which the post-placement merge copies from the atom it keeps, and what marks the
// logical channel an atom came from: its channel number, the dummy-channel flag and
// a serializer's inputs. Serializers that share a block are never merged, so only
// their settings must agree.
#pragma once

#include "host/cut/cut_compare_atoms.h"

class CUT_TORVIK_HSSI_MERGE_LEGALITY : public CUT_COMPARE_ATOMS {
public:
    MEM_CLASS_NEW_DELETE(CUT_TORVIK_HSSI_MERGE_LEGALITY)

    CUT_TORVIK_HSSI_MERGE_LEGALITY();

    bool is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_ENUM_DATA_ENUM id) const override;
    bool is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_INT_DATA_ENUM id) const override;
    bool is_valid_for_compare(CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE port_type, unsigned short index,
                              CUT_COMPARE_CHECK_TYPE check_type) const override;
};

// Whether the transceiver comparers compare the parameter: the CGB's clock selections
// are left to the merge. Both families' comparers share the rule.
bool cut_hssi_merge_compares_parameter(CGA_ENUM_DATA_ENUM id);
