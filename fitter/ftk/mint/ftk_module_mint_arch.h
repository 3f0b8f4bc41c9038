// What the external-memory hardware of a family can do: its DQS modes with their names,
// its feature flags and the capacity limits of one DQ group per mode.
#pragma once

#include <map>
#include <vector>

#include "host/mem/mem.h"

class FTK_LEVELING_MUX_MGR;
class FTK_MODULE_MINT;

enum FTK_DQS_MODE : int {
    FTK_DQS_MODE_X4 = 0,
    FTK_DQS_MODE_X9 = 1,
    FTK_DQS_MODE_X18 = 2,
    FTK_DQS_MODE_X36 = 3,
    FTK_DQS_MODE_INVALID = 4,
};

// One family's answers. A limit of -1 is a mode the family lacks.
struct FTK_MODULE_MINT_ARCH_TABLE {
    static constexpr int NUM_MODES = FTK_DQS_MODE_INVALID + 1;

    unsigned num_dqs_modes;
    FTK_DQS_MODE dqs_modes[NUM_MODES];
    bool has_dll_offset_ctrl;
    bool has_n_dqsbus;
    bool has_output_alignment_block;
    bool has_hard_phy;
    bool has_hard_controller;
    bool has_fifo_control_path;
    bool has_lfifo_path;
    bool has_vfifo_path;
    bool has_multi_rank_write_ctrl_path;
    bool is_dqs_trk_ff_clocked_by_dqsenable;
    int max_delay_chains_in_ouput_path;
    int network_width[NUM_MODES];
    int max_pads[NUM_MODES];
    int max_dq_pads[NUM_MODES];
    int max_diff_in_dq_pads[NUM_MODES];
    int max_diff_out_dq_pads[NUM_MODES];
    int num_dqs_muxes[NUM_MODES];
    int max_dqs_lb[NUM_MODES];
    int max_subbanks_span[NUM_MODES];
};

class FTK_MODULE_MINT_ARCH {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_MINT_ARCH)

    FTK_MODULE_MINT_ARCH(const FTK_MODULE_MINT_ARCH&) = delete;
    FTK_MODULE_MINT_ARCH& operator=(const FTK_MODULE_MINT_ARCH&) = delete;
    // The module deletes its table through this class.
    virtual ~FTK_MODULE_MINT_ARCH() = default;

    virtual bool has_dll_offset_ctrl();
    virtual bool has_n_dqsbus();
    virtual bool has_output_alignment_block();
    virtual bool has_hard_phy();
    virtual bool has_hard_controller();
    virtual bool has_fifo_control_path();
    virtual bool has_lfifo_path();
    virtual bool has_vfifo_path();
    virtual bool has_multi_rank_write_ctrl_path();
    virtual bool is_dqs_trk_ff_clocked_by_dqsenable();
    // The caller owns the result.
    virtual FTK_LEVELING_MUX_MGR* create_leveling_mux_mgr(FTK_MODULE_MINT& module) = 0;
    virtual int max_delay_chains_in_ouput_path();
    virtual int dqs_network_width(FTK_DQS_MODE mode);
    virtual int dqs_max_pads_in_group(FTK_DQS_MODE mode);
    virtual int dqs_max_dq_pads_in_group(FTK_DQS_MODE mode);
    virtual int dqs_max_diff_in_dq_pads_in_group(FTK_DQS_MODE mode);
    virtual int dqs_max_diff_out_dq_pads_in_group(FTK_DQS_MODE mode);
    virtual int dqs_num_dqs_muxes(FTK_DQS_MODE mode);
    virtual int dqs_max_dqs_lb_in_group(FTK_DQS_MODE mode);
    virtual int dqs_max_subbanks_span_in_group(FTK_DQS_MODE mode);

    unsigned num_supported_dqs_modes() const { return static_cast<unsigned>(m_dqs_modes.size()); }
    // Narrowest first; FTK_DQS_MODE_INVALID after the report of an index out of range.
    FTK_DQS_MODE dqs_modes(unsigned i) const;
    const char* dqs_mode_names(FTK_DQS_MODE mode) const;
    const char* user_dqs_mode_names(FTK_DQS_MODE mode) const;

protected:
    explicit FTK_MODULE_MINT_ARCH(const FTK_MODULE_MINT_ARCH_TABLE& table);

private:
    using FTK_MODE_NAME_MAP =
        std::map<FTK_DQS_MODE, const char*, std::less<FTK_DQS_MODE>,
                 MEM_STL_ALLOCATOR<std::pair<const FTK_DQS_MODE, const char*>>>;

    // 0 after the report of a mode without an entry.
    static int limit(const int (&limits)[FTK_MODULE_MINT_ARCH_TABLE::NUM_MODES], FTK_DQS_MODE mode);

    std::vector<FTK_DQS_MODE, MEM_STL_ALLOCATOR<FTK_DQS_MODE>> m_dqs_modes;
    FTK_MODE_NAME_MAP m_dqs_mode_names;
    FTK_MODE_NAME_MAP m_user_dqs_mode_names;
    const FTK_MODULE_MINT_ARCH_TABLE& m_table;
};

// Torvik.
class FTK_MODULE_MINT_ARCH_TK : public FTK_MODULE_MINT_ARCH {
public:
    FTK_MODULE_MINT_ARCH_TK();
    FTK_LEVELING_MUX_MGR* create_leveling_mux_mgr(FTK_MODULE_MINT& module) override;
};

// Dralen and Mirtel.
class FTK_MODULE_MINT_ARCH_DR : public FTK_MODULE_MINT_ARCH {
public:
    FTK_MODULE_MINT_ARCH_DR();
    FTK_LEVELING_MUX_MGR* create_leveling_mux_mgr(FTK_MODULE_MINT& module) override;
};
