// The three mappers the reconfiguration operation runs after placement: physical
// locations, reference-clock inputs and CGB inputs of every logical interface.
#pragma once

#include <ostream>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "fitter/h/fpp_symbols_export.h"
#include "host/mem/mem.h"

// Abstract base of the three mappers. The deleted copy constructor and copy assignment stop any
// mapper from being copied or assigned, and the virtual destructor lets one be deleted through a
// base pointer.
class FTK_HSSI_RECONFIG_MAPPER {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_RECONFIG_MAPPER)

    FTK_HSSI_RECONFIG_MAPPER() = default;
    FTK_HSSI_RECONFIG_MAPPER(const FTK_HSSI_RECONFIG_MAPPER&) = delete;
    FTK_HSSI_RECONFIG_MAPPER& operator=(const FTK_HSSI_RECONFIG_MAPPER&) = delete;
    virtual ~FTK_HSSI_RECONFIG_MAPPER() {}

    virtual bool perform_mappings() = 0;
    virtual void generate_mappings() = 0;
    virtual void verify_mappings() = 0;
    virtual void dump_mappings() = 0;
    virtual void initialize_fpp_symbols() = 0;
    // Writes nothing.
    virtual void debug_dump(std::ostream& out, bool regtest_mode) = 0;

    // Non-virtual, so every mapper shares this one accessor to the operation's controller-group
    // vector.
    FTK_HSSI_RECONFIG_OP::CONTROLLER_GROUP_VEC* get_controller_group_vec() const;
};

class FTK_HSSI_RECONFIG_LOCATION_MAPPER : public FTK_HSSI_RECONFIG_MAPPER {
public:
    // Dispatch inside a constructor resolves to the class being built, so this call runs the
    // location mapper's own initialize_fpp_symbols and never a further override.
    FTK_HSSI_RECONFIG_LOCATION_MAPPER() { initialize_fpp_symbols(); }

    // TX PLL merges, fake merges in fake-interface mode, then the locations.
    bool perform_mappings() override;
    void generate_mappings() override;
    // Verification, dumping and debug output have empty bodies here, so calling them through the
    // base has no effect for this mapper.
    void verify_mappings() override {}
    void dump_mappings() override {}
    void initialize_fpp_symbols() override;
    void debug_dump(std::ostream&, bool) override {}

    // These merge updates are public, so they can be run apart from perform_mappings as well as
    // inside it.
    void update_for_tx_pll_merging_results();
    void generate_fake_merging_results();

private:
    FPP_SYMBOL m_rx_channel_cluster_symbol;
    FPP_SYMBOL m_cdr_pll_mux_cluster_symbol;
};

class FTK_HSSI_RECONFIG_REFCLK_MAPPER : public FTK_HSSI_RECONFIG_MAPPER {
public:
    // Multiplexer merges, then the reference-clock indexes.
    bool perform_mappings() override;
    void generate_mappings() override;
    // As in the location mapper, the maintenance hooks and debug_dump have empty bodies and do
    // nothing.
    void verify_mappings() override {}
    void dump_mappings() override {}
    void initialize_fpp_symbols() override {}
    void debug_dump(std::ostream&, bool) override {}

    void update_for_cdr_refclk_select_mux_merging_results();

private:
    FPP_SYMBOL m_rx_channel_cluster_symbol;
    FPP_SYMBOL m_cdr_pll_mux_cluster_symbol;
};

class FTK_HSSI_RECONFIG_CGB_MAPPER : public FTK_HSSI_RECONFIG_MAPPER {
public:
    // This mapper has no fields, and every hook except perform_mappings and generate_mappings has
    // an empty body.
    bool perform_mappings() override;
    void generate_mappings() override;
    void verify_mappings() override {}
    void dump_mappings() override {}
    void initialize_fpp_symbols() override {}
    void debug_dump(std::ostream&, bool) override {}
};
