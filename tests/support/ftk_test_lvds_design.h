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
    // The receiver on "rx_in" a plain one, and a DPA receiver "dpa_rx" on a further
    // positive pin "dpa_in" of the standard takes the PLL's phase clock instead.
    bool dpa_rx_on_own_pin = false;
};

// The head of a Torvik LVDS design: a reference pin clocking a PLL whose LVDS output
// takes its fast clock, at `rate`, and its load enable from two counters. Each atom
// ends in a comma, so the channels follow.
inline std::string ftk_test_lvds_pll_json(const char* design_name, const char* pll_location = nullptr,
                                          const char* rate = "1100 Mbps") {
    std::string text = std::string(R"j({"format":"ftk-design","version":1,"name":")j") + design_name +
                       R"j(","family":"torvik","atoms":[)j"
                       R"j({"name":"clk","type":"torvik_io_pad","location":"PIN_A1","outputs":[{"port":115}],)j"
                       R"j("assignments":[{"variable":667,"value":"SSTL-15"}]},)j"
                       R"j({"name":"clk~input","type":"torvik_io_ibuf","outputs":[{"port":113}],)j"
                       R"j("inputs":[{"port":9,"source":"clk","output":115}]},)j"
                       R"j({"name":"pll","type":"torvik_fractional_pll",)j";
    if (pll_location) text += std::string(R"j("location":")j") + pll_location + "\",";
    text += R"j("outputs":[{"port":4346},{"port":4512}],)j"
            R"j("inputs":[{"port":50,"source":"clk~input","output":113}],"parameters":{"enum":{"2153":1}}},)j"
            R"j({"name":"pll~fast","type":"torvik_pll_output_counter","outputs":[{"port":4423}],)j"
            R"j("inputs":[{"port":4967,"source":"pll","output":4346}],"parameters":{"time":{"5":")j" +
            std::string(rate) +
            R"j("}}},)j"
            R"j({"name":"pll~load","type":"torvik_pll_output_counter","outputs":[{"port":4423}],)j"
            R"j("inputs":[{"port":4967,"source":"pll","output":4346}]},)j"
            R"j({"name":"pll~lvds","type":"torvik_pll_lvds_output","outputs":[{"port":4355},{"port":4375}],)j"
            R"j("inputs":[{"port":3305,"index":0,"source":"pll~fast","output":4423},)j"
            R"j({"port":3305,"index":1,"source":"pll~load","output":4423}]},)j";
    return text;
}

// A DPA receiver "dpa_rx" clocked by "pll~lvds", without the PLL's phase clock, on the
// true differential pins "dpa_in" and "dpa_in(n)"; the last atom of a design.
inline std::string ftk_test_lvds_differential_dpa_rx_json() {
    return R"j({"name":"dpa_in","type":"torvik_io_pad","outputs":[{"port":115}],)j"
           R"j("assignments":[{"variable":667,"value":"LVDS"}]},)j"
           R"j({"name":"dpa_in(n)","type":"torvik_io_pad","outputs":[{"port":115}],)j"
           R"j("assignments":[{"variable":667,"value":"LVDS"}]},)j"
           R"j({"name":"dpa_in~input","type":"torvik_io_ibuf","outputs":[{"port":113}],)j"
           R"j("inputs":[{"port":9,"source":"dpa_in","output":115},{"port":10,"source":"dpa_in(n)","output":115}]},)j"
           R"j({"name":"dpa_rx","type":"torvik_lvds_rx","outputs":[{"port":2}],)j"
           R"j("inputs":[{"port":18,"source":"dpa_in~input","output":113},{"port":32,"source":"pll~lvds","output":4355}],)j"
           R"j("parameters":{"bool":{"36":true}}})j";
}

// A PLL clocking, through its LVDS output, a transmitter on pin "tx_out" and a DPA
// receiver on pin "rx_in" whose phase clock comes from the PLL's DPA output; only the
// positive pins unless asked, whose standard is "LVDS" unless left out.
inline DESIGN* ftk_test_lvds_channels_design(const FTK_TEST_LVDS_CHANNELS& options = {}) {
    const auto lvds = [](bool named) {
        return std::string(named ? R"j("assignments":[{"variable":667,"value":"LVDS"}],)j" : "");
    };
    std::string text = ftk_test_lvds_pll_json("lvds_channels", options.pll_location);
    text += R"j({"name":"pll~dpa","type":"torvik_pll_dpa_output","outputs":[{"port":5941}],)j"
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
    if (options.dpa_rx_on_own_pin) {
        text += R"j({"port":32,"source":"pll~lvds","output":4355}]},)j"
                R"j({"name":"dpa_in","type":"torvik_io_pad",)j" +
                lvds(options.rx_pin_standard) +
                R"j("outputs":[{"port":115}]},)j"
                R"j({"name":"dpa_in~input","type":"torvik_io_ibuf","outputs":[{"port":113}],)j"
                R"j("inputs":[{"port":9,"source":"dpa_in","output":115}]},)j"
                R"j({"name":"dpa_rx","type":"torvik_lvds_rx","outputs":[{"port":2}],"inputs":[)j"
                R"j({"port":18,"source":"dpa_in~input","output":113},)j";
    }
    text += R"j({"port":32,"source":"pll~lvds","output":4355},)j"
            R"j({"port":226,"source":"pll~dpa","output":5941}],"parameters":{"bool":{"36":true}}}]})j";
    std::string error;
    // Without pins the channels are a fragment: no buffer closes the transmitter's output.
    DESIGN* design = design_read_json_text(text, "lvds_channels.json", &error,
                                           options.pins ? DESIGN_READ_NETLIST : DESIGN_READ_FRAGMENT);
    EXPECT_NE(design, nullptr) << error;
    return design;
}
