// The family's answers to the host's conversion of block RAMs into LUT-RAMs: the
// LUT-RAM limits, which LUT-RAM ports each block-RAM input feeds, and whether a
// registered LUT-RAM output fits the LAB's secondary signals.
#pragma once

#include "fitter/ftk/expert/ftk_main.h"
#include "host/cdb/cdb_ram_flags.h"
#include "host/fitcc/fitcc_lut_ram_conversion_util.h"

// Overrides the host's FITCC_LUT_RAM_CONVERSION_UTIL hooks, so the host reaches the family rules
// through the base class.
class FTK_EXPORT FTK_LUT_RAM_CONVERSION_UTIL : public FITCC_LUT_RAM_CONVERSION_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_LUT_RAM_CONVERSION_UTIL)

    // Sets the class limits from the compile's family.
    FTK_LUT_RAM_CONVERSION_UTIL();
    ~FTK_LUT_RAM_CONVERSION_UTIL() override = default;
    FTK_LUT_RAM_CONVERSION_UTIL(const FTK_LUT_RAM_CONVERSION_UTIL&) = delete;
    FTK_LUT_RAM_CONVERSION_UTIL& operator=(const FTK_LUT_RAM_CONVERSION_UTIL&) = delete;

    CDB_ATOM_NODE* create_new_lutram_atom_from_ram_slice(CDB_ATOM_NODE* ram, int* port_map, int width,
                                                         int depth) override;
    CDB_ATOM_NODE* create_new_hram_atom_from_ram_slice(CDB_ATOM_NODE** rams, int num_rams, int* port_map,
                                                       int* widths) override;
    bool duplicate_lutram_datain_register(CDB_ATOM_NODE* lutram, CDB_ATOM_NODE* reg) override;
    // These getters return class-wide statics. The values reflect the most recently constructed
    // instance's family, or the start-up values if no instance exists.
    int get_max_lutram_addr_width() override { return s_lutram_max_addr_width; }
    int get_max_lutrom_addr_width() override { return s_lutrom_max_addr_width; }
    // The constructor leaves these two statics alone, so they report their initial values unless
    // changed from outside the class.
    bool is_lutram_byteena_usable() override { return s_lutram_byteena_usable; }
    bool lutram_can_have_dataout_registered() override { return s_lutram_can_have_dataout_registered; }
    bool is_lutram_dataout_registered_packable(CDB_ATOM_NODE* ram) override;
    // Fills at most two entries of `iterm_usage` and `buried_oterm_type`; false when
    // the LUT-RAM cannot take the terminal.
    bool get_lutram_iterm_port_usage(CDB_ATOM_NODE* ram_atom, CDB_ATOM_ITERM* ram_iterm, CDB_ATOM_NODE* lutram_atom,
                                     DB_INPUT_PORT_TYPE* iterm_usage, DB_OUTPUT_PORT_TYPE* buried_oterm_type,
                                     int* num_port_usage) override;
    // True for the datain port, the port A address port and FTK_LR_INTERNAL_REGISTERED only.
    bool lutram_iterm_port_is_internal_registered(DB_INPUT_PORT_TYPE port) override;

    // Public statics shared by all instances and writable by any code, which overrides the
    // constructor's values.
    static unsigned short s_lutram_max_addr_width;
    static unsigned short s_lutrom_max_addr_width;
    static unsigned short s_lutram_num_lsim;
    static bool s_lutram_byteena_usable;
    static bool s_lutram_can_have_dataout_registered;
    static bool s_lutram_ena2_usable;

private:
    // Called from get_lutram_iterm_port_usage for clock, clear and enable terminals. Each helper
    // resets the count and appends through the same two-slot arrays.
    void perform_lutram_clock_port_map(CDB_ATOM_NODE* ram_atom, CDB_ATOM_ITERM* ram_iterm, CDB_ATOM_NODE* lutram_atom,
                                       DB_INPUT_PORT_TYPE* iterm_usage, DB_OUTPUT_PORT_TYPE* buried_oterm_type,
                                       int* num_port_usage);
    void perform_lutram_clear_port_map(CDB_ATOM_NODE* ram_atom, CDB_ATOM_ITERM* ram_iterm, CDB_ATOM_NODE* lutram_atom,
                                       DB_INPUT_PORT_TYPE* iterm_usage, DB_OUTPUT_PORT_TYPE* buried_oterm_type,
                                       int* num_port_usage);
    void perform_lutram_clock_enable_port_map(CDB_ATOM_NODE* ram_atom, CDB_ATOM_ITERM* ram_iterm,
                                              CDB_ATOM_NODE* lutram_atom, DB_INPUT_PORT_TYPE* iterm_usage,
                                              DB_OUTPUT_PORT_TYPE* buried_oterm_type, int* num_port_usage);
};
