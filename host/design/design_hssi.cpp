#include "host/design/design_hssi.h"

#include <string>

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

}  // namespace

DESIGN* design_create_hssi(DEV_FAMILY_ENUM family) {
    std::string text;
    if (family == DEV_FAMILY_DRALEN || family == DEV_FAMILY_MIRTEL) {
        // The family's default design with the duplex channel after its atoms.
        text = design_default_json_text(family);
        const size_t end = text.find("\n  ]", text.find("\"atoms\""));
        if (end == std::string::npos) MSG_INTERNAL_ERROR::report("end != npos", "DESIGN", __FILE__, __LINE__);
        std::string channel = s_dr_hssi_channel_atoms;
        const std::string family_name = family == DEV_FAMILY_DRALEN ? "dralen" : "mirtel";
        for (size_t at = channel.find("@FAMILY@"); at != std::string::npos; at = channel.find("@FAMILY@", at))
            channel.replace(at, 8, family_name);
        text.insert(end, channel.substr(0, channel.size() - 1));
    } else if (family == DEV_FAMILY_TORVIK) {
        text = s_hssi_design_text;
    } else {
        return nullptr;
    }
    std::string error;
    DESIGN* design = design_read_json_text(text, "(embedded transceiver design)", &error);
    if (!design) MSG_INTERNAL_ERROR::report(error.c_str(), "DESIGN", __FILE__, __LINE__);
    return design;
}
