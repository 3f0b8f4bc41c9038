// The family's answers to the host's register packer: which packers to use, which
// register inputs can be packed, which extra legality listeners run and how long each
// netlist connection is.
#pragma once

#include <vector>

#include "fitter/ftk/expert/ftk_main.h"
#include "host/cdb/cdb_port_types.h"
#include "host/fsac/fsac_register_packer.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class FITCC_DESIGN;
class FITCC_ENV;

class FTK_EXPORT FTK_REGISTER_PACKER_OP_INTERFACE : public FSAC_FF_REGISTER_PACKER_OP_INTERFACE {
public:
    MEM_CLASS_NEW_DELETE(FTK_REGISTER_PACKER_OP_INTERFACE)

    FTK_REGISTER_PACKER_OP_INTERFACE();
    ~FTK_REGISTER_PACKER_OP_INTERFACE() override;

    FSAC_IO_REGISTER_PACKER_OP* create_io_register_packer(FITCC_ENV* env, FITCC_DESIGN* design) override;
    FSAC_FF_RAM_REGISTER_PACKER* create_ram_register_packer(FITCC_ENV* env) override;
    FSAC_YDSP_REGISTER_PACKER* create_mac_register_packer(FITCC_ENV* env) override;
    void create_register_packer_legality_listeners(
        std::vector<FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER*>& listeners) override;
    void delete_register_packers() override;
    // In units of 1/208 ns. A connection the hardware makes without routing sets
    // `*direct` and costs 0; no other connection touches the flag.
    int get_delay_for_connection(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm, bool* direct) const override;
    void get_packing_input_ports_for_register(std::vector<DB_INPUT_PORT_TYPE>& ports) override;

private:
    FSAC_YDSP_REGISTER_PACKER_INTERFACE* m_dsp_packer_interface;
};

// Lets every packing pass: the family adds no clock-region rule to the host's checks.
class FTK_REGISTER_PACKER_CLK_REGION_CALLBACK : public FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER {
public:
    MEM_CLASS_NEW_DELETE(FTK_REGISTER_PACKER_CLK_REGION_CALLBACK)

    ~FTK_REGISTER_PACKER_CLK_REGION_CALLBACK() override = default;

    bool is_io_packing_feasible(const FSAC_REGPACK_CANDIDATE_PAIR& candidate, FSAC_IO_RP_REGISTER_TYPE type,
                                FSAC_RP_EXPLANATION* explanation) const override;
    bool is_ram_packing_feasible(const FSAC_REGPACK_CANDIDATE_PAIR& candidate,
                                 FSAC_RP_EXPLANATION* explanation) const override;
    bool is_dsp_packing_feasible(const FSAC_REGPACK_CANDIDATE_PAIR& candidate,
                                 FSAC_RP_EXPLANATION* explanation) const override;
};
