// Configuration records completed after placement: the records of DSP blocks, PCIe
// hard IP, block RAMs, memory interfaces and DQS groups, the translation check of
// every record and the BCM netlist built from them.
#pragma once

#include "host/cdb/cdb_port_types.h"
#include "host/mem/mem.h"
#include "host/u2b/u2b_config_dr_m10k.h"

class CDB_ATOM_NODE;
class DEV_BASIC_INFO;
class DEV_DIE_INFO;
class FITCC_ENV;
class U2B_CONFIG;
class U2B_CONFIG_DB;

class FTK_U2B_POSTFIT {
public:
    MEM_CLASS_NEW_DELETE(FTK_U2B_POSTFIT)

    explicit FTK_U2B_POSTFIT(FITCC_ENV* env);
    ~FTK_U2B_POSTFIT() = default;
    FTK_U2B_POSTFIT(const FTK_U2B_POSTFIT&) = delete;
    FTK_U2B_POSTFIT& operator=(const FTK_U2B_POSTFIT&) = delete;

    void work();

    void update_lab_configs_for_pulse_width_and_delay_chain_propertes();
    void check_u2b_configs_for_conflicts();
    void make_u2b_bcm_netlist(bool flag);

    void create_u2b_config_for_dsp();
    void create_u2b_config_for_bxlpe2_hip();
    void create_u2b_config_for_emif();
    void create_u2b_config_for_ioregdqs();
    void create_u2b_config_for_m10k();

private:
    // Calls `process` once for the record of each atom that has one, after bringing the
    // database up to date with the netlist.
    template <class PROCESS>
    void for_each_config_once(PROCESS process);

    FITCC_ENV* m_env;
    U2B_CONFIG_DB* m_u2b_config_db;
    DEV_DIE_INFO* m_die_info;
    DEV_BASIC_INFO* m_basic_info;
};

// Works out, from the placed routing, which physical control input of an M10K block
// drives each clock, clear and enable input of the block's RAM slices.
class FTK_U2B_M10K_CFG_BUILDER {
public:
    explicit FTK_U2B_M10K_CFG_BUILDER(const DEV_DIE_INFO* die_info) : m_die_info(die_info) {}

    void fill_in_config_data(U2B_CONFIG_DR_M10K* config);
    void fill_m10k_input_port_info_for_config(U2B_CONFIG_DR_M10K* config);
    U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_TYPE lookup_m10k_input_type(CDB_ATOM_NODE* atom,
                                                                               DB_INPUT_PORT_TYPE input);
    void fill_port_info_based_on_coupled_port(U2B_CFG_DR_M10K_SLICE_PORT_INFO* info,
                                              U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_TYPE constant,
                                              DB_INPUT_PORT_TYPE input,
                                              U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_TYPE coupled);

private:
    const DEV_DIE_INFO* m_die_info;
};
