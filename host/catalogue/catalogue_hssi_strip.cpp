#include "host/catalogue/catalogue_hssi_strip.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_pad_info.h"
#include "host/gen/gen.h"

namespace {

using catalogue_table::IN;
using catalogue_table::OUT;

// Sub-locations above those of the I/O, PLL and memory-interface blocks of the edge tiles.
constexpr int s_hssi_strip_z = 900;
// The strip's pads: a channel's receive and transmit pairs, a triplet's reference clock.
constexpr int s_hssi_pad_z = 40;
constexpr int s_hssi_pads_per_channel = 4;
constexpr int s_hssi_refclk_pads_per_triplet = 2;
constexpr int s_hssi_channels_per_triplet = 3;
constexpr int s_hssi_aux_calibration_clocks = 11;

// What a channel's PMA channel block holds, in order, then its ATT blocks where asked.
constexpr DEV_ELEMENT_ENUM s_hssi_channel_blocks[] = {
    DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, DEV_ELEMENT_CDR_PLL,
    DEV_ELEMENT_HSSI_PMA_RX_BUF,                DEV_ELEMENT_HSSI_PMA_RX_DESER,
    DEV_ELEMENT_HSSI_PMA_TX_BUF,                DEV_ELEMENT_HSSI_PMA_TX_CGB,
    DEV_ELEMENT_HSSI_PMA_TX_SER,                DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE,
    DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE,      DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE,
    DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE,      DEV_ELEMENT_HSSI_RX_PCS_AUX,
    DEV_ELEMENT_HSSI_RX_PIPE,                   DEV_ELEMENT_HSSI_RX_PCS_DATAPATH,
    DEV_ELEMENT_HSSI_RX_PCS_ALIGNER,            DEV_ELEMENT_HSSI_10G_RX_PCS,
    DEV_ELEMENT_HSSI_GEN3_RX_PCS,               DEV_ELEMENT_HSSI_10G_TX_PCS,
    DEV_ELEMENT_HSSI_GEN3_TX_PCS,
};
constexpr DEV_ELEMENT_ENUM s_hssi_att_blocks[] = {
    DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF, DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER, DEV_ELEMENT_HSSI_PMA_RX_ATT,
    DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, DEV_ELEMENT_HSSI_PMA_TX_ATT,
};
// The 10G and Gen3 PCS sit beside the PCS-PMA interfaces, whose channel clusters take
// them in as siblings.
constexpr DEV_ELEMENT_ENUM s_hssi_pcs_blocks[] = {
    DEV_ELEMENT_HSSI_8G_RX_PCS,
    DEV_ELEMENT_HSSI_8G_TX_PCS,
};

// The Dralen and Mirtel channel: its PMA blocks and SNMM interface, and a PCS channel
// block holding the 8G PCS with its interfaces, all under the channel's one parent.
constexpr DEV_ELEMENT_ENUM s_hssi_dr_pma_blocks[] = {
    DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, DEV_ELEMENT_CDR_PLL,          DEV_ELEMENT_HSSI_PMA_RX_BUF,
    DEV_ELEMENT_HSSI_PMA_RX_DESER,              DEV_ELEMENT_HSSI_PMA_TX_BUF,  DEV_ELEMENT_HSSI_PMA_TX_CGB,
    DEV_ELEMENT_HSSI_PMA_TX_SER,                DEV_ELEMENT_HSSI_SNMM_INTERFACE,
};
constexpr DEV_ELEMENT_ENUM s_hssi_dr_pcs_blocks[] = {
    DEV_ELEMENT_HSSI_8G_RX_PCS,           DEV_ELEMENT_HSSI_8G_TX_PCS,           DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE,
    DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE,
    DEV_ELEMENT_HSSI_RX_PCS_AUX,          DEV_ELEMENT_HSSI_RX_PIPE,             DEV_ELEMENT_HSSI_RX_PCS_DATAPATH,
};
constexpr int s_hssi_dr_dividers = 2;
// The default layout's pad that drives the hard IP's hard reset: the last of the first
// bank's first run of pads ("A12"); a stacked strip's hard IP takes the last of the run
// its copy stacks.
constexpr char s_hssi_dr_hard_reset_bank = 'A';
constexpr int s_hssi_dr_hard_reset_pad_in_run = 12;

// A block port of the channel's data and clock paths, each bit a wire at the block.
struct HSSI_CHANNEL_PORT {
    DEV_ELEMENT_ENUM element;
    DYGR_BLK_PORT_INFO::TYPE direction;
    int port;
    int width = 1;
    // Made after every strip, so that the elements before them keep their GIDs.
    bool routed_later = false;
};
constexpr HSSI_CHANNEL_PORT s_hssi_channel_ports[] = {
    {DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, OUT, 4509},
    {DEV_ELEMENT_CDR_PLL, IN, 3150},
    {DEV_ELEMENT_CDR_PLL, IN, 2891},
    {DEV_ELEMENT_CDR_PLL, OUT, 4266},
    {DEV_ELEMENT_CDR_PLL, OUT, 5106},
    {DEV_ELEMENT_HSSI_PMA_RX_BUF, IN, 4459},
    {DEV_ELEMENT_HSSI_PMA_RX_BUF, OUT, 5535},
    {DEV_ELEMENT_HSSI_PMA_RX_DESER, IN, 3073},
    {DEV_ELEMENT_HSSI_PMA_RX_DESER, OUT, 4194},
    {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, IN, 4802},
    {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, OUT, 5818},
    {DEV_ELEMENT_HSSI_8G_RX_PCS, IN, 4459},
    {DEV_ELEMENT_HSSI_8G_RX_PCS, OUT, 5535},
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, IN, 4811},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, OUT, 5818},
    {DEV_ELEMENT_HSSI_8G_TX_PCS, IN, 4459},
    {DEV_ELEMENT_HSSI_8G_TX_PCS, OUT, 5535},
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, IN, 4811},
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, OUT, 5861},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, IN, 4459},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, IN, 3071},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, OUT, 5535},
    {DEV_ELEMENT_HSSI_PMA_TX_BUF, IN, 4459},
    {DEV_ELEMENT_HSSI_PMA_TX_BUF, OUT, 5535},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, IN, 4769},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, OUT, 4190},
    {DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, OUT, 6882},
    {DEV_ELEMENT_HSSI_PMA_TX_ATT, IN, 5967},
    {DEV_ELEMENT_HSSI_PMA_TX_ATT, OUT, 6887},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT, IN, 5952},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT, OUT, 6873},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF, IN, 2891},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF, OUT, 6845},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER, IN, 5914},
    // Reference clocks, bonding and PLL clocks, the auxiliary block's clocks, the core
    // clocks of the PLD interfaces and the channel clocks towards the PLLs.
    {DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, IN, DB_IPORT_CDR_REFCLK_SELECT_IN2},
    {DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, IN, DB_IPORT_CDR_REFCLK_SELECT_IN0},
    {DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, IN, DB_IPORT_CDR_REFCLK_SELECT_IN1},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, OUT, 5800},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, IN, 4774},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, IN, 4773},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, IN, 4767},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, IN, 4768},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, IN, 4775},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, IN, 4776},
    {DEV_ELEMENT_LC_PLL, OUT, 6981},
    {DEV_ELEMENT_LC_PLL, IN, DB_IPORT_LC_PLL_PLDCLK},
    {DEV_ELEMENT_HSSI_PMA_AUX, IN, DB_IPORT_PMA_AUX_CAL_CLK, 11},
    {DEV_ELEMENT_HSSI_PMA_AUX, OUT, 5759},
    {DEV_ELEMENT_HSSI_PMA_RX_BUF, IN, DB_IPORT_PMA_BUF_SERIAL_CLK},
    {DEV_ELEMENT_HSSI_PMA_TX_BUF, IN, DB_IPORT_PMA_BUF_SERIAL_CLK},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, IN, 4856},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, IN, 6052},
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, IN, 4835},
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, IN, 6025},
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, OUT, 5863},
    {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, OUT, 5821},
    // The ATT chains, the hard IP's PLD-side data and the SNMM interface's clients.
    {DEV_ELEMENT_LC_PLL, OUT, 6982},
    {DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, IN, 5959},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT, OUT, 5792},
    {DEV_ELEMENT_HSSI_PMA_TX_ATT, IN, 5973},
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, OUT, 5827},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, IN, 4851},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, IN, 4141},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, IN, 4142},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, IN, 4143},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, IN, 4144},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, IN, 4145},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, IN, 4146},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, IN, 4147},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, IN, 4148},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, OUT, 5264},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, OUT, 5265},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, OUT, 5266},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, OUT, 5267},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, OUT, 5268},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, OUT, 5269},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, OUT, 5270},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, OUT, 5271},
    {DEV_ELEMENT_HSSI_SNMM_INTERFACE, OUT, 4616},
    {DEV_ELEMENT_HSSI_PMA_RX_BUF, IN, 3355},
    {DEV_ELEMENT_HSSI_PMA_TX_BUF, IN, 3355},
    {DEV_ELEMENT_CDR_PLL, IN, 3355},
    {DEV_ELEMENT_LC_PLL, IN, 3355},
    {DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, IN, 3355},
    {DEV_ELEMENT_HSSI_PMA_TX_ATT, IN, 3355},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT, IN, 3355},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER, IN, 3355},
    // The Dralen and Mirtel hard IP: the lanes' data and the hard reset.
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, IN, 4141},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, IN, 4142},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, IN, 4143},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, IN, 4144},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, IN, 4145},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, IN, 4146},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, IN, 4147},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, IN, 4148},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, IN, 5721},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, OUT, 5264},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, OUT, 5265},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, OUT, 5266},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, OUT, 5267},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, OUT, 5268},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, OUT, 5269},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, OUT, 5270},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, OUT, 5271},
    // The LC PLL clock inputs of the CGB (the PCS chains' ports come with their table).
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, IN, 5978},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, IN, 5979},
    // The serializer's feedback clock towards its triplet's LC PLL.
    {DEV_ELEMENT_HSSI_PMA_TX_SER, OUT, 5813, 1, true},
    {DEV_ELEMENT_LC_PLL, IN, 3560, 1, true},
};
// The Dralen and Mirtel strips' row-clock inputs beside the PLD interfaces' and the
// receive PMA clock towards the global clock buffers.
constexpr HSSI_CHANNEL_PORT s_hssi_dr_channel_ports[] = {
    {DEV_ELEMENT_HSSI_PMA_AUX, IN, 4692, 1, true},
    {DEV_ELEMENT_HSSI_SNMM_INTERFACE, IN, 3355, 1, true},
    {DEV_ELEMENT_HSSI_SNMM_INTERFACE, IN, 3346, 1, true},
    {DEV_ELEMENT_HSSI_PMA_TX_BUF, IN, 4740, 1, true},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, IN, 4068, 1, true},
    {DEV_ELEMENT_HSSI_PMA_RX_DESER, OUT, 5793, 1, true},
    {DEV_ELEMENT_CDR_PLL, IN, 3163, 1, true},
};

// The control-plane chains between the PCS blocks of neighbouring channels: a block's
// down output drives the up input of the block below, its up output the down input of
// the block above.
struct HSSI_CP_BONDING_CHAIN {
    DEV_ELEMENT_ENUM element;
    int down_out;
    int up_in;
    int up_out;
    int down_in;
};
constexpr HSSI_CP_BONDING_CHAIN s_hssi_cp_bonding_chains[] = {
    {DEV_ELEMENT_HSSI_8G_TX_PCS, 5597, 4523, 5598, 4522},
    {DEV_ELEMENT_HSSI_8G_RX_PCS, 5597, 4523, 5598, 4522},
    {DEV_ELEMENT_HSSI_10G_TX_PCS, 6529, 5650, 6534, 5645},
};

// The edges inside a channel, from an output to an input of blocks of the same channel. The input buffer of the receive pad and the output buffer of the
// transmit pad stand for the pads.
struct HSSI_CHANNEL_EDGE {
    DEV_ELEMENT_ENUM from;
    int oport;
    DEV_ELEMENT_ENUM to;
    int iport;
};
constexpr HSSI_CHANNEL_EDGE s_hssi_channel_edges[] = {
    {DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, 4509, DEV_ELEMENT_CDR_PLL, 3150},
    {DEV_ELEMENT_IO_INPUT_BUFFER, DB_OPORT_BUFFER_OUT, DEV_ELEMENT_HSSI_PMA_RX_BUF, 4459},
    {DEV_ELEMENT_HSSI_PMA_RX_BUF, 5535, DEV_ELEMENT_CDR_PLL, 2891},
    {DEV_ELEMENT_CDR_PLL, 4266, DEV_ELEMENT_HSSI_PMA_RX_DESER, 3073},
    {DEV_ELEMENT_HSSI_PMA_RX_DESER, 4194, DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, 4802},
    {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, 5818, DEV_ELEMENT_HSSI_8G_RX_PCS, 4459},
    {DEV_ELEMENT_HSSI_8G_RX_PCS, 5535, DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, 4811},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, 5818, DEV_ELEMENT_HSSI_8G_TX_PCS, 4459},
    {DEV_ELEMENT_HSSI_8G_TX_PCS, 5535, DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, 4811},
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, 5861, DEV_ELEMENT_HSSI_PMA_TX_SER, 4459},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, 5535, DEV_ELEMENT_HSSI_PMA_TX_BUF, 4459},
    {DEV_ELEMENT_HSSI_PMA_TX_BUF, 5535, DEV_ELEMENT_IO_OUTPUT_BUFFER, DB_IPORT_BUFFER_IN},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, 4190, DEV_ELEMENT_HSSI_PMA_TX_SER, 3071},
    {DEV_ELEMENT_CDR_PLL, 5106, DEV_ELEMENT_HSSI_PMA_TX_CGB, 4769},
    {DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, 6882, DEV_ELEMENT_HSSI_PMA_TX_ATT, 5967},
    {DEV_ELEMENT_HSSI_PMA_TX_ATT, 6887, DEV_ELEMENT_IO_OUTPUT_BUFFER, DB_IPORT_BUFFER_IN},
    {DEV_ELEMENT_IO_INPUT_BUFFER, DB_OPORT_BUFFER_OUT, DEV_ELEMENT_HSSI_PMA_RX_ATT, 5952},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT, 6873, DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF, 2891},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT, 5792, DEV_ELEMENT_HSSI_PMA_TX_ATT, 5973},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF, 6845, DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER, 5914},
};


// Sub-locations within a channel's row.
enum HSSI_STRIP_Z_OFFSET {
    HSSI_Z_STRIP = 0,
    HSSI_Z_PMA_AUX = 1,
    HSSI_Z_SNMM = 2,
    HSSI_Z_HARD_IP = 3,
    HSSI_Z_TRIPLET = 4,
    HSSI_Z_LC_PLL = 5,
    HSSI_Z_CHANNEL = 6,
    HSSI_Z_CHANNEL_BLOCKS = 7,
    HSSI_Z_PCS_CHANNEL = 40,
    HSSI_Z_PCS_BLOCKS = 41,
    HSSI_Z_DIVIDER = 60,
    HSSI_Z_DIVIDER_WIRE = 61,
    HSSI_Z_CLOCK_LINE = 62,
    HSSI_Z_IQTXRX_CLOCK = 63,
    HSSI_Z_CP_BONDING_WIRE = 64,
    HSSI_Z_CLKBUF_LINE = 65,
    HSSI_Z_X1_LINE = 66,
    HSSI_Z_X6_LINE = 67,
    HSSI_Z_TRIPLET_SNMM = 68,
};

constexpr int s_hssi_channels_per_six_pack = 6;

// The row clock of the LAB nearest the strip's column in the row; none without a LAB in it.
DEV_GLOBAL_ID hssi_nearest_row_clock(const CATALOGUE_BUILDER& b, int strip_x, int y) {
    const int nx = b.die()->get_place_info()->get_nx();
    for (int d = 0; d < nx; ++d) {
        for (int x : {strip_x - d, strip_x + d}) {
            if (x < 0 || x >= nx) continue;
            const DEV_GLOBAL_ID labc = b.find_route_element(DEV_ELEMENT_LABC, x, y, 0, 0);
            if (labc != DEV_ILLEGAL_GLOBAL_ID) return labc;
        }
    }
    return DEV_ILLEGAL_GLOBAL_ID;
}

const DYGR_PHYS_IMPL_INFO* hssi_impl(CATALOGUE_BUILDER& b, DEV_ELEMENT_ENUM element,
                                     const DEV_VECTOR<CATALOGUE_PORT>& ports = {}, bool dralen_form = false) {
    const DYGR_BLK_TYPE_INFO* type = b.die()->get_place_info()->get_block_type(element);
    if (type != nullptr && !type->get_physical_implementation_list().empty()) return catalogue_first_impl(b, element);
    DEV_VECTOR<CATALOGUE_PORT> all_ports = ports;
    int base = static_cast<int>(all_ports.size());
    for (const HSSI_CHANNEL_PORT& port : s_hssi_channel_ports) {
        if (port.element != element) continue;
        all_ports.push_back({port.direction, port.port, DEV_ELEMENT_IO_WIRE, base, port.width, true, "hssi",
                             std::nullopt, port.routed_later});
        base += port.width;
    }
    for (const HSSI_CP_BONDING_CHAIN& chain : s_hssi_cp_bonding_chains) {
        if (chain.element != element) continue;
        for (const auto& [direction, port] : {std::pair{OUT, chain.down_out}, std::pair{IN, chain.up_in},
                                              std::pair{OUT, chain.up_out}, std::pair{IN, chain.down_in}})
            all_ports.push_back({direction, port, DEV_ELEMENT_IO_WIRE, base++, 1, true, "hssi"});
    }
    for (const HSSI_CHANNEL_PORT& port : s_hssi_dr_channel_ports) {
        if (!dralen_form || port.element != element) continue;
        all_ports.push_back({port.direction, port.port, DEV_ELEMENT_IO_WIRE, base, port.width, true, "hssi",
                             std::nullopt, port.routed_later});
        base += port.width;
    }
    return b.add_phys_impl(element, DEV_PHYS_IMPL_DEFAULT, all_ports);
}

class HSSI_STRIP_BUILDER {
public:
    HSSI_STRIP_BUILDER(CATALOGUE_BUILDER& b, const CATALOGUE_IO_BLOCK_TYPES& io_types,
                       std::span<DEV_IO_STANDARD_DESC* const> standards)
        : m_b(b), m_io_types(io_types), m_standards(standards) {}

    void build(const CATALOGUE_HSSI_STRIP_LAYOUT& layout, int strip_index);

private:
    using CHANNEL_BLOCKS = std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>;
    // The Dralen and Mirtel form of the strip.
    void build_dralen(DEV_GLOBAL_ID strip, const DYGR_PHYS_IMPL_INFO* divider_impl);
    // A reference-clock pad pair at the row and its divider, which takes the pad's input
    // buffer over one wire, as the clock model expects.
    DEV_GLOBAL_ID add_divider(const DYGR_PHYS_IMPL_INFO* divider_impl, int y);
    // The auxiliary block takes the strip's reference clocks on its calibration clock
    // inputs, the first divider's on the last input, and clocks the strip's buffers.
    void connect_aux(DEV_GLOBAL_ID aux, const DEV_GID_VECTOR& dividers, const DEV_VECTOR<CHANNEL_BLOCKS>& channels);
    // The hard IP's eight lanes take the receive data of the first nine channels and
    // drive their transmit data, passing over the fifth, whose clock generation block
    // bonds them.
    void connect_hard_ip(DEV_GLOBAL_ID hip, const DEV_VECTOR<CHANNEL_BLOCKS>& channels);
    void connect_iqclk_lines(const DEV_GID_VECTOR& dividers, const DEV_VECTOR<CHANNEL_BLOCKS>& channels);
    DEV_GLOBAL_ID block(DEV_ELEMENT_ENUM element, int y, int z_offset, DEV_GLOBAL_ID parent) {
        return m_b.add_block(hssi_impl(m_b, element, {}, m_layout->dralen_form), m_layout->x, y, s_hssi_strip_z + z_offset, parent);
    }
    // The positive pad of the pair first; returns the positive pad's blocks.
    CATALOGUE_IO_BLOCKS add_pad_pair(int y, int z, bool in, bool out, bool refclk, int channel);
    void disable_tree(DEV_GLOBAL_ID gid);
    // Direct edges: the receive and transmit paths are one hop from block to block.
    void connect_channel(const std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>& blocks);
    // Clocks between the channels of a triplet: its reference clock, the middle channel's
    // bonding clock and the LC PLL's clock (when there is one).
    void connect_triplet(const DEV_VECTOR<std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>>& channels, DEV_GLOBAL_ID divider,
                         DEV_GLOBAL_ID lc_pll);
    // The row clock of the LAB nearest the channel's row drives its PLD interfaces' clock
    // inputs; none without a LAB in the row.
    void connect_row_clock(const std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>& blocks, int y);
    // The first three PLL output counters' clocks reach every CDR reference-clock select
    // of the strip, the first also the LC PLLs' core clock inputs.
    void connect_counter_refclks(const DEV_VECTOR<std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>>& channels,
                                 const DEV_GID_VECTOR& lc_plls);
    // The PCS clocks reach the nearest PLL reference-clock select over one transceiver
    // clock line, both straight and through a channel-clock input of the select's own.
    void connect_clock_line(const DEV_VECTOR<std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>>& channels);
    // Each PCS kind's control-plane chain runs through every channel of the strip, over a
    // wire between neighbours.
    void connect_cp_bonding_chains(const DEV_VECTOR<std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>>& channels);
    // The channel PLLs of each six channels reach the six clock-generation blocks over one
    // x1 line; the die's disabled channels stay off it.
    void connect_x1_lines(const DEV_VECTOR<std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>>& channels,
                          const std::vector<bool>& enabled);

    CATALOGUE_BUILDER& m_b;
    const CATALOGUE_IO_BLOCK_TYPES& m_io_types;
    std::span<DEV_IO_STANDARD_DESC* const> m_standards;
    const CATALOGUE_HSSI_STRIP_LAYOUT* m_layout = nullptr;
    int m_bank = 0;
    // Where the pads' I/O blocks hang; none in the Torvik form.
    DEV_GLOBAL_ID m_pad_parent = DEV_ILLEGAL_GLOBAL_ID;
    std::string m_bank_name;
    int m_pins = 0;
};

CATALOGUE_IO_BLOCKS HSSI_STRIP_BUILDER::add_pad_pair(int y, int z, bool in, bool out, bool refclk, int channel) {
    CATALOGUE_IO_BLOCKS positive_blocks;
    DEV_PAD* first = nullptr;
    for (int k = 0; k < 2; ++k) {
        const bool positive = k == 0;
        const CATALOGUE_IO_BLOCKS io =
            catalogue_add_io_blocks(m_b, m_io_types, m_layout->x, y, z + k, m_bank, m_pad_parent);
        if (positive) positive_blocks = io;
        // The I/O clock divider's master ports are made after the other routing; a
        // transceiver pad's divider chains with none.
        m_b.add_port_route_elements(io.clock_divider, OUT, DB_OPORT_MASTEROUT);
        m_b.add_port_route_elements(io.clock_divider, IN, DB_IPORT_MASTERIN);
        const std::string pin_name = stl_sprintf("%s_%d", m_bank_name.c_str(), ++m_pins);
        const int pin = m_b.add_pin(pin_name);
        DEV_NUMBERED_DATA& pin_data = m_b.pin_data(pin);
        pin_data.set_bool(DEV_PIN_BOOL_HAS_VCCPD_GROUP, true);
        pin_data.set_string(DEV_PIN_STRING_VCCPD_GROUP, "VCCPD" + m_bank_name);
        pin_data.set_vec_int(DEV_PIN_VEC_INT_BANK_IDS, DEV_INT_VECTOR{m_bank});

        DEV_PAD* pad = m_b.add_pad(io.pad, m_bank, pin);
        DEV_NUMBERED_DATA& data = pad->edit_data();
        data.set_string(DEV_PAD_STRING_NAME, "PIN_" + pin_name);
        data.set_string(DEV_PAD_STRING_IC_DESIGN_NAME, pin_name);
        data.set_int(DEV_PAD_INT_IO_SPEED_CLASS, 3);
        constexpr DEV_PAD_BOOL_DATA_ENUM always_false[] = {
            DEV_PAD_BOOL_IS_DQS_PAD,
            DEV_PAD_BOOL_IS_DQS_B_PAD,
            DEV_PAD_BOOL_IS_DEDICATED_CLOCK_INPUT,
            DEV_PAD_BOOL_IS_FEEDBACKIN_PAD,
            DEV_PAD_BOOL_IS_LVDS_POS,
            DEV_PAD_BOOL_IS_GPIO,
            DEV_PAD_BOOL_IS_JTAG_PAD,
            DEV_PAD_BOOL_IS_PROGRAMMING_PAD,
            DEV_PAD_BOOL_IS_DUAL_PURPOSE_PROGRAMMING_PAD,
            DEV_PAD_BOOL_IS_OCT_RZQ_PAD,
        };
        for (DEV_PAD_BOOL_DATA_ENUM key : always_false) data.set_bool(key, false);
        data.set_bool(DEV_PAD_BOOL_IS_BONDED, true);
        data.set_bool(DEV_PAD_BOOL_IS_CLOCK_PAD, refclk);
        // A transceiver pair's buffer is truly differential in its own direction; the pads
        // take no general-purpose differential I/O.
        data.set_bool(DEV_PAD_BOOL_IS_DIFF_IN, false);
        data.set_bool(DEV_PAD_BOOL_IS_DIFF_OUT, false);
        data.set_bool(DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER, in);
        data.set_bool(DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER, out);
        data.set_bool(DEV_PAD_BOOL_IS_HSSI_IN, in);
        data.set_bool(DEV_PAD_BOOL_IS_HSSI_OUT, out);
        data.set_bool(DEV_PAD_BOOL_IS_HSSI_POS, positive);
        if (channel >= 0) data.set_int(DEV_PAD_INT_HSSI_CHANNEL_ID, channel);
        for (DEV_IO_STANDARD_DESC* standard : m_standards) pad->add_io_standard_desc(standard);
        if (positive) {
            first = pad;
        } else {
            first->edit_data().set_int(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID, pad->get_id());
            data.set_int(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID, first->get_id());
        }
    }
    return positive_blocks;
}

void HSSI_STRIP_BUILDER::disable_tree(DEV_GLOBAL_ID gid) {
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = m_b.die()->get_place_info()->get_hierarchy_info();
    for (DEV_GLOBAL_ID child = hierarchy->get_first_child(gid); child != DEV_ILLEGAL_GLOBAL_ID;
         child = hierarchy->get_next_sibling(child))
        disable_tree(child);
    m_b.disable_block(gid);
}

void HSSI_STRIP_BUILDER::connect_channel(const std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>& blocks) {
    for (const HSSI_CHANNEL_EDGE& edge : s_hssi_channel_edges) {
        const auto from = blocks.find(edge.from);
        const auto to = blocks.find(edge.to);
        if (from == blocks.end() || to == blocks.end()) continue;
        m_b.connect(m_b.port_route_element(from->second, OUT, edge.oport, 0),
                    m_b.port_route_element(to->second, IN, edge.iport, 0));
    }
}

void HSSI_STRIP_BUILDER::connect_triplet(const DEV_VECTOR<std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>>& channels,
                                         DEV_GLOBAL_ID divider, DEV_GLOBAL_ID lc_pll) {
    // The triplet's reference-clock line and its x6 bonding lines lie on the triplet, whose
    // position identifies them.
    // The first channel's row, not the divider's: one divider can serve several triplets.
    const int yt = m_b.die()->get_place_info()->get_place_block(channels[0].at(DEV_ELEMENT_HSSI_PMA_TX_CGB))->get_y();
    const int line_z = s_hssi_strip_z + HSSI_Z_TRIPLET;
    const DEV_GLOBAL_ID refclk = m_b.port_route_element(divider, OUT, DB_OPORT_REFCLKOUT, 0);
    const DEV_GLOBAL_ID ref_line = m_b.add_route_element(DEV_ELEMENT_REF_IQCLK_RE, m_layout->x, yt, line_z, 0, 1);
    m_b.connect(refclk, ref_line);
    for (const auto& channel : channels)
        m_b.connect(ref_line, m_b.port_route_element(channel.at(DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX), IN,
                                                     DB_IPORT_CDR_REFCLK_SELECT_IN2, 0));
    const DEV_GLOBAL_ID bonding = m_b.port_route_element(channels[1].at(DEV_ELEMENT_HSSI_PMA_TX_CGB), OUT, 5800, 0);
    const DEV_GLOBAL_ID x6_down = m_b.add_route_element(DEV_ELEMENT_CPULSE_X6_DN_IN, m_layout->x, yt, line_z, 0, 1);
    const DEV_GLOBAL_ID x6_up = m_b.add_route_element(DEV_ELEMENT_CPULSE_X6_UP_IN, m_layout->x, yt, line_z, 0, 1);
    m_b.connect(bonding, x6_down);
    m_b.connect(bonding, x6_up);
    m_b.connect(x6_down, m_b.port_route_element(channels[0].at(DEV_ELEMENT_HSSI_PMA_TX_CGB), IN, 4774, 0));
    m_b.connect(x6_up, m_b.port_route_element(channels[2].at(DEV_ELEMENT_HSSI_PMA_TX_CGB), IN, 4773, 0));
    if (lc_pll == DEV_ILLEGAL_GLOBAL_ID) return;
    const DEV_GLOBAL_ID lc_clock = m_b.port_route_element(lc_pll, OUT, 6981, 0);
    const DEV_GLOBAL_ID att_clock = m_b.port_route_element(lc_pll, OUT, 6982, 0);
    for (const auto& channel : channels) {
        m_b.connect(lc_clock, m_b.port_route_element(channel.at(DEV_ELEMENT_HSSI_PMA_TX_CGB), IN, 4767, 0));
        m_b.connect(lc_clock, m_b.port_route_element(channel.at(DEV_ELEMENT_HSSI_PMA_TX_CGB), IN, 5978, 0));
        const auto att = channel.find(DEV_ELEMENT_HSSI_PMA_TX_ATT_SER);
        if (att != channel.end()) m_b.connect(att_clock, m_b.port_route_element(att->second, IN, 5959, 0));
    }
}

void HSSI_STRIP_BUILDER::connect_row_clock(const std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>& blocks, int y) {
    const DEV_GLOBAL_ID labc = hssi_nearest_row_clock(m_b, m_layout->x, y);
    if (labc == DEV_ILLEGAL_GLOBAL_ID) return;
    for (int port : {4856, 6052})
        m_b.connect(labc, m_b.port_route_element(blocks.at(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE), IN, port, 0));
    for (int port : {4835, 6025})
        m_b.connect(labc, m_b.port_route_element(blocks.at(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE), IN, port, 0));
}

void HSSI_STRIP_BUILDER::connect_counter_refclks(
    const DEV_VECTOR<std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>>& channels, const DEV_GID_VECTOR& lc_plls) {
    const DYGR_PLACE_INFO* place = m_b.die()->get_place_info();
    CATALOGUE_IE_UNLESS(place->get_num_element(DEV_ELEMENT_PLL_OUTPUT_COUNTER) >= 3);
    const int inputs[] = {DB_IPORT_CDR_REFCLK_SELECT_IN0, DB_IPORT_CDR_REFCLK_SELECT_IN1,
                          DB_IPORT_CDR_REFCLK_SELECT_IN0};
    for (int k = 0; k < 3; ++k) {
        const DEV_GLOBAL_ID counter = place->get_global_id(DEV_ELEMENT_PLL_OUTPUT_COUNTER, k);
        const DEV_GLOBAL_ID divclk = m_b.port_route_element(counter, OUT, DB_OPORT_DIVCLK, 0);
        for (const auto& channel : channels)
            m_b.connect(divclk, m_b.port_route_element(channel.at(DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX), IN,
                                                       inputs[k], 0));
        if (k != 0) continue;
        for (DEV_GLOBAL_ID lc_pll : lc_plls)
            m_b.connect(divclk, m_b.port_route_element(lc_pll, IN, DB_IPORT_LC_PLL_PLDCLK, 0));
    }
}

void HSSI_STRIP_BUILDER::connect_clock_line(const DEV_VECTOR<std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>>& channels) {
    const DYGR_PLACE_INFO* place = m_b.die()->get_place_info();
    DEV_GLOBAL_ID nearest = DEV_ILLEGAL_GLOBAL_ID;
    int best = 0;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_PLL_REFCLK_SELECT); ++i) {
        const DEV_GLOBAL_ID select = place->get_global_id(DEV_ELEMENT_PLL_REFCLK_SELECT, i);
        const DYGR_PLACE_BLOCK* block = place->get_place_block(select);
        const int distance = std::abs(block->get_x() - m_layout->x) + std::abs(block->get_y() - m_layout->first_y);
        if (nearest != DEV_ILLEGAL_GLOBAL_ID && distance >= best) continue;
        nearest = select;
        best = distance;
    }
    if (nearest == DEV_ILLEGAL_GLOBAL_ID) return;
    const DEV_GLOBAL_ID line = m_b.add_route_element(DEV_ELEMENT_HSSI_CLOCK_LINE, m_layout->x, m_layout->first_y,
                                                     s_hssi_strip_z + HSSI_Z_CLOCK_LINE, 0, 1);
    const DEV_GLOBAL_ID iqtxrx = m_b.add_route_element(DEV_ELEMENT_IQTXRXCLK, m_layout->x, m_layout->first_y,
                                                       s_hssi_strip_z + HSSI_Z_IQTXRX_CLOCK, 0, 1);
    for (const auto& channel : channels) {
        m_b.connect(m_b.port_route_element(channel.at(DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE), OUT, 5863, 0), line);
        m_b.connect(m_b.port_route_element(channel.at(DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE), OUT, 5821, 0), line);
    }
    const DEV_GLOBAL_ID input = m_b.port_route_element(nearest, IN, DB_IPORT_IQTXRXCLK, 0);
    m_b.connect(line, input);
    m_b.connect(line, iqtxrx);
    m_b.connect(iqtxrx, input);
}

void HSSI_STRIP_BUILDER::connect_cp_bonding_chains(
    const DEV_VECTOR<std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>>& channels) {
    for (size_t c = 1; c < channels.size(); ++c) {
        const auto& below = channels[c - 1];
        const auto& above = channels[c];
        const int y = m_b.die()->get_place_info()->get_place_block(above.at(DEV_ELEMENT_HSSI_8G_TX_PCS))->get_y();
        int wire_index = 0;
        for (const HSSI_CP_BONDING_CHAIN& chain : s_hssi_cp_bonding_chains) {
            // The Dralen and Mirtel strips have no 10G PCS.
            if (below.count(chain.element) == 0 || above.count(chain.element) == 0) continue;
            const DEV_GLOBAL_ID lower = below.at(chain.element);
            const DEV_GLOBAL_ID upper = above.at(chain.element);
            const std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID> links[] = {
                {m_b.port_route_element(upper, OUT, chain.down_out, 0), m_b.port_route_element(lower, IN, chain.up_in, 0)},
                {m_b.port_route_element(lower, OUT, chain.up_out, 0), m_b.port_route_element(upper, IN, chain.down_in, 0)},
            };
            for (const auto& [from, to] : links) {
                const DEV_GLOBAL_ID wire = m_b.add_route_element(DEV_ELEMENT_IO_WIRE, m_layout->x, y,
                                                                 s_hssi_strip_z + HSSI_Z_CP_BONDING_WIRE, wire_index++, 1);
                m_b.connect(from, wire);
                m_b.connect(wire, to);
            }
        }
    }
}

void HSSI_STRIP_BUILDER::connect_x1_lines(const DEV_VECTOR<std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>>& channels,
                                          const std::vector<bool>& enabled) {
    const DYGR_PLACE_INFO* place = m_b.die()->get_place_info();
    for (size_t first = 0; first < channels.size(); first += s_hssi_channels_per_six_pack) {
        const size_t end = std::min(channels.size(), first + s_hssi_channels_per_six_pack);
        DEV_GLOBAL_ID line = DEV_ILLEGAL_GLOBAL_ID;
        for (size_t c = first; c < end; ++c) {
            if (!enabled[c]) continue;
            if (line == DEV_ILLEGAL_GLOBAL_ID) {
                const int y = place->get_place_block(channels[c].at(DEV_ELEMENT_HSSI_PMA_TX_CGB))->get_y();
                line = m_b.add_route_element(DEV_ELEMENT_IO_WIRE, m_layout->x, y, s_hssi_strip_z + HSSI_Z_X1_LINE, 0, 1);
            }
            m_b.connect(m_b.port_route_element(channels[c].at(DEV_ELEMENT_CDR_PLL), OUT, 5106, 0), line);
        }
        if (line == DEV_ILLEGAL_GLOBAL_ID) continue;
        for (size_t c = first; c < end; ++c)
            if (enabled[c])
                m_b.connect(line, m_b.port_route_element(channels[c].at(DEV_ELEMENT_HSSI_PMA_TX_CGB), IN, 4768, 0));
    }
}

void HSSI_STRIP_BUILDER::build(const CATALOGUE_HSSI_STRIP_LAYOUT& layout, int strip_index) {
    CATALOGUE_IE_UNLESS(layout.channels > 0 && layout.channels % s_hssi_channels_per_triplet == 0);
    m_layout = &layout;
    m_bank_name = stl_sprintf("GXB%d", strip_index);
    m_bank = m_b.add_bank(m_bank_name);
    m_pins = 0;
    m_pad_parent = DEV_ILLEGAL_GLOBAL_ID;
    const DYGR_PHYS_IMPL_INFO* lc_pll_impl =
        hssi_impl(m_b, DEV_ELEMENT_LC_PLL,
                  {{IN, DB_IPORT_LC_PLL_REFCLK_ALT, DEV_ELEMENT_PLL_REFCLK_IN, 0, 1, true, "refclk_alt"}});
    const DYGR_PHYS_IMPL_INFO* divider_impl =
        hssi_impl(m_b, DEV_ELEMENT_HSSI_REFCLK_DIVIDER,
                  {{IN, DB_IPORT_REFCLKIN, DEV_ELEMENT_PLL_REFCLK_IN, 0, 1, true, "refclkin"},
                   {OUT, DB_OPORT_REFCLKOUT, DEV_ELEMENT_IO_WIRE, 0, 1, true, "refclkout"}});

    const int y0 = layout.first_y;
    const DEV_GLOBAL_ID strip = block(DEV_ELEMENT_HSSI_CHANNEL, y0, HSSI_Z_STRIP, DEV_ILLEGAL_GLOBAL_ID);
    if (layout.dralen_form) {
        build_dralen(strip, divider_impl);
        return;
    }
    const DEV_GLOBAL_ID aux = block(DEV_ELEMENT_HSSI_PMA_AUX, y0, HSSI_Z_PMA_AUX, strip);
    const DEV_GLOBAL_ID snmm =
        layout.snmm ? block(DEV_ELEMENT_HSSI_SNMM_INTERFACE, y0, HSSI_Z_SNMM, strip) : DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID hip = DEV_ILLEGAL_GLOBAL_ID;
    if (layout.hard_ip) {
        hip = block(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, y0, HSSI_Z_HARD_IP, strip);
        if (layout.hard_ip_cvp) m_b.gid_data(hip).set_bool(DEV_DIE_INFO_BOOL_SUPPORTS_CVP, true);
        if (!layout.hard_ip_enabled) m_b.disable_block(hip);
        if (!layout.hard_ip_reset_pad.empty())
            m_b.gid_data(hip).set_string(DEV_DIE_INFO_STRING_HARD_RESET_PAD_NAME, layout.hard_ip_reset_pad);
    }

    DEV_GID_VECTOR lc_plls;
    DEV_GID_VECTOR dividers;
    DEV_VECTOR<std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>> strip_channels;
    std::vector<bool> strip_enabled;
    const int triplets = layout.channels / s_hssi_channels_per_triplet;
    for (int t = 0; t < triplets; ++t) {
        const int yt = y0 + t * s_hssi_channels_per_triplet;
        const DEV_GLOBAL_ID triplet = block(DEV_ELEMENT_HSSI_PMA_TRIPLET, yt, HSSI_Z_TRIPLET, strip);
        if (layout.lc_plls)
            lc_plls.push_back(m_b.add_block(lc_pll_impl, layout.x, yt, s_hssi_strip_z + HSSI_Z_LC_PLL, triplet));
        DEV_VECTOR<std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID>> triplet_channels;
        const bool disabled = std::find(layout.disabled_triplets.begin(), layout.disabled_triplets.end(), t) !=
                              layout.disabled_triplets.end();
        for (int k = 0; k < s_hssi_channels_per_triplet; ++k) {
            const int channel = t * s_hssi_channels_per_triplet + k;
            const int y = y0 + channel;
            const DEV_GLOBAL_ID pma = block(DEV_ELEMENT_HSSI_PMA_CHANNEL, y, HSSI_Z_CHANNEL, triplet);
            std::map<DEV_ELEMENT_ENUM, DEV_GLOBAL_ID> channel_blocks;
            int z = HSSI_Z_CHANNEL_BLOCKS;
            for (DEV_ELEMENT_ENUM element : s_hssi_channel_blocks) channel_blocks[element] = block(element, y, z++, pma);
            if (layout.att)
                for (DEV_ELEMENT_ENUM element : s_hssi_att_blocks) channel_blocks[element] = block(element, y, z++, pma);
            const DEV_GLOBAL_ID pcs = block(DEV_ELEMENT_HSSI_PCS_CHANNEL, y, HSSI_Z_PCS_CHANNEL, triplet);
            z = HSSI_Z_PCS_BLOCKS;
            for (DEV_ELEMENT_ENUM element : s_hssi_pcs_blocks) channel_blocks[element] = block(element, y, z++, pcs);
            const bool disable = disabled && (!layout.partly_disabled || k == 0);
            if (disable) {
                disable_tree(pma);
                disable_tree(pcs);
            }
            strip_enabled.push_back(!disable);
            channel_blocks[DEV_ELEMENT_IO_INPUT_BUFFER] = add_pad_pair(y, s_hssi_pad_z, true, false, false, channel).ibuf;
            channel_blocks[DEV_ELEMENT_IO_OUTPUT_BUFFER] =
                add_pad_pair(y, s_hssi_pad_z + 2, false, true, false, channel).obuf;
            connect_channel(channel_blocks);
            connect_row_clock(channel_blocks, y);
            triplet_channels.push_back(channel_blocks);
        }
        const DEV_GLOBAL_ID divider = add_divider(divider_impl, yt);
        dividers.push_back(divider);
        connect_triplet(triplet_channels, divider, layout.lc_plls ? lc_plls.back() : DEV_ILLEGAL_GLOBAL_ID);
        strip_channels.insert(strip_channels.end(), triplet_channels.begin(), triplet_channels.end());
    }
    connect_aux(aux, dividers, strip_channels);
    connect_clock_line(strip_channels);
    connect_cp_bonding_chains(strip_channels);
    if (layout.x1_lines) connect_x1_lines(strip_channels, strip_enabled);
    connect_hard_ip(hip, strip_channels);
    // The SNMM interface serves the strip's buffers, PLLs and ATT blocks.
    if (snmm != DEV_ILLEGAL_GLOBAL_ID) {
        const DEV_GLOBAL_ID control = m_b.port_route_element(snmm, OUT, 4616, 0);
        for (DEV_GLOBAL_ID lc_pll : lc_plls) m_b.connect(control, m_b.port_route_element(lc_pll, IN, 3355, 0));
        for (const auto& channel : strip_channels)
            for (DEV_ELEMENT_ENUM client :
                 {DEV_ELEMENT_HSSI_PMA_RX_BUF, DEV_ELEMENT_HSSI_PMA_TX_BUF, DEV_ELEMENT_CDR_PLL,
                  DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, DEV_ELEMENT_HSSI_PMA_TX_ATT, DEV_ELEMENT_HSSI_PMA_RX_ATT,
                  DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER}) {
                const auto block = channel.find(client);
                if (block != channel.end())
                    m_b.connect(control, m_b.port_route_element(block->second, IN, 3355, 0));
            }
    }
    if (layout.counter_refclks) connect_counter_refclks(strip_channels, lc_plls);

    // Every divider of the strip reaches every LC PLL of it, each over a line of its own
    // beside the PLL's triplet.
    // Each divider leaves on a PLL reference-clock line of its triplet first.
    const DYGR_PLACE_INFO* place = m_b.die()->get_place_info();
    DEV_GID_VECTOR pll_ref_lines;
    for (size_t d = 0; d < dividers.size() && !lc_plls.empty(); ++d) {
        const DEV_GLOBAL_ID line =
            m_b.add_route_element(DEV_ELEMENT_FFPLL_REF_IQCLK_RE, layout.x, place->get_place_block(dividers[d])->get_y(),
                                  s_hssi_strip_z + HSSI_Z_TRIPLET, 0, 1);
        m_b.connect(m_b.port_route_element(dividers[d], OUT, DB_OPORT_REFCLKOUT, 0), line);
        pll_ref_lines.push_back(line);
    }
    for (DEV_GLOBAL_ID lc_pll : lc_plls) {
        const DYGR_PLACE_BLOCK* pll = place->get_place_block(lc_pll);
        const DEV_GLOBAL_ID refclk = m_b.port_route_element(lc_pll, IN, DB_IPORT_LC_PLL_REFCLK_ALT, 0);
        for (size_t d = 0; d < dividers.size(); ++d) {
            const DEV_GLOBAL_ID line = m_b.add_route_element(DEV_ELEMENT_HSSI_REFCLK_DIVIDER_RE, layout.x, pll->get_y(),
                                                             s_hssi_strip_z + HSSI_Z_TRIPLET, static_cast<int>(d), 1);
            m_b.connect(pll_ref_lines[d], line);
            m_b.connect(line, refclk);
        }
    }
    if (layout.iqclk_lines) connect_iqclk_lines(dividers, strip_channels);
}

void HSSI_STRIP_BUILDER::connect_iqclk_lines(const DEV_GID_VECTOR& dividers, const DEV_VECTOR<CHANNEL_BLOCKS>& channels) {
    const DYGR_PLACE_INFO* place = m_b.die()->get_place_info();
    const int triplets = static_cast<int>(dividers.size());
    for (int t = 0; t < triplets; ++t) {
        const int yt = place->get_place_block(channels[static_cast<size_t>(t * s_hssi_channels_per_triplet)].at(
                                                  DEV_ELEMENT_HSSI_PMA_TX_CGB))
                           ->get_y();
        const DEV_GLOBAL_ID line = m_b.add_route_element(DEV_ELEMENT_HSSI_IQCLK_RE, m_layout->x, yt,
                                                         s_hssi_strip_z + HSSI_Z_TRIPLET, 0, 1);
        m_b.connect(m_b.port_route_element(dividers[static_cast<size_t>(t)], OUT, DB_OPORT_REFCLKOUT, 0), line);
        // One driver per mux input: the line from below enters input 1, the one from
        // above input 0, so that no two reference clocks can meet on one input.
        const std::pair<int, int> neighbours[] = {{t + 1, DB_IPORT_CDR_REFCLK_SELECT_IN1},
                                                  {t - 1, DB_IPORT_CDR_REFCLK_SELECT_IN0}};
        for (const auto& [neighbour, input] : neighbours) {
            if (neighbour < 0 || neighbour >= triplets) continue;
            for (int k = 0; k < s_hssi_channels_per_triplet; ++k)
                m_b.connect(line, m_b.port_route_element(
                                      channels[static_cast<size_t>(neighbour * s_hssi_channels_per_triplet + k)].at(
                                          DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX),
                                      IN, input, 0));
        }
    }
}

DEV_GLOBAL_ID HSSI_STRIP_BUILDER::add_divider(const DYGR_PHYS_IMPL_INFO* divider_impl, int y) {
    const DEV_GLOBAL_ID ibuf = add_pad_pair(y, s_hssi_pad_z + s_hssi_pads_per_channel, true, false, true, -1).ibuf;
    const DEV_GLOBAL_ID divider = m_b.add_block(divider_impl, m_layout->x, y, s_hssi_strip_z + HSSI_Z_DIVIDER);
    // Beside the divider: a walk that meets the divider's position ends there.
    const DEV_GLOBAL_ID wire =
        m_b.add_route_element(DEV_ELEMENT_IO_WIRE, m_layout->x, y, s_hssi_strip_z + HSSI_Z_DIVIDER_WIRE, 1, 1);
    m_b.connect(m_b.port_route_element(ibuf, OUT, DB_OPORT_BUFFER_OUT, 0), wire);
    m_b.connect(wire, m_b.port_route_element(divider, IN, DB_IPORT_REFCLKIN, 0));
    return divider;
}

void HSSI_STRIP_BUILDER::connect_aux(DEV_GLOBAL_ID aux, const DEV_GID_VECTOR& dividers,
                                     const DEV_VECTOR<CHANNEL_BLOCKS>& channels) {
    const DEV_GLOBAL_ID aux_clock = m_b.port_route_element(aux, OUT, 5759, 0);
    for (size_t d = 0; d < dividers.size(); ++d) {
        const int input = (s_hssi_aux_calibration_clocks - 1 - static_cast<int>(d)) % s_hssi_aux_calibration_clocks;
        m_b.connect(m_b.port_route_element(dividers[d], OUT, DB_OPORT_REFCLKOUT, 0),
                    m_b.port_route_element(aux, IN, DB_IPORT_PMA_AUX_CAL_CLK, input));
    }
    for (const auto& channel : channels)
        for (DEV_ELEMENT_ENUM buffer : {DEV_ELEMENT_HSSI_PMA_RX_BUF, DEV_ELEMENT_HSSI_PMA_TX_BUF})
            m_b.connect(aux_clock, m_b.port_route_element(channel.at(buffer), IN, DB_IPORT_PMA_BUF_SERIAL_CLK, 0));
}

void HSSI_STRIP_BUILDER::connect_hard_ip(DEV_GLOBAL_ID hip, const DEV_VECTOR<CHANNEL_BLOCKS>& channels) {
    for (int k = 0; hip != DEV_ILLEGAL_GLOBAL_ID && k < 8; ++k) {
        const size_t c = static_cast<size_t>(k < 4 ? k : k + 1);
        if (c >= channels.size()) break;
        m_b.connect(m_b.port_route_element(channels[c].at(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE), OUT, 5827, 0),
                    m_b.port_route_element(hip, IN, 4141 + k, 0));
        m_b.connect(m_b.port_route_element(hip, OUT, 5264 + k, 0),
                    m_b.port_route_element(channels[c].at(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE), IN, 4851, 0));
    }
}

void HSSI_STRIP_BUILDER::build_dralen(DEV_GLOBAL_ID strip, const DYGR_PHYS_IMPL_INFO* divider_impl) {
    const CATALOGUE_HSSI_STRIP_LAYOUT& layout = *m_layout;
    const int y0 = layout.first_y;
    m_pad_parent = strip;
    const DEV_GLOBAL_ID aux = block(DEV_ELEMENT_HSSI_PMA_AUX, y0, HSSI_Z_PMA_AUX, strip);
    // Outside every strip: the hard IP is a leaf of its own.
    DEV_GLOBAL_ID hip = DEV_ILLEGAL_GLOBAL_ID;
    if (layout.hard_ip) {
        hip = block(DEV_ELEMENT_HD_BXLPE2_HIP_TOP, y0, HSSI_Z_HARD_IP, DEV_ILLEGAL_GLOBAL_ID);
        if (layout.hard_ip_cvp) m_b.gid_data(hip).set_bool(DEV_DIE_INFO_BOOL_SUPPORTS_CVP, true);
        if (!layout.hard_ip_enabled) m_b.disable_block(hip);
        if (!layout.hard_ip_reset_pad.empty())
            m_b.gid_data(hip).set_string(DEV_DIE_INFO_STRING_HARD_RESET_PAD_NAME, layout.hard_ip_reset_pad);
    }
    DEV_GID_VECTOR dividers;
    const int half = layout.channels / s_hssi_dr_dividers;
    for (int d = 0; d < s_hssi_dr_dividers; ++d) dividers.push_back(add_divider(divider_impl, y0 + d * half));

    DEV_VECTOR<CHANNEL_BLOCKS> channels;
    for (int channel = 0; channel < layout.channels; ++channel) {
        const int y = y0 + channel;
        const DEV_GLOBAL_ID pma = block(DEV_ELEMENT_HSSI_PMA_CHANNEL, y, HSSI_Z_CHANNEL, strip);
        CHANNEL_BLOCKS channel_blocks;
        int z = HSSI_Z_CHANNEL_BLOCKS;
        for (DEV_ELEMENT_ENUM element : s_hssi_dr_pma_blocks) channel_blocks[element] = block(element, y, z++, pma);
        const DEV_GLOBAL_ID pcs = block(DEV_ELEMENT_HSSI_PCS_CHANNEL, y, HSSI_Z_PCS_CHANNEL, pma);
        z = HSSI_Z_PCS_BLOCKS;
        for (DEV_ELEMENT_ENUM element : s_hssi_dr_pcs_blocks) channel_blocks[element] = block(element, y, z++, pcs);
        channel_blocks[DEV_ELEMENT_IO_INPUT_BUFFER] = add_pad_pair(y, s_hssi_pad_z, true, false, false, channel).ibuf;
        channel_blocks[DEV_ELEMENT_IO_OUTPUT_BUFFER] =
            add_pad_pair(y, s_hssi_pad_z + 2, false, true, false, channel).obuf;
        connect_channel(channel_blocks);
        connect_row_clock(channel_blocks, y);
        // The channel's SNMM interface serves its buffers and its PLL.
        const DEV_GLOBAL_ID control =
            m_b.port_route_element(channel_blocks.at(DEV_ELEMENT_HSSI_SNMM_INTERFACE), OUT, 4616, 0);
        for (DEV_ELEMENT_ENUM client : {DEV_ELEMENT_HSSI_PMA_RX_BUF, DEV_ELEMENT_HSSI_PMA_TX_BUF, DEV_ELEMENT_CDR_PLL})
            m_b.connect(control, m_b.port_route_element(channel_blocks.at(client), IN, 3355, 0));
        channels.push_back(channel_blocks);
    }
    // Reference clocks and bonding run in groups of three channels, each group clocked by
    // the divider of its half of the strip.
    for (int first = 0; first + s_hssi_channels_per_triplet <= layout.channels; first += s_hssi_channels_per_triplet) {
        const DEV_VECTOR<CHANNEL_BLOCKS> group(channels.begin() + first,
                                               channels.begin() + first + s_hssi_channels_per_triplet);
        connect_triplet(group, dividers[static_cast<size_t>(first / half)], DEV_ILLEGAL_GLOBAL_ID);
    }
    connect_aux(aux, dividers, channels);
    connect_clock_line(channels);
    connect_cp_bonding_chains(channels);
    connect_hard_ip(hip, channels);
    if (layout.counter_refclks) connect_counter_refclks(channels, {});
}

// The strip's block of the element in the row (the first added), or none. Sought among
// the tile's blocks: the element's blocks grow with the device, asked once per channel.
DEV_GLOBAL_ID hssi_strip_block(const DYGR_PLACE_INFO* place, DEV_ELEMENT_ENUM element, int x, int y) {
    for (DEV_GLOBAL_ID gid : place->get_global_ids_at(x, y))
        if (place->get_place_block(gid)->get_element_enum() == element) return gid;
    return DEV_ILLEGAL_GLOBAL_ID;
}

// What every strip reads of the whole device is gathered once: the dividers with the
// serial-clock input (by column too) and the enabled global clock buffers, whose walk per
// strip grew with the square of the device.
struct HSSI_DR_LATE_BLOCKS {
    DEV_GID_VECTOR serial_dividers;
    std::map<int, DEV_GID_VECTOR> serial_dividers_by_x;
    DEV_GID_VECTOR global_buffers;
    // Set once the first strip gave every serial divider its input.
    bool divider_inputs_made = false;
};

HSSI_DR_LATE_BLOCKS hssi_dr_late_blocks(const CATALOGUE_BUILDER& b) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    HSSI_DR_LATE_BLOCKS blocks;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_HSSI_REFCLK_DIVIDER); ++i) {
        const DEV_GLOBAL_ID divider = place->get_global_id(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, i);
        const DYGR_PLACE_BLOCK* divider_block = place->get_place_block(divider);
        bool has_serial_clk = false;
        for (const DYGR_BLK_PORT_INFO& port : divider_block->get_phys_impl_info()->get_port_list())
            has_serial_clk |= port.get_type() == IN && port.get_port_type_index() == DB_IPORT_PMA_BUF_SERIAL_CLK;
        if (!has_serial_clk) continue;
        blocks.serial_dividers.push_back(divider);
        blocks.serial_dividers_by_x[divider_block->get_x()].push_back(divider);
    }
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_CLKENA); ++i) {
        const DEV_GLOBAL_ID buffer = place->get_global_id(DEV_ELEMENT_CLKENA, i);
        if (place->get_place_block(buffer)->get_phys_impl_info()->get_phys_impl() != DEV_PHYS_IMPL_CLKENA_GCLK) continue;
        if (!b.die()->is_global_id_enabled(buffer)) continue;
        blocks.global_buffers.push_back(buffer);
    }
    return blocks;
}

// Beside the PLD interfaces' clock inputs, a Dralen and Mirtel strip's row clocks reach its
// calibration, SNMM, transmit-buffer and hard-IP clock inputs; its CDR PLLs clock the
// clock generation blocks of their six channels; its serializer, receive PMA and TX
// PCS-PMA clocks (never the PLD interfaces') reach every global clock buffer over one line
// of the strip.
void hssi_dr_late_routing(CATALOGUE_BUILDER& b, const CATALOGUE_HSSI_STRIP_LAYOUT& layout,
                          HSSI_DR_LATE_BLOCKS& shared) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const auto row_clock_to = [&](DEV_ELEMENT_ENUM element, int y, int port) {
        const DEV_GLOBAL_ID block = hssi_strip_block(place, element, layout.x, y);
        if (block == DEV_ILLEGAL_GLOBAL_ID) return;
        b.add_port_route_elements(block, IN, port);
        const DEV_GLOBAL_ID labc = hssi_nearest_row_clock(b, layout.x, y);
        if (labc != DEV_ILLEGAL_GLOBAL_ID) b.connect(labc, b.port_route_element(block, IN, port, 0));
    };
    row_clock_to(DEV_ELEMENT_HSSI_PMA_AUX, layout.first_y, 4692);
    row_clock_to(DEV_ELEMENT_HD_BXLPE2_HIP_TOP, layout.first_y, 4068);
    for (int c = 0; c < layout.channels; ++c) {
        const int y = layout.first_y + c;
        row_clock_to(DEV_ELEMENT_HSSI_SNMM_INTERFACE, y, 3355);
        row_clock_to(DEV_ELEMENT_HSSI_SNMM_INTERFACE, y, 3346);
        row_clock_to(DEV_ELEMENT_HSSI_PMA_TX_BUF, y, 4740);
    }
    // Every divider with the input gets its routing element; the strip's own take the AUX
    // block's clock, as its buffers do.
    const DEV_GLOBAL_ID aux = hssi_strip_block(place, DEV_ELEMENT_HSSI_PMA_AUX, layout.x, layout.first_y);
    // After the first strip every serial divider has its input: only the strip's column
    // has more to connect.
    static const DEV_GID_VECTOR s_no_dividers;
    const auto in_column = shared.serial_dividers_by_x.find(layout.x);
    const DEV_GID_VECTOR& dividers = !shared.divider_inputs_made ? shared.serial_dividers
                                     : in_column == shared.serial_dividers_by_x.end() ? s_no_dividers
                                                                                      : in_column->second;
    shared.divider_inputs_made = true;
    for (DEV_GLOBAL_ID divider : dividers) {
        const DYGR_PLACE_BLOCK* divider_block = place->get_place_block(divider);
        if (b.find_route_element(DEV_ELEMENT_IO_WIRE, divider_block->get_x(), divider_block->get_y(),
                                 divider_block->get_z(), 2) == DEV_ILLEGAL_GLOBAL_ID)
            b.add_port_route_elements(divider, IN, DB_IPORT_PMA_BUF_SERIAL_CLK);
        if (aux == DEV_ILLEGAL_GLOBAL_ID || divider_block->get_x() != layout.x) continue;
        b.connect(b.port_route_element(aux, OUT, 5759, 0),
                  b.port_route_element(divider, IN, DB_IPORT_PMA_BUF_SERIAL_CLK, 0));
    }
    const DEV_GLOBAL_ID line = b.add_route_element(DEV_ELEMENT_HSSI_CLOCK_LINE, layout.x, layout.first_y,
                                                   s_hssi_strip_z + HSSI_Z_CLKBUF_LINE, 0, 1);
    for (int c = 0; c < layout.channels; ++c) {
        const int y = layout.first_y + c;
        const DEV_GLOBAL_ID deser = hssi_strip_block(place, DEV_ELEMENT_HSSI_PMA_RX_DESER, layout.x, y);
        b.add_port_route_elements(deser, OUT, 5793);
        b.connect(b.port_route_element(deser, OUT, 5793, 0), line);
        b.connect(b.port_route_element(hssi_strip_block(place, DEV_ELEMENT_HSSI_PMA_TX_SER, layout.x, y), OUT, 5813, 0),
                  line);
        b.connect(b.port_route_element(hssi_strip_block(place, DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, layout.x, y), OUT,
                                       5863, 0),
                  line);
    }
    // A CDR PLL clocks every clock generation block of its six channels, the lower three
    // PLLs at one input, the upper three at the other.
    constexpr int group = 2 * s_hssi_channels_per_triplet;
    for (int c = 0; c < layout.channels; ++c) {
        const int first = c - c % group;
        const DEV_GLOBAL_ID pll = hssi_strip_block(place, DEV_ELEMENT_CDR_PLL, layout.x, layout.first_y + c);
        const int input = c % group < s_hssi_channels_per_triplet ? 4767 : 4768;
        for (int k = first; k < first + group && k < layout.channels; ++k)
            b.connect(b.port_route_element(pll, OUT, DB_OPORT_CLKCDR, 0),
                      b.port_route_element(hssi_strip_block(place, DEV_ELEMENT_HSSI_PMA_TX_CGB, layout.x,
                                                            layout.first_y + k),
                                           IN, input, 0));
    }
    // A serializer's clock feeds back into its own channel's PLL, which then serves as a
    // transmit PLL; each triplet has one bonding line, which any of its clock generation
    // blocks drives and which reaches the bonded-clock input of all six channels, so that
    // six channels hold two bonded groups.
    for (int first = 0; first < layout.channels; first += group) {
        const int last = std::min(first + group, layout.channels);
        for (int t = first; t < last; t += s_hssi_channels_per_triplet) {
            const DEV_GLOBAL_ID x6_line = b.add_route_element(DEV_ELEMENT_CPULSE_X6_DN_IN, layout.x, layout.first_y + t,
                                                              s_hssi_strip_z + HSSI_Z_X6_LINE, 0, 1);
            for (int k = first; k < last; ++k) {
                const DEV_GLOBAL_ID cgb =
                    hssi_strip_block(place, DEV_ELEMENT_HSSI_PMA_TX_CGB, layout.x, layout.first_y + k);
                if (k >= t && k < t + s_hssi_channels_per_triplet)
                    b.connect(b.port_route_element(cgb, OUT, 5800, 0), x6_line);
                b.connect(x6_line, b.port_route_element(cgb, IN, 4774, 0));
            }
        }
        for (int k = first; k < last; ++k) {
            const int y = layout.first_y + k;
            const DEV_GLOBAL_ID pll = hssi_strip_block(place, DEV_ELEMENT_CDR_PLL, layout.x, y);
            b.add_port_route_elements(pll, IN, 3163);
            b.connect(b.port_route_element(hssi_strip_block(place, DEV_ELEMENT_HSSI_PMA_TX_SER, layout.x, y), OUT, 5813, 0),
                      b.port_route_element(pll, IN, 3163, 0));
        }
    }
    for (DEV_GLOBAL_ID buffer : shared.global_buffers)
        b.connect(line, b.port_route_element(buffer, IN, DB_IPORT_IN_CLK, 0));
}

// Each triplet's SNMM interface drives the reconfiguration input of its own channels'
// buffers and CDR PLLs and of its LC PLL, nothing else.
void hssi_add_triplet_snmm_blocks(CATALOGUE_BUILDER& b, const CATALOGUE_HSSI_STRIP_LAYOUT& layout) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const DYGR_PHYS_IMPL_INFO* impl = hssi_impl(b, DEV_ELEMENT_HSSI_SNMM_INTERFACE);
    for (int first = 0; first < layout.channels; first += s_hssi_channels_per_triplet) {
        const int yt = layout.first_y + first;
        const DEV_GLOBAL_ID triplet = hssi_strip_block(place, DEV_ELEMENT_HSSI_PMA_TRIPLET, layout.x, yt);
        CATALOGUE_IE_UNLESS(triplet != DEV_ILLEGAL_GLOBAL_ID);
        const DEV_GLOBAL_ID snmm = b.add_block(impl, layout.x, yt, s_hssi_strip_z + HSSI_Z_TRIPLET_SNMM, triplet);
        const DEV_GLOBAL_ID control = b.port_route_element(snmm, OUT, 4616, 0);
        DEV_GID_VECTOR clients;
        if (layout.lc_plls) clients.push_back(hssi_strip_block(place, DEV_ELEMENT_LC_PLL, layout.x, yt));
        for (int k = 0; k < s_hssi_channels_per_triplet; ++k)
            for (DEV_ELEMENT_ENUM element :
                 {DEV_ELEMENT_HSSI_PMA_RX_BUF, DEV_ELEMENT_HSSI_PMA_TX_BUF, DEV_ELEMENT_CDR_PLL})
                clients.push_back(hssi_strip_block(place, element, layout.x, yt + k));
        for (DEV_GLOBAL_ID client : clients) {
            CATALOGUE_IE_UNLESS(client != DEV_ILLEGAL_GLOBAL_ID);
            b.connect(control, b.port_route_element(client, IN, 3355, 0));
        }
    }
}

// After everything else, so that no GID moves: every divider with the serial-clock input
// gets its routing element, and a Torvik strip's AUX block clocks its own dividers.
void hssi_torvik_aux_clock_to_dividers(CATALOGUE_BUILDER& b, std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips) {
    if (std::none_of(strips.begin(), strips.end(),
                     [](const CATALOGUE_HSSI_STRIP_LAYOUT& layout) { return !layout.dralen_form; }))
        return;
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const HSSI_DR_LATE_BLOCKS blocks = hssi_dr_late_blocks(b);
    for (DEV_GLOBAL_ID divider : blocks.serial_dividers) {
        const DYGR_PLACE_BLOCK* divider_block = place->get_place_block(divider);
        if (b.find_route_element(DEV_ELEMENT_IO_WIRE, divider_block->get_x(), divider_block->get_y(),
                                 divider_block->get_z(), 2) == DEV_ILLEGAL_GLOBAL_ID)
            b.add_port_route_elements(divider, IN, DB_IPORT_PMA_BUF_SERIAL_CLK);
    }
    for (const CATALOGUE_HSSI_STRIP_LAYOUT& layout : strips) {
        if (layout.dralen_form) continue;
        const DEV_GLOBAL_ID aux = hssi_strip_block(place, DEV_ELEMENT_HSSI_PMA_AUX, layout.x, layout.first_y);
        const auto in_column = blocks.serial_dividers_by_x.find(layout.x);
        if (aux == DEV_ILLEGAL_GLOBAL_ID || in_column == blocks.serial_dividers_by_x.end()) continue;
        for (DEV_GLOBAL_ID divider : in_column->second) {
            const int y = place->get_place_block(divider)->get_y();
            if (y < layout.first_y || y >= layout.first_y + layout.channels) continue;
            b.connect(b.port_route_element(aux, OUT, 5759, 0),
                      b.port_route_element(divider, IN, DB_IPORT_PMA_BUF_SERIAL_CLK, 0));
        }
    }
}

}  // namespace

void catalogue_add_hssi_strip_late_routing(CATALOGUE_BUILDER& b, std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    for (const CATALOGUE_HSSI_STRIP_LAYOUT& layout : strips) {
        const int triplets = layout.channels / s_hssi_channels_per_triplet;
        for (int c = 0; c < layout.channels; ++c)
            b.add_port_route_elements(
                hssi_strip_block(place, DEV_ELEMENT_HSSI_PMA_TX_SER, layout.x, layout.first_y + c), OUT, 5813);
        for (int t = 0; t < triplets && layout.lc_plls; ++t)
            b.add_port_route_elements(
                hssi_strip_block(place, DEV_ELEMENT_LC_PLL, layout.x, layout.first_y + t * s_hssi_channels_per_triplet),
                IN, 3560);
    }
    const int line_z = s_hssi_strip_z + HSSI_Z_TRIPLET;
    std::optional<HSSI_DR_LATE_BLOCKS> dr_blocks;
    for (const CATALOGUE_HSSI_STRIP_LAYOUT& layout : strips) {
        // The Dralen and Mirtel strips bond within their triplets only.
        if (layout.dralen_form) {
            if (!dr_blocks) dr_blocks = hssi_dr_late_blocks(b);
            hssi_dr_late_routing(b, layout, *dr_blocks);
            continue;
        }
        const int triplets = layout.channels / s_hssi_channels_per_triplet;
        const auto cgb_input = [&](int channel) {
            return b.port_route_element(
                hssi_strip_block(place, DEV_ELEMENT_HSSI_PMA_TX_CGB, layout.x, layout.first_y + channel), IN, 4774, 0);
        };
        for (int t = 0; t < triplets; ++t) {
            const int yt = layout.first_y + t * s_hssi_channels_per_triplet;
            const int first = t * s_hssi_channels_per_triplet;
            if (layout.lc_plls) {
                const DEV_GLOBAL_ID feedback =
                    b.port_route_element(hssi_strip_block(place, DEV_ELEMENT_LC_PLL, layout.x, yt), IN, 3560, 0);
                for (int k = 0; k < s_hssi_channels_per_triplet; ++k)
                    b.connect(b.port_route_element(hssi_strip_block(place, DEV_ELEMENT_HSSI_PMA_TX_SER, layout.x,
                                                                    layout.first_y + first + k),
                                                   OUT, 5813, 0),
                              feedback);
            }
            // The middle CGB bonds its own channel too; its x6 lines reach the whole
            // triplet above and below.
            const DEV_GLOBAL_ID x6_up = b.find_route_element(DEV_ELEMENT_CPULSE_X6_UP_IN, layout.x, yt, line_z, 0);
            const DEV_GLOBAL_ID x6_down = b.find_route_element(DEV_ELEMENT_CPULSE_X6_DN_IN, layout.x, yt, line_z, 0);
            CATALOGUE_IE_UNLESS(x6_up != DEV_ILLEGAL_GLOBAL_ID && x6_down != DEV_ILLEGAL_GLOBAL_ID);
            b.connect(x6_down, cgb_input(first + 1));
            for (int k = 0; k < s_hssi_channels_per_triplet; ++k) {
                if (t + 1 < triplets) b.connect(x6_up, cgb_input(first + s_hssi_channels_per_triplet + k));
                if (t > 0) b.connect(x6_down, cgb_input(first - s_hssi_channels_per_triplet + k));
            }
        }
    }
    for (const CATALOGUE_HSSI_STRIP_LAYOUT& layout : strips)
        if (layout.triplet_snmm && !layout.dralen_form) hssi_add_triplet_snmm_blocks(b, layout);
    hssi_torvik_aux_clock_to_dividers(b, strips);
}

DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> catalogue_hssi_columns(int count, int channels, int nx) {
    DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> strips;
    for (int i = 0; i < count; ++i) {
        CATALOGUE_HSSI_STRIP_LAYOUT layout;
        layout.x = i == 0 ? 0 : nx - 1;
        layout.channels = channels;
        strips.push_back(layout);
    }
    return strips;
}

namespace {

std::string hssi_dr_hard_reset_pad(int pads_per_bank, int run) {
    return stl_sprintf("%c%d", s_hssi_dr_hard_reset_bank, s_hssi_dr_hard_reset_pad_in_run + run * pads_per_bank);
}

// A part of a greater size stacks that many strips in each column, after the strips of
// size 1 so that those keep their order. A stacked copy of a strip with a hard IP has
// one of its own, as a larger device of the family has more, reset from the pad of the
// bank run the copy adds (`pads_per_bank` pads a run).
DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> hssi_stacked_strips(const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT>& strips,
                                                            int size, int pads_per_bank) {
    DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> stacked = strips;
    for (int k = 1; k < size; ++k) {
        for (CATALOGUE_HSSI_STRIP_LAYOUT strip : strips) {
            strip.first_y += k * strip.channels;
            if (!strip.hard_ip_reset_pad.empty()) strip.hard_ip_reset_pad = hssi_dr_hard_reset_pad(pads_per_bank, k);
            stacked.push_back(strip);
        }
    }
    return stacked;
}

}  // namespace

DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> catalogue_part_hssi_strips(const CATALOGUE_PART_DESC& part, int size) {
    if (!part.hssi_strips) return {};
    const CATALOGUE_FAMILY_DESC* family = catalogue_find_family(part.family);
    CATALOGUE_IE_UNLESS(family != nullptr);
    const int nx = static_cast<int>(std::string(family->core_columns).size()) + 2;
    if (part.family == DEV_FAMILY_TORVIK && part.early_silicon) {
        // Twelve channels a strip, the upper two triplets of each disabled by the die. The
        // library knows the part by exactly those four disabled triplets, so it does not
        // stack its strips as it grows.
        DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> strips = catalogue_hssi_columns(2, 12, nx);
        for (CATALOGUE_HSSI_STRIP_LAYOUT& strip : strips) {
            strip.disabled_triplets = {2, 3};
            strip.iqclk_lines = true;
            strip.x1_lines = true;
        }
        return strips;
    }
    if (part.family == DEV_FAMILY_TORVIK) {
        DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> strips = catalogue_hssi_columns(2, 6, nx);
        for (CATALOGUE_HSSI_STRIP_LAYOUT& strip : strips) {
            strip.x1_lines = true;
            strip.triplet_snmm = true;
        }
        return hssi_stacked_strips(strips, size, family->pads_per_bank);
    }
    DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> strips =
        catalogue_hssi_columns(2, part.family == DEV_FAMILY_DRALEN ? 12 : 6, nx);
    strips[1].channels = 6;
    for (CATALOGUE_HSSI_STRIP_LAYOUT& strip : strips) {
        strip.dralen_form = true;
        strip.lc_plls = false;
    }
    strips[0].hard_ip = true;
    strips[0].hard_ip_reset_pad = hssi_dr_hard_reset_pad(family->pads_per_bank, 0);
    return hssi_stacked_strips(strips, size, family->pads_per_bank);
}

int catalogue_hssi_strip_pin_count(const CATALOGUE_HSSI_STRIP_LAYOUT& strip) {
    if (strip.dralen_form) return strip.channels * s_hssi_pads_per_channel + s_hssi_dr_dividers * s_hssi_refclk_pads_per_triplet;
    return strip.channels * s_hssi_pads_per_channel +
           strip.channels / s_hssi_channels_per_triplet * s_hssi_refclk_pads_per_triplet;
}

std::string catalogue_hssi_triplet_refclk_pin(std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips, int x, int y) {
    for (size_t i = 0; i < strips.size(); ++i) {
        const CATALOGUE_HSSI_STRIP_LAYOUT& strip = strips[i];
        if (strip.dralen_form || strip.x != x || y < strip.first_y || y >= strip.first_y + strip.channels) continue;
        // A triplet's pads follow its channels' (a receive and a transmit pair each), as
        // the strip adds them.
        const int triplet = (y - strip.first_y) / s_hssi_channels_per_triplet;
        const int triplet_pins =
            s_hssi_channels_per_triplet * s_hssi_pads_per_channel + s_hssi_refclk_pads_per_triplet;
        const int pin = triplet * triplet_pins + s_hssi_channels_per_triplet * s_hssi_pads_per_channel + 1;
        return stl_sprintf("PIN_GXB%d_%d", static_cast<int>(i), pin);
    }
    return std::string();
}

std::string catalogue_hssi_divider_refclk_pin(std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips, size_t strip,
                                              int divider) {
    if (strip >= strips.size() || !strips[strip].dralen_form || divider < 0 || divider >= s_hssi_dr_dividers)
        return std::string();
    // The dividers' pad pairs come before the channels' pads, in the dividers' order.
    return stl_sprintf("PIN_GXB%d_%d", static_cast<int>(strip), divider * 2 + 1);
}

void catalogue_add_hssi_strips(CATALOGUE_BUILDER& builder, const CATALOGUE_IO_BLOCK_TYPES& io_types,
                               std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips,
                               std::span<DEV_IO_STANDARD_DESC* const> standards) {
    HSSI_STRIP_BUILDER strip_builder(builder, io_types, standards);
    for (size_t i = 0; i < strips.size(); ++i) strip_builder.build(strips[i], static_cast<int>(i));
}
