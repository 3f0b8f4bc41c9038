// A small Torvik LVDS design as a user writes it, for whole fits and module stages.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/design/design.h"
#include "host/design/design_json.h"

struct FTK_TEST_LVDS_CHANNELS {
    // The PLL's location assignment, if any.
    const char* pll_location = nullptr;
    // Whether the pins of the transmitter and of the receiver name their standard.
    bool tx_pin_standard = true;
    bool rx_pin_standard = true;
    // The receiver's negative pin "rx_in_n" as well, of the same standard.
    bool rx_negative_pin = false;
    // Without, the receiver's data comes from nowhere and its pin drives nothing.
    bool rx_data_from_pin = true;
    // Without, neither channel has a pin.
    bool pins = true;
};

// A PLL clocking, through its LVDS output, a transmitter on pin "tx_out" and a DPA
// receiver on pin "rx_in" whose phase clock comes from the PLL's DPA output; only the
// positive pins unless asked, whose standard is "LVDS" unless left out.
inline DESIGN* ftk_test_lvds_channels_design(const FTK_TEST_LVDS_CHANNELS& options = {}) {
    const auto lvds = [](bool named) {
        return std::string(named ? R"j("assignments":[{"variable":667,"value":"LVDS"}],)j" : "");
    };
    std::string text = R"j({"format":"ftk-design","version":1,"name":"lvds_channels","family":"torvik","atoms":[)j"
                       R"j({"name":"clk","type":"torvik_io_pad","location":"PIN_A1","outputs":[{"port":115}],)j"
                       R"j("assignments":[{"variable":667,"value":"SSTL-15"}]},)j"
                       R"j({"name":"clk~input","type":"torvik_io_ibuf","outputs":[{"port":113}],)j"
                       R"j("inputs":[{"port":9,"source":"clk","output":115}]},)j"
                       R"j({"name":"pll","type":"torvik_fractional_pll",)j";
    if (options.pll_location) text += std::string(R"j("location":")j") + options.pll_location + "\",";
    text += R"j("outputs":[{"port":4346},{"port":4512}],)j"
            R"j("inputs":[{"port":50,"source":"clk~input","output":113}],"parameters":{"enum":{"2153":1}}},)j"
            R"j({"name":"pll~fast","type":"torvik_pll_output_counter","outputs":[{"port":4423}],)j"
            R"j("inputs":[{"port":4967,"source":"pll","output":4346}],"parameters":{"time":{"5":"1100 Mbps"}}},)j"
            R"j({"name":"pll~load","type":"torvik_pll_output_counter","outputs":[{"port":4423}],)j"
            R"j("inputs":[{"port":4967,"source":"pll","output":4346}]},)j"
            R"j({"name":"pll~lvds","type":"torvik_pll_lvds_output","outputs":[{"port":4355},{"port":4375}],)j"
            R"j("inputs":[{"port":3305,"index":0,"source":"pll~fast","output":4423},)j"
            R"j({"port":3305,"index":1,"source":"pll~load","output":4423}]},)j"
            R"j({"name":"pll~dpa","type":"torvik_pll_dpa_output","outputs":[{"port":5941}],)j"
            R"j("inputs":[{"port":4954,"source":"pll","output":4346}]},)j"
            R"j({"name":"tx","type":"torvik_lvds_tx","outputs":[{"port":2}],)j"
            R"j("inputs":[{"port":32,"source":"pll~lvds","output":4355}]},)j";
    if (options.pins) {
        text += R"j({"name":"tx~output","type":"torvik_io_obuf","outputs":[{"port":113}],)j"
                R"j("inputs":[{"port":8,"source":"tx","output":2}]},)j"
                R"j({"name":"tx_out","type":"torvik_io_pad",)j" +
                lvds(options.tx_pin_standard) +
                R"j("inputs":[{"port":116,"source":"tx~output","output":113}]},)j"
                R"j({"name":"rx_in","type":"torvik_io_pad",)j" +
                lvds(options.rx_pin_standard) + R"j("outputs":[{"port":115}]},)j";
        if (options.rx_negative_pin)
            text += R"j({"name":"rx_in_n","type":"torvik_io_pad",)j" + lvds(options.rx_pin_standard) +
                    R"j("outputs":[{"port":115}]},)j";
        text += R"j({"name":"rx_in~input","type":"torvik_io_ibuf","outputs":[{"port":113}],)j"
                R"j("inputs":[{"port":9,"source":"rx_in","output":115})j";
        if (options.rx_negative_pin) text += R"j(,{"port":10,"source":"rx_in_n","output":115})j";
        text += "]},";
    }
    text += R"j({"name":"rx","type":"torvik_lvds_rx","outputs":[{"port":2}],"inputs":[)j";
    if (options.pins && options.rx_data_from_pin) text += R"j({"port":18,"source":"rx_in~input","output":113},)j";
    text += R"j({"port":32,"source":"pll~lvds","output":4355},)j"
            R"j({"port":226,"source":"pll~dpa","output":5941}],"parameters":{"bool":{"36":true}}}]})j";
    std::string error;
    DESIGN* design = design_read_json_text(text, "lvds_channels.json", &error);
    EXPECT_NE(design, nullptr) << error;
    return design;
}
