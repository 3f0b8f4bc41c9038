/*
 * Builds the Dralen LVDS design by parsing a JSON text held in the binary, rather than adding
 * atoms and connections in code. Each atom in the text lists its output ports, and each input
 * names a source atom by name and that atom's output port, so the reader joins the netlist by
 * name. Some sources appear later in the list than the atoms that use them, as with tx~ser's input
 * from tx~dpa and rx~dpa's input from rx_dpa_hold. Two inputs may share a port and differ only by
 * "index", as port 3372 of each receiving DPA does for bits 0 and 1. An input may also carry
 * "tie":"vcc" in place of a source, and parameters are grouped into enum, bool and int maps keyed
 * by number.
 */
#include "host/design/design_lvds.h"

#include <string>

#include "host/design/design_json.h"
#include "host/msg/msg.h"

namespace {

// The pins carry no location: the LVDS channels take the part's receiver and
// transmitter pairs. The soft-CDR receiver clocks its register with its recovered
// clock over its bank's periphery clock. Last, a transmitter whose DPA drives the
// pseudo-differential output of the part's pseudo-differential pair, which has no true
// differential buffer for the LVDS standard and so takes a differential SSTL one.
const char* const s_lvds_design_text = R"json({
  "format": "ftk-design",
  "version": 1,
  "name": "dralen_lvds",
  "family": "dralen",
  "atoms": [
    {
      "name": "refclk",
      "type": "dralen_io_pad",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"SSTL-15"}]
    },
    {
      "name": "refclk~input",
      "type": "dralen_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"refclk","output":115}
      ]
    },
    {
      "name": "lvds:u_lvds|pll",
      "type": "dralen_fractional_pll",
      "outputs": [{"port":4346},{"port":4512}],
      "inputs": [
        {"port":50,"source":"refclk~input","output":113}
      ]
    },
    {
      "name": "lvds:u_lvds|pll~fast",
      "type": "dralen_pll_output_counter",
      "outputs": [{"port":4423}],
      "inputs": [
        {"port":4967,"source":"lvds:u_lvds|pll","output":4346}
      ]
    },
    {
      "name": "lvds:u_lvds|pll~lvds",
      "type": "dralen_pll_lvds_output",
      "outputs": [{"port":4355},{"port":4375}],
      "inputs": [
        {"port":3305,"source":"lvds:u_lvds|pll~fast","output":4423}
      ]
    },
    {
      "name": "lvds:u_lvds|pll~dpa",
      "type": "dralen_pll_dpa_output",
      "outputs": [{"port":5941}],
      "inputs": [
        {"port":4954,"source":"lvds:u_lvds|pll","output":4346}
      ]
    },
    {
      "name": "rx_in",
      "type": "dralen_io_pad",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "rx_in(n)",
      "type": "dralen_io_pad",
      "outputs": [{"port":115}]
    },
    {
      "name": "rx_in~input",
      "type": "dralen_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"rx_in","output":115},
        {"port":10,"source":"rx_in(n)","output":115}
      ]
    },
    {
      "name": "lvds:u_lvds|rx~dpa",
      "type": "dralen_serdes_dpa",
      "outputs": [{"port":4599},{"port":244}],
      "inputs": [
        {"port":3363,"source":"lvds:u_lvds|pll~lvds","output":4355},
        {"port":3371,"source":"rx_in~input","output":113},
        {"port":3372,"source":"lvds:u_lvds|pll~dpa","output":5941},
        {"port":3372,"index":1,"source":"lvds:u_lvds|pll~dpa","output":5941},
        {"port":3374,"source":"lvds:u_lvds|pll~lvds","output":4375},
        {"port":3361,"source":"core:u_core|rx_dpa_hold","output":9}
      ],
      "parameters": {
        "enum":{"191":1,"192":0},
        "bool":{"43":false,"49":false,"50":false,"51":false,"560":false,"561":false,"562":false,"563":false,"564":false},
        "int":{"96":0,"402":0,"403":0,"404":0}
      }
    },
    {
      "name": "lvds:u_lvds|rx~bslip",
      "type": "dralen_ir_fifo_userdes",
      "outputs": [{"port":5878}],
      "inputs": [
        {"port":4867,"source":"lvds:u_lvds|rx~dpa","output":4599}
      ],
      "parameters": {"enum":{"3604":2}}
    },
    {
      "name": "lvds:u_lvds|rx~deser",
      "type": "dralen_ir_fifo_userdes",
      "outputs": [{"port":2}],
      "inputs": [
        {"port":4866,"source":"lvds:u_lvds|rx~bslip","output":5878}
      ],
      "parameters": {"enum":{"3604":3}}
    },
    {
      "name": "core:u_core|rx_data",
      "type": "dralen_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"lvds:u_lvds|rx~deser","output":2},
        {"port":6,"source":"refclk~input","output":113}
      ]
    },
    {
      "name": "core:u_core|rx_dpa_hold",
      "type": "dralen_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|rx_data","output":9},
        {"port":6,"source":"refclk~input","output":113}
      ]
    },
    {
      "name": "lvds:u_lvds|tx~ser",
      "type": "dralen_ir_fifo_userdes",
      "outputs": [{"port":5889}],
      "inputs": [
        {"port":31,"source":"core:u_core|rx_data","output":9},
        {"port":4875,"source":"lvds:u_lvds|tx~dpa","output":4601}
      ],
      "parameters": {"enum":{"3604":4}}
    },
    {
      "name": "lvds:u_lvds|tx~dpa",
      "type": "dralen_serdes_dpa",
      "outputs": [{"port":4601},{"port":4603}],
      "inputs": [
        {"port":3362,"source":"lvds:u_lvds|pll~lvds","output":4355},
        {"port":3368,"source":"lvds:u_lvds|pll~lvds","output":4375},
        {"port":3370,"source":"lvds:u_lvds|tx~ser","output":5889}
      ],
      "parameters": {
        "enum":{"191":0,"192":0},
        "bool":{"43":false,"49":false,"50":false,"51":false,"560":false,"561":false,"562":false,"563":false,"564":false},
        "int":{"96":0,"402":0,"403":0,"404":0}
      }
    },
    {
      "name": "tx_out~output",
      "type": "dralen_io_obuf",
      "outputs": [{"port":113},{"port":114}],
      "inputs": [
        {"port":8,"source":"lvds:u_lvds|tx~dpa","output":4603}
      ]
    },
    {
      "name": "tx_out",
      "type": "dralen_io_pad",
      "inputs": [
        {"port":116,"source":"tx_out~output","output":113}
      ],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "tx_out(n)",
      "type": "dralen_io_pad",
      "inputs": [
        {"port":116,"source":"tx_out~output","output":114}
      ],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "lvds:u_lvds|tx2~ser",
      "type": "dralen_ir_fifo_userdes",
      "outputs": [{"port":5889}],
      "inputs": [
        {"port":31,"source":"core:u_core|rx_data","output":9},
        {"port":4875,"source":"lvds:u_lvds|tx2~dpa","output":4601}
      ],
      "parameters": {"enum":{"3604":4}}
    },
    {
      "name": "lvds:u_lvds|tx2~dpa",
      "type": "dralen_serdes_dpa",
      "outputs": [{"port":4601},{"port":4603}],
      "inputs": [
        {"port":3362,"source":"lvds:u_lvds|pll~lvds","output":4355},
        {"port":3365,"source":"lvds:u_lvds|rx~dpa","output":244},
        {"port":3368,"source":"lvds:u_lvds|pll~lvds","output":4375},
        {"port":3370,"source":"lvds:u_lvds|tx2~ser","output":5889}
      ],
      "parameters": {
        "enum":{"191":0,"192":0},
        "bool":{"43":false,"49":true,"50":true,"51":false,"560":false,"561":false,"562":false,"563":false,"564":false},
        "int":{"96":4,"402":1,"403":2,"404":3}
      }
    },
    {
      "name": "tx2_out~output",
      "type": "dralen_io_obuf",
      "outputs": [{"port":113},{"port":114}],
      "inputs": [
        {"port":8,"source":"lvds:u_lvds|tx2~dpa","output":4603}
      ]
    },
    {
      "name": "tx2_out",
      "type": "dralen_io_pad",
      "inputs": [
        {"port":116,"source":"tx2_out~output","output":113}
      ],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "tx2_out(n)",
      "type": "dralen_io_pad",
      "inputs": [
        {"port":116,"source":"tx2_out~output","output":114}
      ],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "rx_cdr",
      "type": "dralen_io_pad",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "rx_cdr(n)",
      "type": "dralen_io_pad",
      "outputs": [{"port":115}],
      "assignments": [{"variable":667,"value":"LVDS"}]
    },
    {
      "name": "rx_cdr~input",
      "type": "dralen_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"rx_cdr","output":115},
        {"port":10,"source":"rx_cdr(n)","output":115}
      ]
    },
    {
      "name": "lvds:u_lvds|rx_cdr~dpa",
      "type": "dralen_serdes_dpa",
      "outputs": [{"port":4599},{"port":4604}],
      "inputs": [
        {"port":3363,"source":"lvds:u_lvds|pll~lvds","output":4355},
        {"port":3371,"source":"rx_cdr~input","output":113},
        {"port":3372,"source":"lvds:u_lvds|pll~dpa","output":5941},
        {"port":3372,"index":1,"source":"lvds:u_lvds|pll~dpa","output":5941},
        {"port":3374,"source":"lvds:u_lvds|pll~lvds","output":4375}
      ],
      "parameters": {
        "enum":{"191":1,"192":0},
        "bool":{"43":false,"44":true,"49":false,"50":false,"51":false,"560":false,"561":false,"562":false,"563":false,"564":false},
        "int":{"96":0,"402":0,"403":0,"404":0}
      }
    },
    {
      "name": "lvds:u_lvds|rx_cdr~clk",
      "type": "dralen_clkena",
      "outputs": [{"port":21}],
      "inputs": [
        {"port":68,"source":"lvds:u_lvds|rx_cdr~dpa","output":4604},
        {"port":7,"tie":"vcc"}
      ],
      "parameters": {"enum":{"41":6}}
    },
    {
      "name": "lvds:u_lvds|rx_cdr~bslip",
      "type": "dralen_ir_fifo_userdes",
      "outputs": [{"port":5878}],
      "inputs": [
        {"port":4867,"source":"lvds:u_lvds|rx_cdr~dpa","output":4599}
      ],
      "parameters": {"enum":{"3604":2}}
    },
    {
      "name": "lvds:u_lvds|rx_cdr~deser",
      "type": "dralen_ir_fifo_userdes",
      "outputs": [{"port":2}],
      "inputs": [
        {"port":4866,"source":"lvds:u_lvds|rx_cdr~bslip","output":5878}
      ],
      "parameters": {"enum":{"3604":3}}
    },
    {
      "name": "core:u_core|rx_cdr_data",
      "type": "dralen_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"lvds:u_lvds|rx_cdr~deser","output":2},
        {"port":6,"source":"lvds:u_lvds|rx_cdr~clk","output":21}
      ]
    },
    {
      "name": "lvds:u_lvds|ptx~ser",
      "type": "dralen_ir_fifo_userdes",
      "outputs": [{"port":5889}],
      "inputs": [
        {"port":31,"source":"core:u_core|rx_data","output":9},
        {"port":4875,"source":"lvds:u_lvds|ptx~dpa","output":4601}
      ],
      "parameters": {"enum":{"3604":4}}
    },
    {
      "name": "lvds:u_lvds|ptx~dpa",
      "type": "dralen_serdes_dpa",
      "outputs": [{"port":4601},{"port":4603}],
      "inputs": [
        {"port":3362,"source":"lvds:u_lvds|pll~lvds","output":4355},
        {"port":3368,"source":"lvds:u_lvds|pll~lvds","output":4375},
        {"port":3370,"source":"lvds:u_lvds|ptx~ser","output":5889}
      ],
      "parameters": {"enum":{"191":0}}
    },
    {
      "name": "ptx_out~splitter",
      "type": "dralen_pseudo_diff_out",
      "outputs": [{"port":113},{"port":114}],
      "inputs": [
        {"port":9,"source":"lvds:u_lvds|ptx~dpa","output":4603}
      ]
    },
    {
      "name": "ptx_out~output",
      "type": "dralen_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"ptx_out~splitter","output":113},
        {"port":20,"tie":"vcc"}
      ]
    },
    {
      "name": "ptx_out",
      "type": "dralen_io_pad",
      "location": "PIN_D9",
      "inputs": [
        {"port":116,"source":"ptx_out~output","output":113}
      ],
      "assignments": [{"variable":667,"value":"Differential 1.5-V SSTL"}]
    },
    {
      "name": "ptx_out(n)~output",
      "type": "dralen_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"ptx_out~splitter","output":114},
        {"port":20,"tie":"vcc"}
      ]
    },
    {
      "name": "ptx_out(n)",
      "type": "dralen_io_pad",
      "location": "PIN_D10",
      "inputs": [
        {"port":116,"source":"ptx_out(n)~output","output":113}
      ],
      "assignments": [{"variable":667,"value":"Differential 1.5-V SSTL"}]
    }
  ]
}
)json";

}  // namespace

// Each call parses the text again, so every caller gets a design of its own rather than a shared
// one.
DESIGN* design_create_lvds(DEV_FAMILY_ENUM family) {
    // Only Dralen has this part, matching the text's "family" field. Any other family returns null
    // before anything is parsed, which is the header's answer for a family without such a part.
    if (family != DEV_FAMILY_DRALEN) return nullptr;
    // Filled only on failure, with the reader's message naming the source label, the atom and the
    // field at fault.
    std::string error;
    // The parenthesised label marks errors as coming from the embedded text, since there is no
    // file path to name. The scope is left at its default, DESIGN_READ_NETLIST, so the text must
    // pass the netlist pair checks as well as the format. Editing the text into something those
    // checks reject makes every call fail, not just reads of user files. The fragment scope would
    // accept a partial netlist, but nothing here asks for it.
    DESIGN* design = design_read_json_text(s_lvds_design_text, "(embedded LVDS design)", &error);
    // A rejected read here points to a fault in the text compiled into the program, not in user
    // input, so it is reported as an internal error tagged with this file and line. The reader
    // leaves nothing of a rejected design, so design is null at this point.
    if (!design) MSG_INTERNAL_ERROR::report(error.c_str(), "DESIGN", __FILE__, __LINE__);
    // On success this is the newly read design; if the report above returns, the caller gets null,
    // the same result as for a family without the part.
    return design;
}
