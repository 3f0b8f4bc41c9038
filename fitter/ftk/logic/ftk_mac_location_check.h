// The DSP location check: the design uses no more DSP blocks than the device has, no
// two DSP atoms are locked to one block, and the locked atoms of a DSP chain fit one
// column of consecutive blocks. It only reads the netlist and posts user errors.
#pragma once

#include <string>

#include "fitter/ftk/expert/ftk_main.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class FITCC_ENV;
class FMAIN_LOCATION_CONSTRAINT;

class FTK_EXPORT FTK_MAC_LOCATION_CHECK {
public:
    MEM_CLASS_NEW_DELETE(FTK_MAC_LOCATION_CHECK)

    FTK_MAC_LOCATION_CHECK(FITCC_ENV* env, const char* phase_name);
    ~FTK_MAC_LOCATION_CHECK();
    FTK_MAC_LOCATION_CHECK(const FTK_MAC_LOCATION_CHECK&) = delete;
    FTK_MAC_LOCATION_CHECK& operator=(const FTK_MAC_LOCATION_CHECK&) = delete;

    bool work(bool check_block_count);

    bool check_mac_block_usage() const;
    bool check_for_constraint_overlap() const;
    void print_illegal_mac_overlap(const CDB_ATOM_NODE* atom_node1, const CDB_ATOM_NODE* atom_node2,
                                   const FMAIN_LOCATION_CONSTRAINT& constraint) const;
    bool check_chain_location_constraint_legality() const;
    void print_illegal_chain_message(int atom_node_id) const;
    bool is_dsp_chain_head(const CDB_ATOM_NODE* atom_node) const;
    CDB_ATOM_NODE* get_next_atom_in_dsp_chain(const CDB_ATOM_NODE* atom_node) const;
    CDB_ATOM_NODE* get_next_atom_in_complex_chain_mode(const CDB_ATOM_NODE* atom_node) const;
    // x and y are -1 unless the atom is locked exactly; then `atom_id`, when given,
    // takes its id.
    void get_x_y_locked_constraint_of_mac(const CDB_ATOM_NODE* atom_node, int& x, int& y, int* atom_id) const;

private:
    FITCC_ENV* m_env;
    std::string m_phase_name;
    int m_fake_device_count;
};
