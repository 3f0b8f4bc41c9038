#include "host/design/design_hssi.h"

#include <string>

#include "host/design/design_defaults.h"
#include "host/design/design_json.h"
#include "host/msg/msg.h"

namespace {

// A synchroniser on a promoted clock pin, gated with its input and driving one output.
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
    }
  ]
})json";

}  // namespace

DESIGN* design_create_hssi(DEV_FAMILY_ENUM family) {
    // The Dralen and Mirtel transceiver parts start from their family's default design.
    if (family == DEV_FAMILY_DRALEN || family == DEV_FAMILY_MIRTEL) return design_create_default(family);
    if (family != DEV_FAMILY_TORVIK) return nullptr;
    std::string error;
    DESIGN* design = design_read_json_text(s_hssi_design_text, "(embedded transceiver design)", &error);
    if (!design) MSG_INTERNAL_ERROR::report(error.c_str(), "DESIGN", __FILE__, __LINE__);
    return design;
}
