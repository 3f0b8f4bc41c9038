// A Torvik design with transceiver reconfiguration controllers, for the reconfiguration
// operation: SNMM interface atoms driven through logic cells and registers from a
// controller's arbiter registers ("...tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[N]...")
// and channel-map RAM slices ("...tk_xrbasic_lif:lif...") whose memory files live in a
// fresh temporary folder; and a periphery design in which each SNMM cell is linked to
// the channel, PLL and ATT cells it serves, as the transceiver module links them.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "host/design/design_builder.h"
#include "tests/support/ftk_test_module.h"

class DEV_DEVICE;

class FTK_TEST_HSSI_RECONFIG {
public:
    // Output and input of the test links from an SNMM cell to what it serves.
    static constexpr const char* SNMM_OUT = "SNMM_OUT";
    static constexpr const char* SNMM_IN = "SNMM_IN";
    static constexpr const char* PIF = "ctrl|tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif";
    static constexpr const char* LIF = "ctrl|tk_xrbasic_lif:lif";

    // Makes a fresh temporary folder the working folder.
    FTK_TEST_HSSI_RECONFIG();
    // Restores the working folder; destroys the operation when one is left, then the
    // compile and the folder.
    ~FTK_TEST_HSSI_RECONFIG();
    FTK_TEST_HSSI_RECONFIG(const FTK_TEST_HSSI_RECONFIG&) = delete;
    FTK_TEST_HSSI_RECONFIG& operator=(const FTK_TEST_HSSI_RECONFIG&) = delete;

    DESIGN_BUILDER& builder() { return *m_builder; }
    const std::filesystem::path& folder() const { return m_folder; }

    // Netlist, before start().
    CDB_ATOM_NODE* snmm(const std::string& name);
    CDB_ATOM_NODE* lcell(const std::string& name);
    CDB_ATOM_NODE* ff(const std::string& name);
    // A RAM slice, 32 bits wide, whose memory file is `file` (a name in the folder, or
    // as given when absolute or empty).
    CDB_ATOM_NODE* ram(const std::string& name, const std::string& file);
    // Bit `index` of input `port` of `destination` driven by the source's main output.
    void drive(CDB_ATOM_NODE* source, CDB_ATOM_NODE* destination, DB_INPUT_PORT_TYPE port, unsigned short index = 0);
    // A memory file in the folder; its path.
    std::string write_mem_file(const std::string& name, const std::vector<std::string>& words, int word_size = 32);

    // Periphery cells, before start(): a cell for an atom made here, or one without.
    CDB_ATOM_NODE* channel_cell(const std::string& name, CDB_ATOM_BASIC_TYPE basic_type, const std::string& type,
                                const std::string& parent = "");
    void cluster(const std::string& name, const std::string& type, const std::string& parent = "");
    // A receive channel: "<p>rx_ch" holding the buffer "<p>rx_buf" and the CDR
    // multiplexer cluster "<p>cdr_mux" with "<p>cdr_pll" and "<p>refclk_mux"; the
    // buffer is fed from the pin "<p>rx_pin" through the input buffer "<p>rx_ibuf".
    void rx_channel(const std::string& prefix);
    // A transmit channel: "<p>tx_ch" holding "<p>tx_buf" and its CGB "<p>cgb"; the
    // buffer drives the pin "<p>tx_pin" through the output buffer "<p>tx_obuf".
    void tx_channel(const std::string& prefix);
    // A CDR PLL used as a transmit PLL: "<p>cdr_mux" (under `parent`, none when empty)
    // with "<p>cdr_pll" and "<p>refclk_mux".
    void cdr_tx_pll(const std::string& prefix, const std::string& parent = "");
    // A link from the SNMM atom's cell to the named cell, in call order.
    void link(const std::string& snmm_name, const std::string& cell_name);

    // The pad channel number behind a buffer's placement (-1: a pad of no transceiver
    // channel); by default the channels "<p>" take 0, 1, ... in creation order, both
    // buffers of one the same.
    void set_pad_channel(const std::string& buffer_name, int channel);

    // Builds the compile on a strip of six transceiver channels (with the settings) and
    // runs the periphery design stage; places each buffer in a channel cluster of its own
    // with its channel's pad, and each PLL and attenuator alone; then creates the
    // operation and initialises it with its symbols and an empty controller list.
    FTK_HSSI_RECONFIG_OP* start(const std::vector<std::pair<std::string, std::string>>& settings = {});
    FTK_HSSI_RECONFIG_OP* op() const { return FTK_HSSI_RECONFIG_OP::get_op(); }
    FTK_TEST_MODULE_FIXTURE& fixture() { return *m_fixture; }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    CDB_ATOM_NODE* atom(const std::string& name) const;
    unsigned id(const std::string& name) const;

private:
    void place_cells(DEV_DEVICE* device);

    std::filesystem::path m_folder;
    std::filesystem::path m_previous_folder;
    std::unique_ptr<DESIGN_BUILDER> m_builder;
    FTK_TEST_MODULE_DESC m_desc;
    std::map<std::string, int> m_pad_channels;
    std::map<std::string, int> m_default_channels;
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
};
