/*
 * Builds the embedded transceiver designs of each family as JSON text and reads them through the
 * ordinary design reader. Torvik uses a fixed text as it stands. With the reconfiguration
 * controller, that text is parsed as nlohmann ordered_json, extended, dumped again, and the
 * controller's map file is attached to the read design. Dralen and Mirtel start from the family's
 * default design text and splice in atom blocks built as strings by the dr_hssi_* helpers. Each
 * block begins with "," and uses "@FAMILY@" as the type prefix, which must be replaced before the
 * block goes in ahead of the atoms array's closing bracket. Text that then fails to read is an
 * internal error.
 */
#include "host/design/design_hssi.h"

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/design/design_defaults.h"
#include "host/design/design_json.h"
#include "host/msg/msg.h"

namespace {

// A synchroniser on a promoted clock pin, gated with its input and driving one output;
// then a transmit group of three channels bonded from an LC PLL's master CGB, its PLL
// fed by a reference-clock pin's divider and fed back by the control-plane master's
// serializer, and the receive half of that channel, its CDR PLL fed by the divider too.
// Each serializer's parallel clock drives its channel's PCS-PMA interface. One channel's
// transmit buffer is assigned above the LC PLL's channel, so that the group straddles the
// master CGB and the PLL channel takes its place in the bonded chain.
// The transceiver pins take their default standard.
const char* const s_hssi_design_text = R"json({
  "format": "ftk-design",
  "version": 1,
  "name": "torvik_hssi",
  "family": "torvik",
  "atoms": [
    {
      "name": "clk",
      "type": "torvik_io_pad",
      "location": "PIN_B1",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "clk~input",
      "type": "torvik_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"clk","output":115}
      ],
      "assignments": [{"variable":767,"value":"ON"}]
    },
    {
      "name": "din",
      "type": "torvik_io_pad",
      "location": "PIN_A3",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "din~input",
      "type": "torvik_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"din","output":115}
      ]
    },
    {
      "name": "core:u_core|sync[0]",
      "type": "torvik_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"din~input","output":113},
        {"port":6,"source":"clk~input","output":113}
      ]
    },
    {
      "name": "core:u_core|sync[1]",
      "type": "torvik_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|sync[0]","output":9},
        {"port":6,"source":"clk~input","output":113}
      ]
    },
    {
      "name": "core:u_core|gate",
      "type": "torvik_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"din~input","output":113},
        {"port":12,"source":"core:u_core|sync[1]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":2,"mask":"0x8"}}}
    },
    {
      "name": "dout~output",
      "type": "torvik_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"core:u_core|gate","output":8},
        {"port":20,"tie":"vcc"}
      ]
    },
    {
      "name": "dout",
      "type": "torvik_io_pad",
      "location": "PIN_B3",
      "inputs": [
        {"port":116,"source":"dout~output","output":113}
      ],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "xcvr:u_bonded|refclk",
      "type": "torvik_io_pad",
      "outputs": [{"port":115}]
    },
    {
      "name": "xcvr:u_bonded|refclk~input",
      "type": "torvik_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"xcvr:u_bonded|refclk","output":115}
      ]
    },
    {
      "name": "xcvr:u_bonded|refclk_div",
      "type": "torvik_hssi_refclk_divider",
      "outputs": [{"port":5816}],
      "inputs": [
        {"port":3255,"source":"xcvr:u_bonded|refclk~input","output":113}
      ]
    },
    {
      "name": "xcvr:u_bonded|lc_pll",
      "type": "torvik_hssi_lc_pll",
      "outputs": [{"port":6981}],
      "inputs": [
        {"port":6068,"source":"xcvr:u_bonded|refclk_div","output":5816},
        {"port":3560,"source":"xcvr:u_bonded|ch1|ser","output":5813}
      ],
      "parameters": {"enum":{"7315":1}}
    },
    {
      "name": "xcvr:u_bonded|master_cgb",
      "type": "torvik_hssi_pma_tx_cgb",
      "outputs": [{"port":5800}],
      "inputs": [
        {"port":5978,"source":"xcvr:u_bonded|lc_pll","output":6981},
        {"port":4774,"source":"xcvr:u_bonded|master_cgb","output":5800}
      ],
      "parameters": {"enum":{"3593":12},"int":{"478":1}}
    },
    {
      "name": "xcvr:u_bonded|ch0|cgb",
      "type": "torvik_hssi_pma_tx_cgb",
      "outputs": [{"port":4190}],
      "inputs": [
        {"port":4774,"source":"xcvr:u_bonded|master_cgb","output":5800}
      ],
      "parameters": {"enum":{"3593":10},"int":{"478":0}}
    },
    {
      "name": "xcvr:u_bonded|ch0|tx_pld",
      "type": "torvik_hssi_tx_pld_pcs_interface",
      "outputs": [{"port":5818},{"port":5877}],
      "parameters": {"bool":{"605":true}}
    },
    {
      "name": "xcvr:u_bonded|ch0|tx_pcs",
      "type": "torvik_hssi_8g_tx_pcs",
      "outputs": [{"port":5535},{"port":5597},{"port":5559},{"port":5602},{"port":5625},{"port":5598},{"port":5560},{"port":5603},{"port":5626}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_bonded|ch0|tx_pld","output":5818},
        {"port":4525,"source":"xcvr:u_bonded|ch0|tx_pld","output":5877},
        {"port":4522},
        {"port":4493},
        {"port":4530},
        {"port":4548},
        {"port":4523,"source":"xcvr:u_bonded|ch1|tx_pcs","output":5597},
        {"port":4494,"source":"xcvr:u_bonded|ch1|tx_pcs","output":5559},
        {"port":4531,"source":"xcvr:u_bonded|ch1|tx_pcs","output":5602},
        {"port":4549,"source":"xcvr:u_bonded|ch1|tx_pcs","output":5625}
      ],
      "parameters": {"enum":{"3493":2}}
    },
    {
      "name": "xcvr:u_bonded|ch0|tx_pma",
      "type": "torvik_hssi_tx_pcs_pma_interface",
      "outputs": [{"port":5861}],
      "inputs": [
        {"port":4811,"source":"xcvr:u_bonded|ch0|tx_pcs","output":5535},
        {"port":4801,"source":"xcvr:u_bonded|ch0|ser","output":5813}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch0|ser",
      "type": "torvik_hssi_pma_tx_ser",
      "outputs": [{"port":5535},{"port":5813}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_bonded|ch0|tx_pma","output":5861},
        {"port":3071,"source":"xcvr:u_bonded|ch0|cgb","output":4190}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch0|tx_buf",
      "type": "torvik_hssi_pma_tx_buf",
      "location": "HSSITXBUF_X0_Y6_N911",
      "outputs": [{"port":5535}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_bonded|ch0|ser","output":5535}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch0|tx~output",
      "type": "torvik_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"xcvr:u_bonded|ch0|tx_buf","output":5535}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch0|tx",
      "type": "torvik_io_pad",
      "inputs": [
        {"port":116,"source":"xcvr:u_bonded|ch0|tx~output","output":113}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch1|cgb",
      "type": "torvik_hssi_pma_tx_cgb",
      "outputs": [{"port":4190}],
      "inputs": [
        {"port":4774,"source":"xcvr:u_bonded|master_cgb","output":5800}
      ],
      "parameters": {"enum":{"3593":10},"int":{"478":1}}
    },
    {
      "name": "xcvr:u_bonded|ch1|tx_pld",
      "type": "torvik_hssi_tx_pld_pcs_interface",
      "outputs": [{"port":5818},{"port":5877}],
      "parameters": {"bool":{"605":true}}
    },
    {
      "name": "xcvr:u_bonded|ch1|tx_pcs",
      "type": "torvik_hssi_8g_tx_pcs",
      "outputs": [{"port":5535},{"port":5597},{"port":5559},{"port":5602},{"port":5625},{"port":5598},{"port":5560},{"port":5603},{"port":5626}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_bonded|ch1|tx_pld","output":5818},
        {"port":4525,"source":"xcvr:u_bonded|ch1|tx_pld","output":5877},
        {"port":4522,"source":"xcvr:u_bonded|ch0|tx_pcs","output":5598},
        {"port":4493,"source":"xcvr:u_bonded|ch0|tx_pcs","output":5560},
        {"port":4530,"source":"xcvr:u_bonded|ch0|tx_pcs","output":5603},
        {"port":4548,"source":"xcvr:u_bonded|ch0|tx_pcs","output":5626},
        {"port":4523,"source":"xcvr:u_bonded|ch2|tx_pcs","output":5597},
        {"port":4494,"source":"xcvr:u_bonded|ch2|tx_pcs","output":5559},
        {"port":4531,"source":"xcvr:u_bonded|ch2|tx_pcs","output":5602},
        {"port":4549,"source":"xcvr:u_bonded|ch2|tx_pcs","output":5625}
      ],
      "parameters": {"enum":{"3493":1}}
    },
    {
      "name": "xcvr:u_bonded|ch1|tx_pma",
      "type": "torvik_hssi_tx_pcs_pma_interface",
      "outputs": [{"port":5861},{"port":5817}],
      "inputs": [
        {"port":4811,"source":"xcvr:u_bonded|ch1|tx_pcs","output":5535},
        {"port":4801,"source":"xcvr:u_bonded|ch1|ser","output":5813}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch1|ser",
      "type": "torvik_hssi_pma_tx_ser",
      "outputs": [{"port":5535},{"port":5813}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_bonded|ch1|tx_pma","output":5861},
        {"port":3071,"source":"xcvr:u_bonded|ch1|cgb","output":4190}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch1|tx_buf",
      "type": "torvik_hssi_pma_tx_buf",
      "outputs": [{"port":5535}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_bonded|ch1|ser","output":5535}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch1|tx~output",
      "type": "torvik_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"xcvr:u_bonded|ch1|tx_buf","output":5535}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch1|tx",
      "type": "torvik_io_pad",
      "inputs": [
        {"port":116,"source":"xcvr:u_bonded|ch1|tx~output","output":113}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch2|cgb",
      "type": "torvik_hssi_pma_tx_cgb",
      "outputs": [{"port":4190}],
      "inputs": [
        {"port":4774,"source":"xcvr:u_bonded|master_cgb","output":5800}
      ],
      "parameters": {"enum":{"3593":10},"int":{"478":2}}
    },
    {
      "name": "xcvr:u_bonded|ch2|tx_pld",
      "type": "torvik_hssi_tx_pld_pcs_interface",
      "outputs": [{"port":5818},{"port":5877}],
      "parameters": {"bool":{"605":true}}
    },
    {
      "name": "xcvr:u_bonded|ch2|tx_pcs",
      "type": "torvik_hssi_8g_tx_pcs",
      "outputs": [{"port":5535},{"port":5597},{"port":5559},{"port":5602},{"port":5625},{"port":5598},{"port":5560},{"port":5603},{"port":5626}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_bonded|ch2|tx_pld","output":5818},
        {"port":4525,"source":"xcvr:u_bonded|ch2|tx_pld","output":5877},
        {"port":4522,"source":"xcvr:u_bonded|ch1|tx_pcs","output":5598},
        {"port":4493,"source":"xcvr:u_bonded|ch1|tx_pcs","output":5560},
        {"port":4530,"source":"xcvr:u_bonded|ch1|tx_pcs","output":5603},
        {"port":4548,"source":"xcvr:u_bonded|ch1|tx_pcs","output":5626},
        {"port":4523},
        {"port":4494},
        {"port":4531},
        {"port":4549}
      ],
      "parameters": {"enum":{"3493":3}}
    },
    {
      "name": "xcvr:u_bonded|ch2|tx_pma",
      "type": "torvik_hssi_tx_pcs_pma_interface",
      "outputs": [{"port":5861}],
      "inputs": [
        {"port":4811,"source":"xcvr:u_bonded|ch2|tx_pcs","output":5535},
        {"port":4801,"source":"xcvr:u_bonded|ch2|ser","output":5813}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch2|ser",
      "type": "torvik_hssi_pma_tx_ser",
      "outputs": [{"port":5535},{"port":5813}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_bonded|ch2|tx_pma","output":5861},
        {"port":3071,"source":"xcvr:u_bonded|ch2|cgb","output":4190}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch2|tx_buf",
      "type": "torvik_hssi_pma_tx_buf",
      "outputs": [{"port":5535}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_bonded|ch2|ser","output":5535}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch2|tx~output",
      "type": "torvik_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"xcvr:u_bonded|ch2|tx_buf","output":5535}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch2|tx",
      "type": "torvik_io_pad",
      "inputs": [
        {"port":116,"source":"xcvr:u_bonded|ch2|tx~output","output":113}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch1|rx",
      "type": "torvik_io_pad",
      "outputs": [{"port":115}]
    },
    {
      "name": "xcvr:u_bonded|ch1|rx~input",
      "type": "torvik_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"xcvr:u_bonded|ch1|rx","output":115}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch1|rx_buf",
      "type": "torvik_hssi_pma_rx_buf",
      "outputs": [{"port":5535}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_bonded|ch1|rx~input","output":113}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch1|cdr_mux",
      "type": "torvik_hssi_cdr_refclk_select_mux",
      "outputs": [{"port":4509}],
      "inputs": [
        {"port":4698,"source":"xcvr:u_bonded|refclk_div","output":5816}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch1|cdr",
      "type": "torvik_hssi_channel_pll",
      "outputs": [{"port":4266}],
      "inputs": [
        {"port":3150,"source":"xcvr:u_bonded|ch1|cdr_mux","output":4509},
        {"port":2891,"source":"xcvr:u_bonded|ch1|rx_buf","output":5535}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch1|rx_deser",
      "type": "torvik_hssi_pma_rx_deser",
      "outputs": [{"port":4194}],
      "inputs": [
        {"port":3073,"source":"xcvr:u_bonded|ch1|cdr","output":4266}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch1|rx_pma",
      "type": "torvik_hssi_rx_pcs_pma_interface",
      "outputs": [{"port":5818}],
      "inputs": [
        {"port":4802,"source":"xcvr:u_bonded|ch1|rx_deser","output":4194}
      ]
    },
    {
      "name": "xcvr:u_bonded|ch1|rx_pcs",
      "type": "torvik_hssi_8g_rx_pcs",
      "outputs": [{"port":5535}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_bonded|ch1|rx_pma","output":5818},
        {"port":4441,"source":"xcvr:u_bonded|ch1|tx_pma","output":5817},
        {"port":4485,"source":"xcvr:u_bonded|ch1|rx_pld","output":5855}
      ],
      "parameters": {"enum":{"3436":0}}
    },
    {
      "name": "xcvr:u_bonded|ch1|rx_pld",
      "type": "torvik_hssi_rx_pld_pcs_interface",
      "outputs": [{"port":5855}],
      "inputs": [
        {"port":4811,"source":"xcvr:u_bonded|ch1|rx_pcs","output":5535}
      ],
      "parameters": {"bool":{"605":true}}
    }
  ]
})json";

using RCF_JSON = nlohmann::ordered_json;

// TRV44H's transceiver reconfiguration controller. Its channel-map RAM, two slices of one
// 16-word map of 32-bit words, each feeds an arbiter register of logical interface 0,
// and logic cells driven by both registers drive the duplex channel's SNMM interface,
// whose output reaches that channel's buffers and CDR PLL.
constexpr const char* s_rcf_controller = "xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|";
// Both the name of the SNMM atom added below and the source named by the channel-1 buffers and CDR
// PLL it serves.
constexpr const char* s_rcf_snmm = "xcvr:u_bonded|ch1|snmm";
// Named in each RAM slice's string parameter and, for the read design, given as the memory file
// added in design_create_hssi, so the two uses share this one constant.
constexpr const char* s_rcf_map_file = "reconfig_channel_map.mif";

// The map as the controller's IP delivers it, before placement: the location words of
// logical interfaces 0 to 3 (words 0, 4, 8 and 12) name physical interfaces 5 to 8,
// and every word differs from the others.
const char* const s_rcf_map_words[] = {
    "00000000000000000000000000101000", "00000001111100000111110000011111", "00000000000011111111000000001111",
    "10101010101010101010101010101010", "00000000000000000000000000110010", "01010101010101010101010101010101",
    "11001100110011001100110011001100", "00110011001100110011001100110011", "00000000000000000000000000111010",
    "11110000111100001111000011110000", "00001111000011110000111100001111", "11111111000000001111111100000000",
    "00000000000000000000000001000010", "00000000111111110000000011111111", "11111111111111110000000000000000",
    "00000000000000001111111111111111"};

// A linear search of the atoms array by exact name; the first match is returned by reference, so
// callers edit that atom in place inside the parsed design.
RCF_JSON& rcf_atom(RCF_JSON& design, const std::string& name) {
    for (RCF_JSON& atom : design["atoms"])
        if (atom["name"] == name) return atom;
    // A miss means the embedded text and the names used here disagree, and is reported as an
    // internal error.
    MSG_INTERNAL_ERROR::report("atom of the embedded design", "DESIGN", __FILE__, __LINE__);
    return design;
}

// One wired input in the design format: the consuming port, the source atom's name, and which of
// the source's outputs drives it.
RCF_JSON rcf_input(int port, const std::string& source, int output) {
    // Returned as an ordered JSON object, so the keys keep this order when the design is dumped.
    return {{"port", port}, {"source", source}, {"output", output}};
}

// A slice of the map's bits `first_bit` up, `width` bits wide, read as port A's data.
RCF_JSON rcf_map_slice(const std::string& name, int first_bit, int width) {
    // The slice's bit range goes into int parameters 190 (first bit) and 187 (width); the other
    // integers are the same for both slices, and the map file name goes into string parameter 1.
    RCF_JSON params = {{"int", {{"185", 4}, {"187", width}, {"190", first_bit}, {"191", 32}, {"192", 0}, {"193", 15},
                                {"194", 16}}},
                       {"string", {{"1", s_rcf_map_file}}}};
    // One output port, and a clock input on port 32 from the base design's "clk~input" buffer
    // output 113.
    return {{"name", name},
            {"type", "torvik_ram_block"},
            {"outputs", RCF_JSON::array({{{"port", 60}}})},
            {"inputs", RCF_JSON::array({rcf_input(32, "clk~input", 113)})},
            {"parameters", params}};
}

// A register that samples a RAM slice's output 60 on port 18 and is clocked from "clk~input", like
// the base design's synchroniser.
RCF_JSON rcf_register(const std::string& name, const std::string& data) {
    return {{"name", name},
            {"type", "torvik_ff"},
            {"outputs", RCF_JSON::array({{{"port", 9}}})},
            {"inputs", RCF_JSON::array({rcf_input(18, data, 60), rcf_input(6, "clk~input", 113)})}};
}

// A two-input logic cell on output 9 of two registers, using the same lutmask as the base design's
// "core:u_core|gate".
RCF_JSON rcf_gate(const std::string& name, const std::string& a, const std::string& b) {
    return {{"name", name},
            {"type", "torvik_lcell_comb"},
            {"outputs", RCF_JSON::array({{{"port", 8}}})},
            {"inputs", RCF_JSON::array({rcf_input(11, a, 9), rcf_input(12, b, 9)})},
            {"parameters", {{"lutmask", {{"0", {{"inputs", 2}, {"mask", "0x8"}}}}}}}};
}

// The Torvik design with the controller. The duplex channel's pins sit on the pads of
// channel 4, beside the assigned transmit buffer, so that its channel number is 1 modulo
// 3: the group then fills the upper triplet, bonded from the master CGB of the lower
// one, whose dummy channel stands apart from the chain.
std::string rcf_design_text() {
    // The base text is parsed rather than spliced as a string, so atoms can be found and edited by
    // name; ordered_json keeps keys in their written order when dumped.
    RCF_JSON design = RCF_JSON::parse(s_hssi_design_text);
    // Every controller atom's name starts with this prefix.
    const std::string c = s_rcf_controller;
    // The two slices split each 32-bit word as 20 + 12: lo covers bits 0 to 19 and hi bits 20 to
    // 31. Each slice name carries its first bit, as do the register names below.
    const std::string lo = c + "tk_xrbasic_lif:lif|chnl_map|ram_block1a0";
    const std::string hi = c + "tk_xrbasic_lif:lif|chnl_map|ram_block1a20";
    const std::string q_lo = c + "bxl_xcvr_arbiter:pif[0]|map_q[0]";
    const std::string q_hi = c + "bxl_xcvr_arbiter:pif[0]|map_q[20]";
    // A reference into the parsed document, so every push_back below lands in the design that is
    // dumped at the end.
    RCF_JSON& atoms = design["atoms"];
    atoms.push_back(rcf_map_slice(lo, 0, 20));
    atoms.push_back(rcf_map_slice(hi, 20, 12));
    atoms.push_back(rcf_register(q_lo, lo));
    atoms.push_back(rcf_register(q_hi, hi));
    // Pairs each gate's name suffix with the SNMM input port its output drives.
    struct RCF_SNMM_INPUT {
        const char* gate;
        int port;
    };
    static const RCF_SNMM_INPUT s_inputs[] = {
        {"snmm_address[0]", 3356}, {"snmm_writedata[0]", 3345}, {"snmm_write", 3354}};
    // The SNMM atom starts with an empty inputs array, which the loop fills with one input per
    // gate.
    RCF_JSON snmm = {{"name", s_rcf_snmm},
                     {"type", "torvik_hssi_snmm_interface"},
                     {"outputs", RCF_JSON::array({{{"port", 4616}}})},
                     {"inputs", RCF_JSON::array()}};
    // For each of the three entries, a gate on q_lo and q_hi is added and its output 8 is wired to
    // the matching SNMM port; for example, "snmm_write" goes to port 3354.
    for (const RCF_SNMM_INPUT& input : s_inputs) {
        atoms.push_back(rcf_gate(c + input.gate, q_lo, q_hi));
        snmm["inputs"].push_back(rcf_input(input.port, c + input.gate, 8));
    }
    // Pushed only once its inputs are complete, because push_back of this lvalue copies it into
    // the array.
    atoms.push_back(snmm);
    // Each served atom gets one more input: port 3355 from SNMM output 4616. rcf_atom reports an
    // internal error if one of them is absent.
    for (const char* served : {"xcvr:u_bonded|ch1|rx_buf", "xcvr:u_bonded|ch1|tx_buf", "xcvr:u_bonded|ch1|cdr"})
        rcf_atom(design, served)["inputs"].push_back(rcf_input(3355, s_rcf_snmm, 4616));
    // Reference-clock selections 5, 6, 3, 29, 28 and x1 clock sources 0, 1, 2, 10, 5.
    RCF_JSON& mux = rcf_atom(design, "xcvr:u_bonded|ch1|cdr_mux");
    // Replaces the multiplexer's whole parameters object; the base text gives it none.
    mux["parameters"] = {{"enum", {{"7194", 5}, {"7195", 6}, {"7196", 3}, {"7197", 29}, {"7198", 28}}}};
    // update merges into the existing enum object, so the CGB keeps its 3593 value and its int 478
    // while gaining the five new keys.
    rcf_atom(design, "xcvr:u_bonded|ch1|cgb")["parameters"]["enum"].update(
        {{"7293", 0}, {"7294", 1}, {"7295", 2}, {"7296", 10}, {"7297", 5}});
    // The base text leaves both channel-1 pads unplaced; these two locations are the channel-4
    // pads named in the function's comment.
    rcf_atom(design, "xcvr:u_bonded|ch1|rx")["location"] = "PIN_GXB0_19";
    rcf_atom(design, "xcvr:u_bonded|ch1|tx")["location"] = "PIN_GXB0_21";
    // Dumped with two-space indentation; design_create_hssi reads this text like any other design
    // text.
    return design.dump(2);
}

// The Dralen and Mirtel transceiver parts' duplex channel, added to their family's default
// design: a reference-clock pin's divider feeds the receive channel's CDR multiplexer and
// a CMU's (wired to an input the divider does not reach, so the fit moves them), whose PLL
// clocks the transmit channel's clock generation block; the AUX block
// clocks both buffers. The transmit PLD interface's clock output drives, through a global
// buffer, both PLD interfaces and a core register.
const char* const s_dr_hssi_channel_atoms = R"json(,
    {
      "name": "xcvr:u_duplex|refclk",
      "type": "@FAMILY@_io_pad",
      "outputs": [{"port":115}]
    },
    {
      "name": "xcvr:u_duplex|refclk~input",
      "type": "@FAMILY@_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"xcvr:u_duplex|refclk","output":115}
      ]
    },
    {
      "name": "xcvr:u_duplex|refclk_div",
      "type": "@FAMILY@_hssi_refclk_divider",
      "outputs": [{"port":5816}],
      "inputs": [
        {"port":3255,"source":"xcvr:u_duplex|refclk~input","output":113}
      ]
    },
    {
      "name": "xcvr:u_duplex|cmu_mux",
      "type": "@FAMILY@_hssi_cdr_refclk_select_mux",
      "outputs": [{"port":4509}],
      "inputs": [
        {"port":4699,"source":"xcvr:u_duplex|refclk_div","output":5816}
      ],
      "parameters": {"enum":{"3562":6}}
    },
    {
      "name": "xcvr:u_duplex|cmu",
      "type": "@FAMILY@_hssi_channel_pll",
      "outputs": [{"port":5106}],
      "inputs": [
        {"port":3150,"source":"xcvr:u_duplex|cmu_mux","output":4509}
      ]
    },
    {
      "name": "xcvr:u_duplex|aux",
      "type": "@FAMILY@_hssi_pma_aux",
      "outputs": [{"port":5759}]
    },
    {
      "name": "xcvr:u_duplex|cgb",
      "type": "@FAMILY@_hssi_pma_tx_cgb",
      "outputs": [{"port":4190}],
      "inputs": [
        {"port":4769,"source":"xcvr:u_duplex|cmu","output":5106}
      ],
      "parameters": {"int":{"478":0},"enum":{"3593":5}}
    },
    {
      "name": "xcvr:u_duplex|pld_clk",
      "type": "@FAMILY@_clkena",
      "outputs": [{"port":21}],
      "inputs": [
        {"port":68,"source":"xcvr:u_duplex|tx_pld","output":5877},
        {"port":7,"tie":"vcc"}
      ]
    },
    {
      "name": "xcvr:u_duplex|tx_pld",
      "type": "@FAMILY@_hssi_tx_pld_pcs_interface",
      "outputs": [{"port":5818},{"port":5877}],
      "inputs": [
        {"port":4856,"source":"xcvr:u_duplex|pld_clk","output":21}
      ]
    },
    {
      "name": "xcvr:u_duplex|tx_pcs",
      "type": "@FAMILY@_hssi_8g_tx_pcs",
      "parameters": {"enum":{"3493":0}},
      "outputs": [{"port":5535},{"port":5605}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_duplex|tx_pld","output":5818},
        {"port":4544,"source":"xcvr:u_duplex|rx_pcs","output":5551}
      ]
    },
    {
      "name": "xcvr:u_duplex|tx_pma",
      "type": "@FAMILY@_hssi_tx_pcs_pma_interface",
      "outputs": [{"port":5861},{"port":5817}],
      "inputs": [
        {"port":4811,"source":"xcvr:u_duplex|tx_pcs","output":5535}
      ]
    },
    {
      "name": "xcvr:u_duplex|ser",
      "type": "@FAMILY@_hssi_pma_tx_ser",
      "outputs": [{"port":5535},{"port":5814}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_duplex|tx_pma","output":5861},
        {"port":3071,"source":"xcvr:u_duplex|cgb","output":4190}
      ]
    },
    {
      "name": "xcvr:u_duplex|tx_buf",
      "type": "@FAMILY@_hssi_pma_tx_buf",
      "outputs": [{"port":5535}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_duplex|ser","output":5535},
        {"port":4752,"source":"xcvr:u_duplex|aux","output":5759}
      ]
    },
    {
      "name": "xcvr:u_duplex|tx~output",
      "type": "@FAMILY@_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"xcvr:u_duplex|tx_buf","output":5535}
      ]
    },
    {
      "name": "xcvr:u_duplex|tx",
      "type": "@FAMILY@_io_pad",
      "inputs": [
        {"port":116,"source":"xcvr:u_duplex|tx~output","output":113}
      ]
    },
    {
      "name": "xcvr:u_duplex|rx",
      "type": "@FAMILY@_io_pad",
      "outputs": [{"port":115}]
    },
    {
      "name": "xcvr:u_duplex|rx~input",
      "type": "@FAMILY@_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"xcvr:u_duplex|rx","output":115}
      ]
    },
    {
      "name": "xcvr:u_duplex|rx_buf",
      "type": "@FAMILY@_hssi_pma_rx_buf",
      "outputs": [{"port":5535}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_duplex|rx~input","output":113},
        {"port":4751,"source":"xcvr:u_duplex|ser","output":5814},
        {"port":4752,"source":"xcvr:u_duplex|aux","output":5759}
      ]
    },
    {
      "name": "xcvr:u_duplex|cdr_mux",
      "type": "@FAMILY@_hssi_cdr_refclk_select_mux",
      "outputs": [{"port":4509}],
      "inputs": [
        {"port":4699,"source":"xcvr:u_duplex|refclk_div","output":5816}
      ],
      "parameters": {"enum":{"3562":6}}
    },
    {
      "name": "xcvr:u_duplex|cdr",
      "type": "@FAMILY@_hssi_channel_pll",
      "outputs": [{"port":4266},{"port":4255}],
      "inputs": [
        {"port":3150,"source":"xcvr:u_duplex|cdr_mux","output":4509},
        {"port":2891,"source":"xcvr:u_duplex|rx_buf","output":5535}
      ]
    },
    {
      "name": "xcvr:u_duplex|rx_deser",
      "type": "@FAMILY@_hssi_pma_rx_deser",
      "outputs": [{"port":4194}],
      "inputs": [
        {"port":3073,"source":"xcvr:u_duplex|cdr","output":4266}
      ]
    },
    {
      "name": "xcvr:u_duplex|rx_pma",
      "type": "@FAMILY@_hssi_rx_pcs_pma_interface",
      "outputs": [{"port":5818}],
      "inputs": [
        {"port":4802,"source":"xcvr:u_duplex|rx_deser","output":4194}
      ]
    },
    {
      "name": "xcvr:u_duplex|rx_aux",
      "type": "@FAMILY@_hssi_rx_pcs_aux",
      "outputs": [{"port":5702}],
      "inputs": [
        {"port":3219,"source":"xcvr:u_duplex|cdr","output":4255}
      ]
    },
    {
      "name": "xcvr:u_duplex|rx_pipe",
      "type": "@FAMILY@_hssi_rx_pipe",
      "outputs": [{"port":5715}],
      "inputs": [
        {"port":4666,"source":"xcvr:u_duplex|rx_aux","output":5702}
      ]
    },
    {
      "name": "xcvr:u_duplex|rx_pcs",
      "type": "@FAMILY@_hssi_8g_rx_pcs",
      "parameters": {"enum":{"3436":0}},
      "outputs": [{"port":5535},{"port":5551}],
      "inputs": [
        {"port":4459,"source":"xcvr:u_duplex|rx_pma","output":5818},
        {"port":4441,"source":"xcvr:u_duplex|tx_pma","output":5817},
        {"port":4478,"source":"xcvr:u_duplex|tx_pcs","output":5605},
        {"port":4484,"source":"xcvr:u_duplex|rx_pipe","output":5715}
      ]
    },
    {
      "name": "xcvr:u_duplex|rx_pld",
      "type": "@FAMILY@_hssi_rx_pld_pcs_interface",
      "inputs": [
        {"port":4811,"source":"xcvr:u_duplex|rx_pcs","output":5535},
        {"port":4835,"source":"xcvr:u_duplex|pld_clk","output":21}
      ]
    },
    {
      "name": "core:u_tx_clk|count",
      "type": "@FAMILY@_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_tx_clk|count","output":9},
        {"port":6,"source":"xcvr:u_duplex|pld_clk","output":21}
      ]
    }
)json";

// One atom of a generated transceiver group, as a design-text block ("," first).
struct DR_HSSI_INPUT {
    // The consuming atom's input port.
    int port;
    // The driving atom's name; when empty, the input is written with its port only, unconnected.
    std::string source;
    // Which output of the source drives the port; not written when source is empty.
    int output;
};
// Built by plain concatenation, so names and sources are not JSON-escaped and must contain no
// quote or backslash, and parameters must already be a JSON object's text. For example, ("a",
// "io_pad", {115}, {}) gives a block starting with "," whose name is "a", whose type is
// "@FAMILY@_io_pad" and whose outputs are [{"port":115}], with no inputs or parameters keys.
std::string dr_hssi_atom(const std::string& name, const char* type, const std::vector<int>& outputs,
                         const std::vector<DR_HSSI_INPUT>& inputs, const std::string& parameters = "") {
    std::string out = ",\n    {\n      \"name\": \"" + name + "\",\n      \"type\": \"@FAMILY@_" + type + "\"";
    // An empty list or parameters string leaves its key out entirely rather than writing an empty
    // value.
    if (!outputs.empty()) {
        out += ",\n      \"outputs\": [";
        // sep starts empty and becomes "," after the first port, so {5535, 5813} gives
        // [{"port":5535},{"port":5813}].
        const char* sep = "";
        for (int port : outputs) {
            out += std::string(sep) + "{\"port\":" + std::to_string(port) + "}";
            sep = ",";
        }
        out += "]";
    }
    if (!inputs.empty()) {
        out += ",\n      \"inputs\": [";
        // Inputs go one per line: the first after a newline, each later one after ",\n".
        const char* sep = "\n";
        for (const DR_HSSI_INPUT& in : inputs) {
            // An input without source is there, unconnected (a chain end's bonding inputs).
            out += std::string(sep) + "        {\"port\":" + std::to_string(in.port);
            if (!in.source.empty())
                out += ",\"source\":\"" + in.source + "\",\"output\":" + std::to_string(in.output);
            out += "}";
            sep = ",\n";
        }
        // Closes the inputs array on its own line at the atom's key indentation.
        out += "\n      ]";
    }
    if (!parameters.empty()) out += ",\n      \"parameters\": " + parameters;
    // The block ends at the closing brace with no newline, so blocks concatenate directly and the
    // insertion point's "\n  ]" follows the last one.
    return out + "\n    }";
}

// A reference-clock pin "<p>refclk" and its divider.
std::string dr_hssi_refclk(const std::string& p) {
    // Emits three atoms named from prefix p: the pad, its input buffer and the divider. For p =
    // "xcvr:u_pcie|" the divider is "xcvr:u_pcie|refclk_div", the name that group's CMU and
    // receive channels pass as divider.
    return dr_hssi_atom(p + "refclk", "io_pad", {115}, {}) +
           dr_hssi_atom(p + "refclk~input", "io_ibuf", {113}, {{9, p + "refclk", 115}}) +
           dr_hssi_atom(p + "refclk_div", "hssi_refclk_divider", {5816}, {{3255, p + "refclk~input", 113}});
}

// A CMU behind its reference-clock multiplexer; its feedback from a serializer when given.
// With `locked` its lock output drives a core register "<name>_locked".
std::string dr_hssi_cmu(const std::string& name, const std::string& divider, const std::string& feedback = "",
                        bool locked = false) {
    // The CMU's first input is always its own multiplexer's output 4509; a feedback serializer
    // adds port 3163 from that serializer's output 5813.
    std::vector<DR_HSSI_INPUT> inputs{{3150, name + "_mux", 4509}};
    if (!feedback.empty()) inputs.push_back({3163, feedback, 5813});
    // The multiplexer takes the divider's output 5816 on port 4698 and sets enum 3562 to 5, as the
    // generated receive channels' multiplexers do.
    std::string out = dr_hssi_atom(name + "_mux", "hssi_cdr_refclk_select_mux", {4509}, {{4698, divider, 5816}},
                                   "{\"enum\":{\"3562\":5}}");
    // Without a lock register, the PLL has only output 5106.
    if (!locked) return out + dr_hssi_atom(name, "hssi_channel_pll", {5106}, inputs);
    // The locked form adds output 5107, and a register "<name>_locked" takes it on port 18,
    // clocked by "clk2~input" output 113.
    return out + dr_hssi_atom(name, "hssi_channel_pll", {5106, 5107}, inputs) +
           dr_hssi_atom(name + "_locked", "ff", {9}, {{18, name, 5107}, {6, "clk2~input", 113}});
}

// A transmit channel "<c>*": its clock generation block with the given clock inputs (and
// the bonded-clock output when `master`), the 8G TX PCS with its parameters and further
// inputs, the PLD interface with its further inputs, down to the pad.
struct DR_HSSI_TX {
    // The CGB's inputs in written order; a CMU-clocked CGB lists port 4769 among them.
    std::vector<DR_HSSI_INPUT> cgb_inputs;
    // Adds the bonded-clock output 5800 to the CGB.
    bool master = false;
    // Written as the CGB's int parameter 478.
    int channel_number = 0;
    bool splittable = false;  // a master that may hand its slaves to sub-groups (492 false)
    // The 8G TX PCS's parameters object text, or empty for none.
    std::string pcs_parameters;
    // Appended after the PCS's own input from the PLD interface.
    std::vector<DR_HSSI_INPUT> pcs_inputs;
    // All of the transmit PLD interface's inputs; it gets none by default.
    std::vector<DR_HSSI_INPUT> pld_inputs;
};
std::string dr_hssi_tx_channel(const std::string& c, const DR_HSSI_TX& tx) {
    // The PCS always starts with the PLD interface's output 5818 on port 4459, followed by the
    // caller's inputs, such as the control-plane chain.
    std::vector<DR_HSSI_INPUT> pcs_inputs{{4459, c + "tx_pld", 5818}};
    pcs_inputs.insert(pcs_inputs.end(), tx.pcs_inputs.begin(), tx.pcs_inputs.end());
    // The x1 selection names the CMU input (4769) when the CGB has one, else none.
    bool cmu_clocked = false;
    // Any CGB input on port 4769, in any position, marks the CGB as CMU-clocked.
    for (const DR_HSSI_INPUT& input : tx.cgb_inputs) cmu_clocked = cmu_clocked || input.port == 4769;
    // For channel 2, not CMU-clocked and not splittable, this gives
    // {"int":{"478":2},"enum":{"3593":10}}. A splittable, CMU-clocked master at channel 0 gives
    // {"int":{"478":0},"enum":{"3593":5},"bool":{"492":false}}.
    const std::string cgb_parameters = "{\"int\":{\"478\":" + std::to_string(tx.channel_number) +
                                       "},\"enum\":{\"3593\":" + (cmu_clocked ? "5" : "10") + "}" +
                                       (tx.splittable ? ",\"bool\":{\"492\":false}}" : "}");
    // Atoms are emitted as CGB, PLD interface, PCS, PCS-PMA interface, serializer, buffer, output
    // buffer and pad, each naming the one before as source; only a master's CGB carries output
    // 5800.
    return (tx.master ? dr_hssi_atom(c + "cgb", "hssi_pma_tx_cgb", {4190, 5800}, tx.cgb_inputs, cgb_parameters)
                      : dr_hssi_atom(c + "cgb", "hssi_pma_tx_cgb", {4190}, tx.cgb_inputs, cgb_parameters)) +
           dr_hssi_atom(c + "tx_pld", "hssi_tx_pld_pcs_interface", {5818}, tx.pld_inputs) +
           dr_hssi_atom(c + "tx_pcs", "hssi_8g_tx_pcs", {5535, 5597, 5559, 5602, 5625, 5598, 5560, 5603, 5626},
                        pcs_inputs, tx.pcs_parameters) +
           dr_hssi_atom(c + "tx_pma", "hssi_tx_pcs_pma_interface", {5861}, {{4811, c + "tx_pcs", 5535}}) +
           dr_hssi_atom(c + "ser", "hssi_pma_tx_ser", {5535, 5813},
                        {{4459, c + "tx_pma", 5861}, {3071, c + "cgb", 4190}}) +
           dr_hssi_atom(c + "tx_buf", "hssi_pma_tx_buf", {5535}, {{4459, c + "ser", 5535}}) +
           dr_hssi_atom(c + "tx~output", "io_obuf", {113}, {{8, c + "tx_buf", 5535}}) +
           dr_hssi_atom(c + "tx", "io_pad", {}, {{116, c + "tx~output", 113}});
}

// A receive channel "<c>*" clocked from the divider: the 8G RX PCS with its parameters
// and further inputs, behind a PIPE atom and feeding a PIPE interface (the datapath) with
// its parameters when they are given, and the PLD interface with its further inputs.
struct DR_HSSI_RX {
    // The refclk divider that the CDR multiplexer takes its clock from.
    std::string divider;
    // The 8G RX PCS's parameters object text.
    std::string pcs_parameters;
    // Appended after the PCS's PMA input and, with PIPE, its PIPE input.
    std::vector<DR_HSSI_INPUT> pcs_inputs;
    // When non-empty, this switches on the PIPE atoms and the datapath, and serves as the
    // datapath's parameters object.
    std::string pipe_parameters;
    // Appended after the PLD interface's input from the PCS.
    std::vector<DR_HSSI_INPUT> pld_inputs;
};
std::string dr_hssi_rx_channel(const std::string& c, const DR_HSSI_RX& rx) {
    // A PIPE path is built exactly when pipe_parameters is non-empty.
    const bool pipe = !rx.pipe_parameters.empty();
    // The PCS's inputs start with the PCS-PMA interface and, with PIPE, the PIPE atom, ahead of
    // the caller's chain inputs.
    std::vector<DR_HSSI_INPUT> pcs_inputs{{4459, c + "rx_pma", 5818}};
    if (pipe) pcs_inputs.push_back({4484, c + "rx_pipe", 5715});
    pcs_inputs.insert(pcs_inputs.end(), rx.pcs_inputs.begin(), rx.pcs_inputs.end());
    std::vector<DR_HSSI_INPUT> pld_inputs{{4811, c + "rx_pcs", 5535}};
    pld_inputs.insert(pld_inputs.end(), rx.pld_inputs.begin(), rx.pld_inputs.end());
    std::string out = dr_hssi_atom(c + "rx", "io_pad", {115}, {}) +
                      dr_hssi_atom(c + "rx~input", "io_ibuf", {113}, {{9, c + "rx", 115}}) +
                      dr_hssi_atom(c + "rx_buf", "hssi_pma_rx_buf", {5535}, {{4459, c + "rx~input", 113}}) +
                      dr_hssi_atom(c + "cdr_mux", "hssi_cdr_refclk_select_mux", {4509}, {{4698, rx.divider, 5816}},
                                   "{\"enum\":{\"3562\":5}}");
    // With PIPE, the CDR PLL gains output 4255, which the PCS auxiliary atom below takes on port
    // 3219.
    out += pipe ? dr_hssi_atom(c + "cdr", "hssi_channel_pll", {4266, 4255},
                               {{3150, c + "cdr_mux", 4509}, {2891, c + "rx_buf", 5535}})
                : dr_hssi_atom(c + "cdr", "hssi_channel_pll", {4266},
                               {{3150, c + "cdr_mux", 4509}, {2891, c + "rx_buf", 5535}});
    out += dr_hssi_atom(c + "rx_deser", "hssi_pma_rx_deser", {4194}, {{3073, c + "cdr", 4266}}) +
           dr_hssi_atom(c + "rx_pma", "hssi_rx_pcs_pma_interface", {5818}, {{4802, c + "rx_deser", 4194}});
    // The auxiliary and PIPE atoms exist only in the PIPE case, matching the PCS input 4484 added
    // above.
    if (pipe)
        out += dr_hssi_atom(c + "rx_aux", "hssi_rx_pcs_aux", {5702}, {{3219, c + "cdr", 4255}}) +
               dr_hssi_atom(c + "rx_pipe", "hssi_rx_pipe", {5715}, {{4666, c + "rx_aux", 5702}});
    // With PIPE, the PCS has the extra output 5555 feeding the datapath, which has no outputs of
    // its own; both forms keep outputs 5597 and 5598 for the control-plane chain.
    out += pipe ? dr_hssi_atom(c + "rx_pcs", "hssi_8g_rx_pcs", {5535, 5555, 5597, 5598}, pcs_inputs,
                               rx.pcs_parameters) +
                      dr_hssi_atom(c + "rx_datapath", "hssi_rx_pcs_datapath", {}, {{4677, c + "rx_pcs", 5555}},
                                   rx.pipe_parameters)
                : dr_hssi_atom(c + "rx_pcs", "hssi_8g_rx_pcs", {5535, 5597, 5598}, pcs_inputs, rx.pcs_parameters);
    // The PLD interface's output 5827 is what a hard IP takes from each lane.
    return out + dr_hssi_atom(c + "rx_pld", "hssi_rx_pld_pcs_interface", {5827}, pld_inputs);
}

// For {{3436, 0}, {3388, 2}} this gives {"enum":{"3436":0,"3388":2}}, with keys in list order; an
// empty list gives {"enum":{}}.
std::string dr_hssi_enum(std::initializer_list<std::pair<int, int>> values) {
    std::string out = "{\"enum\":{";
    const char* sep = "";
    for (const auto& [key, value] : values) {
        out += std::string(sep) + "\"" + std::to_string(key) + "\":" + std::to_string(value);
        sep = ",";
    }
    return out + "}}";
}

// The control-plane chain of channel k's PCS below the master (k = 0) up to `count`:
// each takes the one below's up bundle on its down inputs and the one above's down bundle
// on its up inputs (a receive PCS has one output each way, fanned out over the bundle).
std::vector<DR_HSSI_INPUT> dr_hssi_chain_inputs(const std::string& p, const char* pcs, int k, int count) {
    // One link: the consumer's input port and the neighbour's output port.
    struct DR_HSSI_LINK {
        int iport;
        int oport;
    };
    // A transmit PCS links four ports each way, each input paired with its own output.
    static const std::vector<DR_HSSI_LINK> s_tx_down = {{4522, 5598}, {4493, 5560}, {4530, 5603}, {4548, 5626}};
    static const std::vector<DR_HSSI_LINK> s_tx_up = {{4523, 5597}, {4494, 5559}, {4531, 5602}, {4549, 5625}};
    // A receive PCS has eight inputs each way, all fed from a single output: 5598 downward, 5597
    // upward.
    static const std::vector<DR_HSSI_LINK> s_rx_down = {{4522, 5598}, {4455, 5598}, {4493, 5598}, {4496, 5598},
                                                        {4498, 5598}, {4516, 5598}, {4506, 5598}, {4512, 5598}};
    static const std::vector<DR_HSSI_LINK> s_rx_up = {{4523, 5597}, {4456, 5597}, {4494, 5597}, {4497, 5597},
                                                      {4499, 5597}, {4517, 5597}, {4507, 5597}, {4513, 5597}};
    // Compared as a string, so any pcs other than "tx_pcs" selects the receive tables.
    const bool tx = std::string(pcs) == "tx_pcs";
    std::vector<DR_HSSI_INPUT> inputs;
    // The neighbour below is channel k - 1. The master at k = 0 has none, so its down inputs get
    // an empty source and are written unconnected.
    for (const DR_HSSI_LINK& link : tx ? s_tx_down : s_rx_down)
        inputs.push_back({link.iport, k > 0 ? p + "ch" + std::to_string(k - 1) + "|" + pcs : "", link.oport});
    // The neighbour above is k + 1 while that is below count. With count 3, channel 1 takes its up
    // inputs from "<p>ch2|<pcs>", and channel 2's up inputs stay unconnected.
    for (const DR_HSSI_LINK& link : tx ? s_tx_up : s_rx_up)
        inputs.push_back({link.iport, k + 1 < count ? p + "ch" + std::to_string(k + 1) + "|" + pcs : "", link.oport});
    // Down inputs come first, then up inputs: 8 in all for a transmit PCS and 16 for a receive
    // one.
    return inputs;
}

// A core clock for the groups' PLD interfaces.
constexpr const char* s_dr_hssi_pld_clk = "xcvr:u_groups|pld_clk";
// Written by hand rather than through dr_hssi_atom because of its tied input (port 7,
// "tie":"vcc"); it is clocked from the default design's "clk~input" output 113.
std::string dr_hssi_pld_clk() {
    return ",\n    {\n      \"name\": \"" + std::string(s_dr_hssi_pld_clk) +
           "\",\n      \"type\": \"@FAMILY@_clkena\",\n      \"outputs\": [{\"port\":21}],\n      \"inputs\": [\n"
           "        {\"port\":68,\"source\":\"clk~input\",\"output\":113},\n        {\"port\":7,\"tie\":\"vcc\"}\n      ]\n"
           "    }";
}

// A transmit group bonded from a CMU's master CGB: `slaves` channels take its bonded
// clock; with `master_serializes` the master sits in the first channel and drives its
// serializer, else it drives none and its PLL takes the first slave's feedback. The
// slaves' 8G TX PCS are bonded on the control plane when `cp_bonded`. With `splittable`
// the master may hand its slaves to sub-groups and the CMU's lock reaches the core.
std::string dr_hssi_bonded_group(const std::string& p, int slaves, bool master_serializes, bool cp_bonded,
                                 bool splittable = false) {
    // Each group has its own reference clock and divider, named from p.
    std::string out = dr_hssi_refclk(p);
    // The master CGB is either channel 0's own CGB or a separate "master_cgb" atom.
    const std::string master = master_serializes ? p + "ch0|cgb" : p + "master_cgb";
    // A separate master leaves the CMU fed back by channel 0's serializer; only a splittable group
    // gives the CMU a lock register.
    out += dr_hssi_cmu(p + "cmu", p + "refclk_div", master_serializes ? "" : p + "ch0|ser", splittable);
    // The separate master has only the bonded output 5800, takes the CMU on 4769, and takes its
    // own output on 4774, as the Torvik text's master_cgb does.
    if (!master_serializes)
        out += dr_hssi_atom(master, "hssi_pma_tx_cgb", {5800}, {{4769, p + "cmu", 5106}, {4774, master, 5800}},
                            "{\"int\":{\"478\":0},\"enum\":{\"3593\":5}}");
    for (int k = 0; k < slaves; ++k) {
        // Channel prefix; for example, "xcvr:u_pll_channel|ch1|".
        const std::string c = p + "ch" + std::to_string(k) + "|";
        // Built fresh for each channel, so master and splittable are set only for channel 0.
        DR_HSSI_TX tx;
        tx.channel_number = k;
        // Every channel, the master included, takes the bonded clock on 4774 from the master.
        tx.cgb_inputs = {{4774, master, 5800}};
        if (master_serializes && k == 0) {
            tx.master = true;
            tx.splittable = splittable;
            // As master, channel 0 puts the CMU input first, which also makes dr_hssi_tx_channel
            // choose the CMU-clocked 3593 value.
            tx.cgb_inputs.insert(tx.cgb_inputs.begin(), {4769, p + "cmu", 5106});
        }
        // With control-plane bonding, channel 0 gets 1 and the others 2, so three channels give 1,
        // 2, 2; without it, every channel gets 0.
        tx.pcs_parameters = dr_hssi_enum({{3493, cp_bonded ? (k == 0 ? 1 : 2) : 0}});
        // The chain's count is the number of slaves, so the first channel's down inputs and the
        // last channel's up inputs stay unconnected.
        if (cp_bonded) tx.pcs_inputs = dr_hssi_chain_inputs(p, "tx_pcs", k, slaves);
        // Every channel's PLD interface takes the shared core clock, which the callers emit at the
        // head of the same block.
        tx.pld_inputs = {{4856, s_dr_hssi_pld_clk, 21}};
        out += dr_hssi_tx_channel(c, tx);
    }
    return out;
}

// A hard IP of `lanes` lanes: lane 0's CGB bonds the lanes, clocked by a CMU, from the
// lanes' reference clock or one of its own; the lanes' 8G RX PCS bonded on the control
// plane behind PIPE atoms.
std::string dr_hssi_hard_ip(const std::string& p, int lanes, bool cmu_refclk_of_its_own) {
    std::string out = dr_hssi_refclk(p);
    std::vector<DR_HSSI_INPUT> hip_inputs;
    // Lane k's receive PLD interface output 5827 enters the hard IP on port 4141 + k; four lanes
    // use ports 4141 to 4144.
    for (int k = 0; k < lanes; ++k)
        hip_inputs.push_back({4141 + k, p + "ch" + std::to_string(k) + "|rx_pld", 5827});
    std::vector<int> hip_outputs;
    // Output 5264 + k drives lane k's transmit PLD interface on port 4851 below.
    for (int k = 0; k < lanes; ++k) hip_outputs.push_back(5264 + k);
    // Emitted before the lanes it names as sources; the embedded Torvik text likewise names later
    // atoms as sources.
    out += dr_hssi_atom(p + "hip", "hssi_hd_bxlpe2_hip_top", hip_outputs, hip_inputs);
    // A second reference clock with prefix "cmu_" gives "<p>cmu_refclk", "<p>cmu_refclk~input" and
    // "<p>cmu_refclk_div", the divider the CMU then takes.
    if (cmu_refclk_of_its_own) out += dr_hssi_refclk(p + "cmu_");
    out += dr_hssi_cmu(p + "cmu", cmu_refclk_of_its_own ? p + "cmu_refclk_div" : p + "refclk_div");
    const std::string master = p + "ch0|cgb";
    for (int k = 0; k < lanes; ++k) {
        const std::string c = p + "ch" + std::to_string(k) + "|";
        // Lane 0 gets 1 and the others 2, written both as RX PCS enum 3436 and as PIPE enum 3556.
        const int consumption = k == 0 ? 1 : 2;
        DR_HSSI_RX rx;
        // Receive channels always use the lanes' divider, even when the CMU has its own.
        rx.divider = p + "refclk_div";
        rx.pcs_parameters = dr_hssi_enum({{3436, consumption}});
        // Every lane's receive PCS is chained over all lanes, and the non-empty pipe_parameters
        // below also turn on its PIPE path.
        rx.pcs_inputs = dr_hssi_chain_inputs(p, "rx_pcs", k, lanes);
        rx.pipe_parameters = dr_hssi_enum({{3556, consumption}});
        out += dr_hssi_rx_channel(c, rx);
        DR_HSSI_TX tx;
        tx.channel_number = k;
        // Lane 0's CGB is the master, with bonded output 5800 and the CMU on 4769; every lane,
        // lane 0 included, takes 5800 on 4774.
        tx.master = k == 0;
        tx.cgb_inputs = {{4774, master, 5800}};
        if (k == 0) tx.cgb_inputs.insert(tx.cgb_inputs.begin(), {4769, p + "cmu", 5106});
        // Transmit PCS are not control-plane bonded here: enum 3493 is 0 and they get no chain
        // inputs.
        tx.pcs_parameters = dr_hssi_enum({{3493, 0}});
        // The transmit PLD interface takes the hard IP's output for its lane instead of the shared
        // core clock.
        tx.pld_inputs = {{4851, p + "hip", 5264 + k}};
        out += dr_hssi_tx_channel(c, tx);
    }
    return out;
}

// A receive and a transmit channel in a CPRI mode, with a reference clock and a CMU of
// their own.
std::string dr_hssi_cpri_channels(const std::string& p) {
    // This pair's own refclk and CMU, with no feedback and no lock register.
    std::string out = dr_hssi_refclk(p) + dr_hssi_cmu(p + "cmu", p + "refclk_div");
    DR_HSSI_RX rx;
    rx.divider = p + "refclk_div";
    // With no pipe_parameters, the receive channel has no PIPE atoms, and its PCS gets no chain
    // inputs.
    rx.pcs_parameters = dr_hssi_enum({{3436, 0}, {3388, 2}});
    // Both PLD interfaces use the shared core clock: the receive one on 4835, the transmit one on
    // 4856.
    rx.pld_inputs = {{4835, s_dr_hssi_pld_clk, 21}};
    out += dr_hssi_rx_channel(p + "rx_ch|", rx);
    DR_HSSI_TX tx;
    // The only CGB input is the CMU on 4769, so the CGB is CMU-clocked (3593 set to 5), not a
    // master, and has channel number 0.
    tx.cgb_inputs = {{4769, p + "cmu", 5106}};
    tx.pcs_parameters = dr_hssi_enum({{3493, 0}, {3471, 2}});
    tx.pld_inputs = {{4856, s_dr_hssi_pld_clk, 21}};
    return out + dr_hssi_tx_channel(p + "tx_ch|", tx);
}

// Inserts a block of atoms ("," first, "@FAMILY@" for the family's prefix) after the
// design text's last atom.
void dr_hssi_insert_atoms(std::string& text, std::string block, const std::string& family_name) {
    // The atoms array ends at the first "\n  ]" after the "atoms" key. Nested arrays close with
    // deeper indentation and inline arrays without a newline, so only the atoms array's own
    // two-space closing bracket matches.
    const size_t end = text.find("\n  ]", text.find("\"atoms\""));
    if (end == std::string::npos) MSG_INTERNAL_ERROR::report("end != npos", "DESIGN", __FILE__, __LINE__);
    // "@FAMILY@" is 8 characters long. After each replacement, the search resumes at the same
    // position, now holding the family name, so each placeholder is replaced exactly once.
    for (size_t at = block.find("@FAMILY@"); at != std::string::npos; at = block.find("@FAMILY@", at))
        block.replace(at, 8, family_name);
    // The block's leading "," follows the last atom's closing brace, and the text's "\n  ]"
    // follows the block.
    text.insert(end, block);
}

// DRL8H: a group bonded from a PLL channel, a four-lane hard IP and CPRI channels.
void dr_hssi_add_dralen_groups(std::string& text) {
    // The shared core clock comes first, then the groups; all are inserted as one block after
    // every atom already present, the duplex channel included.
    const std::string groups = dr_hssi_pld_clk() + dr_hssi_bonded_group("xcvr:u_pll_channel|", 3, false, true) +
                               dr_hssi_hard_ip("xcvr:u_pcie|", 4, false) + dr_hssi_cpri_channels("xcvr:u_cpri|");
    // Atom types come out as "dralen_" followed by the helper's type suffix.
    dr_hssi_insert_atoms(text, groups, "dralen");
}

// MRT15H: a splittable group bonded from a serializing master, a two-lane hard IP whose
// CMU has a reference clock of its own (a Mirtel reference clock reaches three channels).
void dr_hssi_add_mirtel_groups(std::string& text) {
    // Here channel 0 of the group is its master, with a CMU lock register and no control-plane
    // bonding.
    const std::string groups = dr_hssi_pld_clk() + dr_hssi_bonded_group("xcvr:u_six_pack|", 3, true, false, true) +
                               dr_hssi_hard_ip("xcvr:u_pcie|", 2, true);
    // Atom types come out as "mirtel_" followed by the helper's type suffix.
    dr_hssi_insert_atoms(text, groups, "mirtel");
}

}  // namespace

DESIGN* design_create_hssi(DEV_FAMILY_ENUM family, bool reconfig_controller) {
    std::string text;
    // Only these two families take the spliced path; the default design text supplies the core
    // atoms the helpers name, such as "clk~input".
    if (family == DEV_FAMILY_DRALEN || family == DEV_FAMILY_MIRTEL) {
        // The family's default design with the duplex channel after its atoms.
        text = design_default_json_text(family);
        // The same end-of-atoms search as dr_hssi_insert_atoms.
        const size_t end = text.find("\n  ]", text.find("\"atoms\""));
        if (end == std::string::npos) MSG_INTERNAL_ERROR::report("end != npos", "DESIGN", __FILE__, __LINE__);
        std::string channel = s_dr_hssi_channel_atoms;
        const std::string family_name = family == DEV_FAMILY_DRALEN ? "dralen" : "mirtel";
        // Placeholders are replaced before the Dralen search below, which looks for the
        // already-replaced type string.
        for (size_t at = channel.find("@FAMILY@"); at != std::string::npos; at = channel.find("@FAMILY@", at))
            channel.replace(at, 8, family_name);
        // Dralen's transmit buffer asks for the higher of its supply's voltages.
        if (family == DEV_FAMILY_DRALEN) {
            const std::string tx_buf_type = "\"type\": \"dralen_hssi_pma_tx_buf\",";
            // The duplex channel has only one transmit buffer, so the first match is that buffer;
            // the parameters line goes right after its "type" line, inside the atom.
            const size_t at = channel.find(tx_buf_type);
            if (at == std::string::npos) MSG_INTERNAL_ERROR::report("at != npos", "DESIGN", __FILE__, __LINE__);
            channel.insert(at + tx_buf_type.size(), "\n      \"parameters\": {\"enum\":{\"7103\":11}},");
        }
        // The raw string ends with a newline after the last atom; dropping that character leaves
        // the text's own "\n  ]" to close the array.
        text.insert(end, channel.substr(0, channel.size() - 1));
        // Each group block lands after the duplex channel, because the end of the atoms array is
        // searched again in the new text.
        if (family == DEV_FAMILY_DRALEN) dr_hssi_add_dralen_groups(text);
        if (family == DEV_FAMILY_MIRTEL) dr_hssi_add_mirtel_groups(text);
    } else if (family == DEV_FAMILY_TORVIK) {
        // Without the flag, Torvik keeps the fixed text; the flag is not read for Dralen and
        // Mirtel.
        text = reconfig_controller ? rcf_design_text() : s_hssi_design_text;
    } else {
        // Families without an embedded transceiver design give null, before any text is read.
        return nullptr;
    }
    std::string error;
    // Any error message names "(embedded transceiver design)" as its source.
    DESIGN* design = design_read_json_text(text, "(embedded transceiver design)", &error);
    if (!design) MSG_INTERNAL_ERROR::report(error.c_str(), "DESIGN", __FILE__, __LINE__);
    // The map file is attached to the read design after reading. The RAM slices name it by
    // s_rcf_map_file, and its 16 words are copied from s_rcf_map_words.
    if (family == DEV_FAMILY_TORVIK && reconfig_controller)
        design->add_memory_file({s_rcf_map_file, 32, std::vector<std::string>(std::begin(s_rcf_map_words),
                                                                              std::end(s_rcf_map_words))});
    return design;
}
