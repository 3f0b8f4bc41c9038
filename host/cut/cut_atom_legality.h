// The per-atom legality checker: whether one atom by itself is a configuration the
// device family can implement.
#pragma once

#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class HDB_CMP_ACTION_PT_INSTANCE;

// The flow a check is made for.
enum CUT_ATOM_LEGALITY_FLOW : int {
    CUT_ATOM_LEGALITY_FLOW_FITTER = 2,
};

class CUT_ATOM_LEGALITY {
public:
    MEM_CLASS_NEW_DELETE(CUT_ATOM_LEGALITY)

    // A family the device database does not know is an internal error.
    CUT_ATOM_LEGALITY(HDB_CMP_ACTION_PT_INSTANCE* instance, DEV_FAMILY_ENUM family);
    CUT_ATOM_LEGALITY(const CUT_ATOM_LEGALITY&) = delete;
    CUT_ATOM_LEGALITY& operator=(const CUT_ATOM_LEGALITY&) = delete;

    HDB_CMP_ACTION_PT_INSTANCE* get_instance() const { return m_instance; }
    DEV_FAMILY_ENUM get_family() const { return m_family; }

    // False when the atom is a primitive of another family or breaks a rule of its
    // kind: a logic cell whose datag a signal drives outside extended-LUT mode, in
    // extended-LUT mode on a family without it or while it uses its adder, or using
    // its share chain outside shared-arithmetic mode; a register in a mode the family lacks or with
    // both load-data inputs connected; a LUT-RAM cell on a family without LUT-RAM. A
    // null atom is an internal error.
    bool check_atom(const CDB_ATOM_NODE* atom, CUT_ATOM_LEGALITY_FLOW flow) const;

private:
    bool check_lcell_comb(const CDB_ATOM_NODE* atom) const;
    bool check_ff(const CDB_ATOM_NODE* atom) const;

    HDB_CMP_ACTION_PT_INSTANCE* m_instance;
    DEV_FAMILY_ENUM m_family;
};
