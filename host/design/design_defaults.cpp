/*
 * Provides a built-in design for each of three families by filling one shared JSON template with
 * the family's name, its part's RZQ pin and its extra LVDS atoms, then parsing the result with the
 * JSON design reader. Atoms in the text refer to one another by name and to ports, parameters and
 * assignment variables by number, and constant inputs are written as "tie":"vcc". Each family's
 * text is filled once and kept for the life of the program, while design_create_default reads a
 * new design from that text on every call. A family without a row in s_defaults gets null from
 * both public functions.
 */
#include "host/design/design_defaults.h"

#include <string>

#include "host/design/design_json.h"
#include "host/msg/msg.h"

namespace {

// Every family's design: clock, reset and data pads with their buffers, a PLL with an
// output counter driving a clock buffer, a two-bit counter and a gated output register
// in logic cells and registers, a RAM and a DSP block, two output pads, and an LVDS
// input whose negative pin the fitter has to create, and a true differential LVDS input
// pair with both pins, an input pin captured by a DDIO input and an output pin launched by
// a full-rate DDIO output, with core registers between the two; every other pin has the
// user's standard SSTL-15. The bank of the three input pins, B1, has the user's VCCIO of
// 1.5 V that SSTL-15 needs. Last, the part's RZQ pin with its on-chip termination
// calibration block, whose termination logic terminates the output buffer of a further
// output pin. A second clock, on the second bank's dedicated clock pin and promoted
// automatically, clocks a three-register synchroniser of the data input that the
// terminated pin sends out; it reaches a global buffer other than the PLL counter's.
// "@FAMILY@" stands for the family name, "@RZQ_PIN@" for the RZQ pin of its default
// part, "@LVDS@" for the family's further atoms.
const char* const s_default_template = R"json({
  "format": "ftk-design",
  "version": 1,
  "name": "@FAMILY@_default",
  "family": "@FAMILY@",
  "atoms": [
    {
      "name": "clk",
      "type": "@FAMILY@_io_pad",
      "location": "PIN_A1",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "clk~input",
      "type": "@FAMILY@_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"clk","output":115}
      ]
    },
    {
      "name": "rst",
      "type": "@FAMILY@_io_pad",
      "location": "PIN_A2",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "rst~input",
      "type": "@FAMILY@_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"rst","output":115}
      ]
    },
    {
      "name": "din",
      "type": "@FAMILY@_io_pad",
      "location": "PIN_A3",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "din~input",
      "type": "@FAMILY@_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"din","output":115}
      ]
    },
    {
      "name": "clk2",
      "type": "@FAMILY@_io_pad",
      "location": "PIN_B1",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "clk2~input",
      "type": "@FAMILY@_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"clk2","output":115}
      ],
      "assignments": [{"variable":767,"value":"ON"}]
    },
    {
      "name": "core:u_core|sync[0]",
      "type": "@FAMILY@_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"din~input","output":113},
        {"port":6,"source":"clk2~input","output":113}
      ]
    },
    {
      "name": "core:u_core|sync[1]",
      "type": "@FAMILY@_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|sync[0]","output":9},
        {"port":6,"source":"clk2~input","output":113}
      ]
    },
    {
      "name": "core:u_core|sync[2]",
      "type": "@FAMILY@_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|sync[1]","output":9},
        {"port":6,"source":"clk2~input","output":113}
      ]
    },
    {
      "name": "clocks:u_clocks|pll",
      "type": "@FAMILY@_fractional_pll",
      "outputs": [{"port":4346},{"port":4512}],
      "inputs": [
        {"port":50,"source":"clk~input","output":113}
      ]
    },
    {
      "name": "clocks:u_clocks|pll~counter0",
      "type": "@FAMILY@_pll_output_counter",
      "outputs": [{"port":4423}],
      "inputs": [
        {"port":4967,"source":"clocks:u_clocks|pll","output":4346}
      ],
      "assignments": [{"variable":516,"value":"ON"}]
    },
    {
      "name": "clocks:u_clocks|gclk",
      "type": "@FAMILY@_clkena",
      "outputs": [{"port":21}],
      "inputs": [
        {"port":68,"source":"clocks:u_clocks|pll~counter0","output":4423},
        {"port":7,"tie":"vcc"}
      ]
    },
    {
      "name": "core:u_core|cnt~0",
      "type": "@FAMILY@_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"core:u_core|cnt[0]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":1,"mask":"0x1"}}}
    },
    {
      "name": "core:u_core|cnt~1",
      "type": "@FAMILY@_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"core:u_core|cnt[0]","output":9},
        {"port":12,"source":"core:u_core|cnt[1]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":2,"mask":"0x6"}}}
    },
    {
      "name": "core:u_core|gate",
      "type": "@FAMILY@_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"din~input","output":113},
        {"port":12,"source":"core:u_core|cnt[1]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":2,"mask":"0x8"}}}
    },
    {
      "name": "core:u_core|cnt[0]",
      "type": "@FAMILY@_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|cnt~0","output":8},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21},
        {"port":5,"source":"rst~input","output":113,"inverted":true}
      ]
    },
    {
      "name": "core:u_core|cnt[1]",
      "type": "@FAMILY@_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|cnt~1","output":8},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21},
        {"port":5,"source":"rst~input","output":113,"inverted":true}
      ]
    },
    {
      "name": "core:u_core|dout_reg",
      "type": "@FAMILY@_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|gate","output":8},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21},
        {"port":5,"source":"rst~input","output":113,"inverted":true}
      ]
    },
    {
      "name": "core:u_core|buffer:u_buffer|ram",
      "type": "@FAMILY@_ram_block",
      "outputs": [{"port":60}],
      "inputs": [
        {"port":42,"source":"din~input","output":113},
        {"port":106,"source":"core:u_core|cnt[0]","output":9},
        {"port":106,"index":1,"source":"core:u_core|cnt[1]","output":9},
        {"port":87,"tie":"vcc"},
        {"port":32,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "core:u_core|mult",
      "type": "@FAMILY@_mac",
      "outputs": [{"port":62}],
      "inputs": [
        {"port":46,"source":"core:u_core|buffer:u_buffer|ram","output":60},
        {"port":47,"source":"core:u_core|cnt[1]","output":9},
        {"port":32,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "dout~output",
      "type": "@FAMILY@_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"core:u_core|dout_reg","output":9},
        {"port":20,"tie":"vcc"}
      ]
    },
    {
      "name": "dout",
      "type": "@FAMILY@_io_pad",
      "location": "PIN_B3",
      "inputs": [
        {"port":116,"source":"dout~output","output":113}
      ],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "res~output",
      "type": "@FAMILY@_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"core:u_core|mult","output":62},
        {"port":20,"tie":"vcc"}
      ]
    },
    {
      "name": "res",
      "type": "@FAMILY@_io_pad",
      "location": "PIN_B2",
      "inputs": [
        {"port":116,"source":"res~output","output":113}
      ],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "lvds_in",
      "type": "@FAMILY@_io_pad",
      "location": "PIN_C1",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "lvds_in~input",
      "type": "@FAMILY@_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"lvds_in","output":115}
      ]
    },
    {
      "name": "diff_in",
      "type": "@FAMILY@_io_pad",
      "location": "PIN_C3",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "diff_in(n)",
      "type": "@FAMILY@_io_pad",
      "location": "PIN_C4",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "diff_in~input",
      "type": "@FAMILY@_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"diff_in","output":115},
        {"port":10,"source":"diff_in(n)","output":115}
      ]
    },
    {
      "name": "ddr_in",
      "type": "@FAMILY@_io_pad",
      "location": "PIN_A5",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "ddr_in~input",
      "type": "@FAMILY@_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"ddr_in","output":115}
      ]
    },
    {
      "name": "core:u_core|ddr_capture",
      "type": "@FAMILY@_ddio_in",
      "outputs": [{"port":509},{"port":508}],
      "inputs": [
        {"port":18,"source":"ddr_in~input","output":113},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "core:u_core|ddr_hi",
      "type": "@FAMILY@_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|ddr_capture","output":509},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "core:u_core|ddr_lo",
      "type": "@FAMILY@_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|ddr_capture","output":508},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "core:u_core|ddr_launch",
      "type": "@FAMILY@_ddio_out",
      "outputs": [{"port":2}],
      "inputs": [
        {"port":548,"source":"core:u_core|ddr_hi","output":9},
        {"port":547,"source":"core:u_core|ddr_lo","output":9},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "ddr_out~output",
      "type": "@FAMILY@_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"core:u_core|ddr_launch","output":2},
        {"port":20,"tie":"vcc"}
      ]
    },
    {
      "name": "ddr_out",
      "type": "@FAMILY@_io_pad",
      "location": "PIN_B5",
      "inputs": [
        {"port":116,"source":"ddr_out~output","output":113}
      ],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "rzq",
      "type": "@FAMILY@_io_pad",
      "location": "@RZQ_PIN@",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "rzq~input",
      "type": "@FAMILY@_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"rzq","output":115}
      ]
    },
    {
      "name": "oct:u_oct|cal",
      "type": "@FAMILY@_termination",
      "outputs": [{"port":6102}],
      "inputs": [
        {"port":3620,"source":"rzq~input","output":113}
      ]
    },
    {
      "name": "oct:u_oct|logic",
      "type": "@FAMILY@_termination_logic",
      "outputs": [{"port":6103}],
      "inputs": [
        {"port":5125,"source":"oct:u_oct|cal","output":6102}
      ]
    },
    {
      "name": "term_out~output",
      "type": "@FAMILY@_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"core:u_core|sync[2]","output":9},
        {"port":20,"tie":"vcc"},
        {"port":3622,"source":"oct:u_oct|logic","output":6103}
      ]
    },
    {
      "name": "term_out",
      "type": "@FAMILY@_io_pad",
      "location": "PIN_B7",
      "inputs": [
        {"port":116,"source":"term_out~output","output":113}
      ],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    }@LVDS@
  ],
  "sections": [
    {"type":22,"name":"B1","assignments":[{"variable":542,"value":"1.5V"}]}
  ]
}
)json";


// Torvik only, after every other atom so that the other atoms keep their ids: an LVDS
// interface on the channels of B4 (receivers on the first pad of a channel pair,
// transmitters on the second), all in the PLL's half of the part, where the engineering
// sample's DPA rule lets the DPA receiver be. A PLL of its own, so that the other PLL
// stays where it was: two counters feed its LVDS output; its DPA output's phases feed the
// DPA receivers. The soft-CDR receiver, on B5, clocks its register with its recovered
// clock over its bank's periphery clock.
const char* const s_torvik_lvds_atoms = R"json(,
    {
      "name": "lvds:u_lvds|pll",
      "type": "torvik_fractional_pll",
      "outputs": [{"port":4346},{"port":4512}],
      "inputs": [
        {"port":50,"source":"clk~input","output":113}
      ]
    },
    {
      "name": "lvds:u_lvds|pll~fast",
      "type": "torvik_pll_output_counter",
      "outputs": [{"port":4423}],
      "inputs": [
        {"port":4967,"source":"lvds:u_lvds|pll","output":4346}
      ],
      "parameters": {"time":{"5":"1 Gbps"}},
      "assignments": [{"variable":516,"value":"ON"}]
    },
    {
      "name": "lvds:u_lvds|pll~load",
      "type": "torvik_pll_output_counter",
      "outputs": [{"port":4423}],
      "inputs": [
        {"port":4967,"source":"lvds:u_lvds|pll","output":4346}
      ]
    },
    {
      "name": "lvds:u_lvds|pll~lvds",
      "type": "torvik_pll_lvds_output",
      "outputs": [{"port":4355},{"port":4375}],
      "inputs": [
        {"port":3305,"source":"lvds:u_lvds|pll~fast","output":4423},
        {"port":3305,"index":1,"source":"lvds:u_lvds|pll~load","output":4423}
      ]
    },
    {
      "name": "lvds:u_lvds|pll~dpa",
      "type": "torvik_pll_dpa_output",
      "outputs": [{"port":5941}],
      "inputs": [
        {"port":4954,"source":"lvds:u_lvds|pll","output":4346}
      ],
      "parameters": {"time":{"5":"800 Mbps"}}
    },
    {
      "name": "lvds:u_lvds|tx_data",
      "type": "torvik_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|cnt[0]","output":9},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "lvds:u_lvds|tx",
      "type": "torvik_lvds_tx",
      "outputs": [{"port":2}],
      "inputs": [
        {"port":18,"source":"lvds:u_lvds|tx_data","output":9},
        {"port":32,"source":"lvds:u_lvds|pll~lvds","output":4355}
      ]
    },
    {
      "name": "lvds_tx~output",
      "type": "torvik_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"lvds:u_lvds|tx","output":2}
      ]
    },
    {
      "name": "lvds_tx",
      "type": "torvik_io_pad",
      "location": "PIN_D3",
      "inputs": [
        {"port":116,"source":"lvds_tx~output","output":113}
      ],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "lvds_rx",
      "type": "torvik_io_pad",
      "location": "PIN_D1",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "lvds_rx~input",
      "type": "torvik_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"lvds_rx","output":115}
      ]
    },
    {
      "name": "lvds:u_lvds|rx",
      "type": "torvik_lvds_rx",
      "outputs": [{"port":2}],
      "inputs": [
        {"port":18,"source":"lvds_rx~input","output":113},
        {"port":32,"source":"lvds:u_lvds|pll~lvds","output":4355}
      ]
    },
    {
      "name": "lvds:u_lvds|rx_data",
      "type": "torvik_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"lvds:u_lvds|rx","output":2},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "lvds_dpa_rx",
      "type": "torvik_io_pad",
      "location": "PIN_D5",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "lvds_dpa_rx~input",
      "type": "torvik_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"lvds_dpa_rx","output":115}
      ]
    },
    {
      "name": "lvds:u_lvds|dpa_rx",
      "type": "torvik_lvds_rx",
      "outputs": [{"port":2}],
      "inputs": [
        {"port":18,"source":"lvds_dpa_rx~input","output":113},
        {"port":32,"source":"lvds:u_lvds|pll~lvds","output":4355},
        {"port":226,"source":"lvds:u_lvds|pll~dpa","output":5941}
      ],
      "parameters": {"bool":{"36":true}}
    },
    {
      "name": "lvds:u_lvds|dpa_rx_data",
      "type": "torvik_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"lvds:u_lvds|dpa_rx","output":2},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "lvds_cdr_rx",
      "type": "torvik_io_pad",
      "location": "PIN_E1",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "lvds_cdr_rx~input",
      "type": "torvik_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"lvds_cdr_rx","output":115}
      ]
    },
    {
      "name": "lvds:u_lvds|cdr_rx",
      "type": "torvik_lvds_rx",
      "outputs": [{"port":2},{"port":14}],
      "inputs": [
        {"port":18,"source":"lvds_cdr_rx~input","output":113},
        {"port":226,"source":"lvds:u_lvds|pll~dpa","output":5941}
      ],
      "parameters": {"bool":{"36":true,"44":true}}
    },
    {
      "name": "lvds:u_lvds|cdr_clk",
      "type": "torvik_clkena",
      "outputs": [{"port":21}],
      "inputs": [
        {"port":68,"source":"lvds:u_lvds|cdr_rx","output":14},
        {"port":7,"tie":"vcc"}
      ],
      "parameters": {"enum":{"41":6}}
    },
    {
      "name": "lvds:u_lvds|cdr_rx_data",
      "type": "torvik_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"lvds:u_lvds|cdr_rx","output":2},
        {"port":6,"source":"lvds:u_lvds|cdr_clk","output":21}
      ]
    })json";


// Mirtel only, after every other atom: a receiver from its buffer into BSLIP and DESER
// FIFOs, and a serialiser on a pseudo-differential transmitter. A second counter of the
// part's one PLL feeds the LVDS output that clocks every FIFO. The receiver's negative
// pin has no standard of the user's; the transmitter's pins, on the pseudo-differential
// pair, which has no true differential buffer, take a differential SSTL standard.
const char* const s_mirtel_lvds_atoms = R"json(,
    {
      "name": "lvds:u_lvds|pll~fast",
      "type": "mirtel_pll_output_counter",
      "outputs": [{"port":4423}],
      "inputs": [
        {"port":4967,"source":"clocks:u_clocks|pll","output":4346}
      ]
    },
    {
      "name": "lvds:u_lvds|pll~lvds",
      "type": "mirtel_pll_lvds_output",
      "outputs": [{"port":4355},{"port":4375}],
      "inputs": [
        {"port":3305,"source":"lvds:u_lvds|pll~fast","output":4423}
      ]
    },
    {
      "name": "rx_in",
      "type": "mirtel_io_pad",
      "location": "PIN_C7",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "rx_in(n)",
      "type": "mirtel_io_pad",
      "location": "PIN_C8",
      "outputs": [{"port":115}]
    },
    {
      "name": "rx_in~input",
      "type": "mirtel_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"rx_in","output":115},
        {"port":10,"source":"rx_in(n)","output":115}
      ]
    },
    {
      "name": "lvds:u_lvds|rx~bslip",
      "type": "mirtel_ir_fifo_userdes",
      "outputs": [{"port":5878}],
      "inputs": [
        {"port":4867,"source":"rx_in~input","output":113},
        {"port":4869,"source":"lvds:u_lvds|pll~lvds","output":4375},
        {"port":4875,"source":"lvds:u_lvds|pll~lvds","output":4355}
      ],
      "parameters": {"enum":{"3604":2}}
    },
    {
      "name": "lvds:u_lvds|rx~deser",
      "type": "mirtel_ir_fifo_userdes",
      "outputs": [{"port":2}],
      "inputs": [
        {"port":4866,"source":"lvds:u_lvds|rx~bslip","output":5878},
        {"port":4869,"source":"lvds:u_lvds|pll~lvds","output":4375},
        {"port":4875,"source":"lvds:u_lvds|pll~lvds","output":4355}
      ],
      "parameters": {"enum":{"3604":3}}
    },
    {
      "name": "core:u_core|rx_data",
      "type": "mirtel_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"lvds:u_lvds|rx~deser","output":2},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "lvds:u_lvds|tx~ser",
      "type": "mirtel_ir_fifo_userdes",
      "outputs": [{"port":5889}],
      "inputs": [
        {"port":31,"source":"core:u_core|rx_data","output":9},
        {"port":4869,"source":"lvds:u_lvds|pll~lvds","output":4375},
        {"port":4875,"source":"lvds:u_lvds|pll~lvds","output":4355}
      ],
      "parameters": {"enum":{"3604":4}}
    },
    {
      "name": "tx_out~splitter",
      "type": "mirtel_pseudo_diff_out",
      "outputs": [{"port":113},{"port":114}],
      "inputs": [
        {"port":9,"source":"lvds:u_lvds|tx~ser","output":5889}
      ]
    },
    {
      "name": "tx_out~output",
      "type": "mirtel_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"tx_out~splitter","output":113},
        {"port":20,"tie":"vcc"}
      ]
    },
    {
      "name": "tx_out",
      "type": "mirtel_io_pad",
      "location": "PIN_D9",
      "inputs": [
        {"port":116,"source":"tx_out~output","output":113}
      ],
      "assignments": [{"variable":667,"value":"Differential 1.5-V SSTL"}]
    },
    {
      "name": "tx_out(n)~output",
      "type": "mirtel_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"tx_out~splitter","output":114},
        {"port":20,"tie":"vcc"}
      ]
    },
    {
      "name": "tx_out(n)",
      "type": "mirtel_io_pad",
      "location": "PIN_D10",
      "inputs": [
        {"port":116,"source":"tx_out(n)~output","output":113}
      ],
      "assignments": [{"variable":667,"value":"Differential 1.5-V SSTL"}]
    })json";


// One row of s_defaults: what instantiate substitutes into the shared template for one family.
struct DEFAULT_DESIGN {
    // The key that design_default_json_text matches the caller's family against.
    DEV_FAMILY_ENUM family;
    // Replaces @FAMILY@, so it becomes the prefix of every template atom type and of the design
    // name: "torvik" turns "@FAMILY@_io_pad" into "torvik_io_pad" and the name into
    // "torvik_default".
    const char* name;
    // Replaces @RZQ_PIN@, so it becomes the location of the rzq pad; the dralen row gives that pad
    // "PIN_D6".
    const char* rzq_pin;
    // Text put in place of @LVDS@, right after the closing brace of the last template atom, so it
    // must be empty or begin with a comma and hold whole atom objects; with the dralen row's ""
    // the atoms array ends at term_out.
    const char* lvds_atoms;
};

// The RZQ pad is the sixth pad of the part's last bank.
const DEFAULT_DESIGN s_defaults[] = {
    {DEV_FAMILY_TORVIK, "torvik", "PIN_F6", s_torvik_lvds_atoms},
    {DEV_FAMILY_DRALEN, "dralen", "PIN_D6", ""},
    {DEV_FAMILY_MIRTEL, "mirtel", "PIN_D6", s_mirtel_lvds_atoms},
};

// Replaces every occurrence of the marker, searching from the start of the text; when there is
// none the text stays as it was. An empty value deletes each occurrence, which is how the dralen
// row drops @LVDS@.
void replace_all(std::string& text, const std::string& marker, const char* value) {
    // Each match is replaced in place, and the next search starts at the position where the value
    // was written.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
        text.replace(at, marker.size(), value);
}

// Works on a fresh copy of the template, so s_default_template is never changed and every family
// starts from the same text.
std::string instantiate(const DEFAULT_DESIGN& design) {
    std::string text = s_default_template;
    // @LVDS@ goes first so that any @FAMILY@ or @RZQ_PIN@ inside the inserted atoms would be
    // replaced by the two steps after it; the torvik and mirtel atoms spell their family out and
    // hold no marker, so for them the order changes nothing.
    replace_all(text, "@LVDS@", design.lvds_atoms);
    // Every template type and the design name take the family name: for the mirtel row
    // "@FAMILY@_ff" becomes "mirtel_ff" and "@FAMILY@_default" becomes "mirtel_default".
    replace_all(text, "@FAMILY@", design.name);
    // Only the rzq pad's location holds this marker; every other template location is the same
    // text for every family.
    replace_all(text, "@RZQ_PIN@", design.rzq_pin);
    // Returned by value; the static array in design_default_json_text keeps the result for later
    // calls.
    return text;
}

}  // namespace

// Returns the filled JSON text of the family's default design, or null when s_defaults has no row
// for it; the pointer stays valid for the life of the program because it points into a
// function-local static.
const char* design_default_json_text(DEV_FAMILY_ENUM family) {
    // Filled once, on the first call (the language makes that happen once even when calls race),
    // in the order of s_defaults, so s_texts[i] belongs to s_defaults[i]. The entries are written
    // out one by one, so a row added to s_defaults needs its own entry here too, or the loop below
    // would index past the end of s_texts.
    static const std::string s_texts[] = {instantiate(s_defaults[0]), instantiate(s_defaults[1]),
                                          instantiate(s_defaults[2])};
    // A linear search over the three rows, and the first matching family wins: for
    // DEV_FAMILY_MIRTEL, i reaches 2 and the text filled from the mirtel row is returned.
    for (size_t i = 0; i < std::size(s_defaults); ++i)
        if (s_defaults[i].family == family) return s_texts[i].c_str();
    return nullptr;
}

// Reads a new design from the family's embedded text; null for a family without a default, which
// is not reported.
DESIGN* design_create_default(DEV_FAMILY_ENUM family) {
    // Uses the cached text, so the template is filled at most once however many default designs
    // are created.
    const char* text = design_default_json_text(family);
    // A family with no row ends here, before any parsing.
    if (!text) return nullptr;
    std::string error;
    DESIGN* design = design_read_json_text(text, "(embedded default design)", &error);
    // The text is built into the program, so a read failure cannot come from the user: it is
    // reported as an internal error carrying the reader's message, and whatever the reader
    // returned, null included, is passed on.
    if (!design) MSG_INTERNAL_ERROR::report(error.c_str(), "DESIGN", __FILE__, __LINE__);
    return design;
}
