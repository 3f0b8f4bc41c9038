// The family's LUT-RAM conversion rules, registered with FITCC_ENV.
#pragma once

#include "host/cdb/cdb_port_types.h"
#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;

// Every rule is pure virtual, so a family's subclass must supply all of them. The virtual
// destructor lets an owner delete that subclass through this type.
class FITCC_LUT_RAM_CONVERSION_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FITCC_LUT_RAM_CONVERSION_UTIL)
    virtual ~FITCC_LUT_RAM_CONVERSION_UTIL() = default;

    virtual CDB_ATOM_NODE* create_new_lutram_atom_from_ram_slice(CDB_ATOM_NODE* ram, int* port_map, int width,
                                                                 int depth) = 0;
    // Unlike the single-RAM form above, this takes an array of `num_rams` atoms, with one widths
    // array for all of them.
    virtual CDB_ATOM_NODE* create_new_hram_atom_from_ram_slice(CDB_ATOM_NODE** rams, int num_rams, int* port_map,
                                                               int* widths) = 0;
    virtual bool duplicate_lutram_datain_register(CDB_ATOM_NODE* lutram, CDB_ATOM_NODE* reg) = 0;
    // The RAM and ROM address-width limits are asked for separately, so a family may give them
    // different values.
    virtual int get_max_lutram_addr_width() = 0;
    virtual int get_max_lutrom_addr_width() = 0;
    virtual bool is_lutram_byteena_usable() = 0;
    virtual bool lutram_can_have_dataout_registered() = 0;
    virtual bool is_lutram_dataout_registered_packable(CDB_ATOM_NODE* lutram) = 0;
    // Besides its bool result, it answers through three out-parameters: the input usage, the
    // buried output type and the usage count.
    virtual bool get_lutram_iterm_port_usage(CDB_ATOM_NODE* ram_atom, CDB_ATOM_ITERM* ram_iterm,
                                             CDB_ATOM_NODE* lutram_atom, DB_INPUT_PORT_TYPE* iterm_usage,
                                             DB_OUTPUT_PORT_TYPE* buried_oterm_type, int* num_port_usage) = 0;
    virtual bool lutram_iterm_port_is_internal_registered(DB_INPUT_PORT_TYPE port) = 0;
};
