#include "host/design/design_defaults.h"

#include <string>

#include "host/design/design_json.h"
#include "host/msg/msg.h"

namespace {

// Each family's design: clock, reset and data pads with their buffers, a PLL with an
// output counter driving a clock buffer, a two-bit counter and a gated output register
// in logic cells and registers, a RAM and a DSP block, and two output pads.
const char* const s_torvik_default = R"json({
  "format": "ftk-design",
  "version": 1,
  "name": "torvik_default",
  "family": "torvik",
  "atoms": [
    {
      "name": "clk",
      "type": "torvik_io_pad",
      "location": "PIN_A1",
      "outputs": [{"port":115}]
    },
    {
      "name": "clk~input",
      "type": "torvik_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"clk","output":115}
      ]
    },
    {
      "name": "rst",
      "type": "torvik_io_pad",
      "location": "PIN_A2",
      "outputs": [{"port":115}]
    },
    {
      "name": "rst~input",
      "type": "torvik_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"rst","output":115}
      ]
    },
    {
      "name": "din",
      "type": "torvik_io_pad",
      "location": "PIN_A3",
      "outputs": [{"port":115}]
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
      "name": "clocks:u_clocks|pll",
      "type": "torvik_fractional_pll",
      "outputs": [{"port":4346},{"port":4512}],
      "inputs": [
        {"port":50,"source":"clk~input","output":113}
      ],
      "parameters": {"enum":{"2153":1}}
    },
    {
      "name": "clocks:u_clocks|pll~counter0",
      "type": "torvik_pll_output_counter",
      "outputs": [{"port":4423}],
      "inputs": [
        {"port":51,"source":"clocks:u_clocks|pll","output":4346}
      ]
    },
    {
      "name": "clocks:u_clocks|gclk",
      "type": "torvik_clkena",
      "outputs": [{"port":21}],
      "inputs": [
        {"port":68,"source":"clocks:u_clocks|pll~counter0","output":4423},
        {"port":7,"tie":"vcc"}
      ]
    },
    {
      "name": "core:u_core|cnt~0",
      "type": "torvik_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"core:u_core|cnt[0]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":1,"mask":"0x1"}}}
    },
    {
      "name": "core:u_core|cnt~1",
      "type": "torvik_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"core:u_core|cnt[0]","output":9},
        {"port":12,"source":"core:u_core|cnt[1]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":2,"mask":"0x6"}}}
    },
    {
      "name": "core:u_core|gate",
      "type": "torvik_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"din~input","output":113},
        {"port":12,"source":"core:u_core|cnt[1]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":2,"mask":"0x8"}}}
    },
    {
      "name": "core:u_core|cnt[0]",
      "type": "torvik_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|cnt~0","output":8},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21},
        {"port":5,"source":"rst~input","output":113,"inverted":true}
      ]
    },
    {
      "name": "core:u_core|cnt[1]",
      "type": "torvik_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|cnt~1","output":8},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21},
        {"port":5,"source":"rst~input","output":113,"inverted":true}
      ]
    },
    {
      "name": "core:u_core|dout_reg",
      "type": "torvik_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|gate","output":8},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21},
        {"port":5,"source":"rst~input","output":113,"inverted":true}
      ]
    },
    {
      "name": "core:u_core|buffer:u_buffer|ram",
      "type": "torvik_ram_block",
      "outputs": [{"port":60}],
      "inputs": [
        {"port":42,"source":"din~input","output":113},
        {"port":43,"source":"core:u_core|cnt[0]","output":9},
        {"port":43,"index":1,"source":"core:u_core|cnt[1]","output":9},
        {"port":87,"tie":"vcc"},
        {"port":32,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "core:u_core|mult",
      "type": "torvik_mac",
      "outputs": [{"port":62}],
      "inputs": [
        {"port":46,"source":"core:u_core|buffer:u_buffer|ram","output":60},
        {"port":47,"source":"core:u_core|cnt[1]","output":9},
        {"port":32,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "dout~output",
      "type": "torvik_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"core:u_core|dout_reg","output":9},
        {"port":19,"tie":"vcc"}
      ]
    },
    {
      "name": "dout",
      "type": "torvik_io_pad",
      "location": "PIN_B1",
      "inputs": [
        {"port":116,"source":"dout~output","output":113}
      ]
    },
    {
      "name": "res~output",
      "type": "torvik_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"core:u_core|mult","output":62},
        {"port":19,"tie":"vcc"}
      ]
    },
    {
      "name": "res",
      "type": "torvik_io_pad",
      "location": "PIN_B2",
      "inputs": [
        {"port":116,"source":"res~output","output":113}
      ]
    }
  ]
}
)json";

const char* const s_dralen_default = R"json({
  "format": "ftk-design",
  "version": 1,
  "name": "dralen_default",
  "family": "dralen",
  "atoms": [
    {
      "name": "clk",
      "type": "dralen_io_pad",
      "location": "PIN_A1",
      "outputs": [{"port":115}]
    },
    {
      "name": "clk~input",
      "type": "dralen_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"clk","output":115}
      ]
    },
    {
      "name": "rst",
      "type": "dralen_io_pad",
      "location": "PIN_A2",
      "outputs": [{"port":115}]
    },
    {
      "name": "rst~input",
      "type": "dralen_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"rst","output":115}
      ]
    },
    {
      "name": "din",
      "type": "dralen_io_pad",
      "location": "PIN_A3",
      "outputs": [{"port":115}]
    },
    {
      "name": "din~input",
      "type": "dralen_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"din","output":115}
      ]
    },
    {
      "name": "clocks:u_clocks|pll",
      "type": "dralen_fractional_pll",
      "outputs": [{"port":4346},{"port":4512}],
      "inputs": [
        {"port":50,"source":"clk~input","output":113}
      ],
      "parameters": {"enum":{"2153":1}}
    },
    {
      "name": "clocks:u_clocks|pll~counter0",
      "type": "dralen_pll_output_counter",
      "outputs": [{"port":4423}],
      "inputs": [
        {"port":51,"source":"clocks:u_clocks|pll","output":4346}
      ]
    },
    {
      "name": "clocks:u_clocks|gclk",
      "type": "dralen_clkena",
      "outputs": [{"port":21}],
      "inputs": [
        {"port":68,"source":"clocks:u_clocks|pll~counter0","output":4423},
        {"port":7,"tie":"vcc"}
      ]
    },
    {
      "name": "core:u_core|cnt~0",
      "type": "dralen_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"core:u_core|cnt[0]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":1,"mask":"0x1"}}}
    },
    {
      "name": "core:u_core|cnt~1",
      "type": "dralen_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"core:u_core|cnt[0]","output":9},
        {"port":12,"source":"core:u_core|cnt[1]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":2,"mask":"0x6"}}}
    },
    {
      "name": "core:u_core|gate",
      "type": "dralen_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"din~input","output":113},
        {"port":12,"source":"core:u_core|cnt[1]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":2,"mask":"0x8"}}}
    },
    {
      "name": "core:u_core|cnt[0]",
      "type": "dralen_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|cnt~0","output":8},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21},
        {"port":5,"source":"rst~input","output":113,"inverted":true}
      ]
    },
    {
      "name": "core:u_core|cnt[1]",
      "type": "dralen_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|cnt~1","output":8},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21},
        {"port":5,"source":"rst~input","output":113,"inverted":true}
      ]
    },
    {
      "name": "core:u_core|dout_reg",
      "type": "dralen_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|gate","output":8},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21},
        {"port":5,"source":"rst~input","output":113,"inverted":true}
      ]
    },
    {
      "name": "core:u_core|buffer:u_buffer|ram",
      "type": "dralen_ram_block",
      "outputs": [{"port":60}],
      "inputs": [
        {"port":42,"source":"din~input","output":113},
        {"port":43,"source":"core:u_core|cnt[0]","output":9},
        {"port":43,"index":1,"source":"core:u_core|cnt[1]","output":9},
        {"port":87,"tie":"vcc"},
        {"port":32,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "core:u_core|mult",
      "type": "dralen_mac",
      "outputs": [{"port":62}],
      "inputs": [
        {"port":46,"source":"core:u_core|buffer:u_buffer|ram","output":60},
        {"port":47,"source":"core:u_core|cnt[1]","output":9},
        {"port":32,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "dout~output",
      "type": "dralen_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"core:u_core|dout_reg","output":9},
        {"port":19,"tie":"vcc"}
      ]
    },
    {
      "name": "dout",
      "type": "dralen_io_pad",
      "location": "PIN_B1",
      "inputs": [
        {"port":116,"source":"dout~output","output":113}
      ]
    },
    {
      "name": "res~output",
      "type": "dralen_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"core:u_core|mult","output":62},
        {"port":19,"tie":"vcc"}
      ]
    },
    {
      "name": "res",
      "type": "dralen_io_pad",
      "location": "PIN_B2",
      "inputs": [
        {"port":116,"source":"res~output","output":113}
      ]
    }
  ]
}
)json";

const char* const s_mirtel_default = R"json({
  "format": "ftk-design",
  "version": 1,
  "name": "mirtel_default",
  "family": "mirtel",
  "atoms": [
    {
      "name": "clk",
      "type": "mirtel_io_pad",
      "location": "PIN_A1",
      "outputs": [{"port":115}]
    },
    {
      "name": "clk~input",
      "type": "mirtel_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"clk","output":115}
      ]
    },
    {
      "name": "rst",
      "type": "mirtel_io_pad",
      "location": "PIN_A2",
      "outputs": [{"port":115}]
    },
    {
      "name": "rst~input",
      "type": "mirtel_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"rst","output":115}
      ]
    },
    {
      "name": "din",
      "type": "mirtel_io_pad",
      "location": "PIN_A3",
      "outputs": [{"port":115}]
    },
    {
      "name": "din~input",
      "type": "mirtel_io_ibuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":9,"source":"din","output":115}
      ]
    },
    {
      "name": "clocks:u_clocks|pll",
      "type": "mirtel_fractional_pll",
      "outputs": [{"port":4346},{"port":4512}],
      "inputs": [
        {"port":50,"source":"clk~input","output":113}
      ],
      "parameters": {"enum":{"2153":1}}
    },
    {
      "name": "clocks:u_clocks|pll~counter0",
      "type": "mirtel_pll_output_counter",
      "outputs": [{"port":4423}],
      "inputs": [
        {"port":51,"source":"clocks:u_clocks|pll","output":4346}
      ]
    },
    {
      "name": "clocks:u_clocks|gclk",
      "type": "mirtel_clkena",
      "outputs": [{"port":21}],
      "inputs": [
        {"port":68,"source":"clocks:u_clocks|pll~counter0","output":4423},
        {"port":7,"tie":"vcc"}
      ]
    },
    {
      "name": "core:u_core|cnt~0",
      "type": "mirtel_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"core:u_core|cnt[0]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":1,"mask":"0x1"}}}
    },
    {
      "name": "core:u_core|cnt~1",
      "type": "mirtel_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"core:u_core|cnt[0]","output":9},
        {"port":12,"source":"core:u_core|cnt[1]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":2,"mask":"0x6"}}}
    },
    {
      "name": "core:u_core|gate",
      "type": "mirtel_lcell_comb",
      "outputs": [{"port":8}],
      "inputs": [
        {"port":11,"source":"din~input","output":113},
        {"port":12,"source":"core:u_core|cnt[1]","output":9}
      ],
      "parameters": {"lutmask":{"0":{"inputs":2,"mask":"0x8"}}}
    },
    {
      "name": "core:u_core|cnt[0]",
      "type": "mirtel_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|cnt~0","output":8},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21},
        {"port":5,"source":"rst~input","output":113,"inverted":true}
      ]
    },
    {
      "name": "core:u_core|cnt[1]",
      "type": "mirtel_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|cnt~1","output":8},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21},
        {"port":5,"source":"rst~input","output":113,"inverted":true}
      ]
    },
    {
      "name": "core:u_core|dout_reg",
      "type": "mirtel_ff",
      "outputs": [{"port":9}],
      "inputs": [
        {"port":18,"source":"core:u_core|gate","output":8},
        {"port":6,"source":"clocks:u_clocks|gclk","output":21},
        {"port":5,"source":"rst~input","output":113,"inverted":true}
      ]
    },
    {
      "name": "core:u_core|buffer:u_buffer|ram",
      "type": "mirtel_ram_block",
      "outputs": [{"port":60}],
      "inputs": [
        {"port":42,"source":"din~input","output":113},
        {"port":43,"source":"core:u_core|cnt[0]","output":9},
        {"port":43,"index":1,"source":"core:u_core|cnt[1]","output":9},
        {"port":87,"tie":"vcc"},
        {"port":32,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "core:u_core|mult",
      "type": "mirtel_mac",
      "outputs": [{"port":62}],
      "inputs": [
        {"port":46,"source":"core:u_core|buffer:u_buffer|ram","output":60},
        {"port":47,"source":"core:u_core|cnt[1]","output":9},
        {"port":32,"source":"clocks:u_clocks|gclk","output":21}
      ]
    },
    {
      "name": "dout~output",
      "type": "mirtel_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"core:u_core|dout_reg","output":9},
        {"port":19,"tie":"vcc"}
      ]
    },
    {
      "name": "dout",
      "type": "mirtel_io_pad",
      "location": "PIN_B1",
      "inputs": [
        {"port":116,"source":"dout~output","output":113}
      ]
    },
    {
      "name": "res~output",
      "type": "mirtel_io_obuf",
      "outputs": [{"port":113}],
      "inputs": [
        {"port":8,"source":"core:u_core|mult","output":62},
        {"port":19,"tie":"vcc"}
      ]
    },
    {
      "name": "res",
      "type": "mirtel_io_pad",
      "location": "PIN_B2",
      "inputs": [
        {"port":116,"source":"res~output","output":113}
      ]
    }
  ]
}
)json";

struct DEFAULT_DESIGN {
    DEV_FAMILY_ENUM family;
    const char* text;
};

const DEFAULT_DESIGN s_defaults[] = {
    {DEV_FAMILY_TORVIK, s_torvik_default},
    {DEV_FAMILY_DRALEN, s_dralen_default},
    {DEV_FAMILY_MIRTEL, s_mirtel_default},
};

}  // namespace

const char* design_default_json_text(DEV_FAMILY_ENUM family) {
    for (const DEFAULT_DESIGN& entry : s_defaults) {
        if (entry.family == family) return entry.text;
    }
    return nullptr;
}

DESIGN* design_create_default(DEV_FAMILY_ENUM family) {
    const char* text = design_default_json_text(family);
    if (!text) return nullptr;
    std::string error;
    DESIGN* design = design_read_json_text(text, "(embedded default design)", &error);
    if (!design) MSG_INTERNAL_ERROR::report(error.c_str(), "DESIGN", __FILE__, __LINE__);
    return design;
}
