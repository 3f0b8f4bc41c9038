// RAM operations of the pre-fit stage: location check, ground address lines, break-up
// into physical blocks and data-input duplication. Recording stand-ins.
#pragma once

#include <vector>

#include "host/fsac/fsac_op.h"

// Only declared: the lists below hold pointers to them.
class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;

// post_fit, recorded as the argument, tells the pre-fit and post-fit runs apart in the trace.
class FSAC_RAM_LOCATION_CHECK : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_RAM_LOCATION_CHECK)
    FSAC_RAM_LOCATION_CHECK(FITCC_ENV* env, bool post_fit)
        : FSAC_OP(env, "FSAC_RAM_LOCATION_CHECK"), m_post_fit(post_fit) {}
    bool work();

private:
    // Set once at construction; the class has no setter.
    bool m_post_fit;
};

// Records only its class name; the lists and counters below start empty and zero for each object.
class FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP)
    explicit FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP(FITCC_ENV* env)
        : FSAC_OP(env, "FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP") {}
    bool work();

private:
    using ATOM_LIST = std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;
    using ITERM_LIST = std::vector<CDB_ATOM_ITERM*, MEM_STL_ALLOCATOR<CDB_ATOM_ITERM*>>;

    ATOM_LIST m_single_port_rams;
    ATOM_LIST m_dual_port_rams;
    ATOM_LIST m_roms;
    ATOM_LIST m_lut_rams;
    ITERM_LIST m_port_a_address_inputs;
    ITERM_LIST m_port_b_address_inputs;
    ITERM_LIST m_grounded_inputs;
    ATOM_LIST m_changed_rams;
    unsigned m_num_rams_changed = 0;
    unsigned m_num_lines_added = 0;
};

// Records only its class name and returns the trace's result.
class FSAC_RAM_BREAKUP_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_RAM_BREAKUP_OP)
    explicit FSAC_RAM_BREAKUP_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_RAM_BREAKUP_OP") {}
    bool work();
};

// Records only its class name and returns the trace's result.
class FSAC_RAM_DUP_DATA_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_RAM_DUP_DATA_OP)
    explicit FSAC_RAM_DUP_DATA_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_RAM_DUP_DATA_OP") {}
    bool work();
};
