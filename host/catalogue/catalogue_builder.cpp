/*
 * Assembles a device description piece by piece and hands it over as a DEV_DEVICE. The pieces are
 * basic info with element descriptors, a die with placement and routing data, pad info and package
 * info. Element descriptors are created on first mention and named from s_element_texts or the
 * element's debug name. Placing a block creates a route element for each bit of each routed port,
 * except ports flagged routed_later, which get theirs through add_port_route_elements. finish()
 * checks the accumulated rules, numbers the border pads and passes all four pieces to the new
 * device, after which each method calling check_open fails.
 */
#include "host/catalogue/catalogue_builder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <tuple>

#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_place_info.h"
#include "host/gen/gen.h"

namespace {

// Text for one element type: its user-facing name, its location prefix, and whether its blocks may
// have children. A nullptr name or prefix makes element() use the fallback name instead.
struct CATALOGUE_ELEMENT_TEXT {
    DEV_ELEMENT_ENUM element;
    const char* user_name;
    const char* location_prefix;
    bool composite;
};

// Searched linearly by find_element_text. An element type with no row gets the fallback name for
// every string and is not composite.
constexpr CATALOGUE_ELEMENT_TEXT s_element_texts[] = {
    {DEV_ELEMENT_CORE_H_WIRE, "horizontal core wire", "H", false},
    {DEV_ELEMENT_CORE_V_WIRE, "vertical core wire", "V", false},
    {DEV_ELEMENT_IO, "I/O", "IO", true},
    {DEV_ELEMENT_M10K, "M10K memory block", "M10K", false},
    {DEV_ELEMENT_DSP, "DSP block", "DSP", false},
    {DEV_ELEMENT_LEIM, "clock input from the core", "LEIM", false},
    {DEV_ELEMENT_LEIM_ROW, "row clock input from the core", "LEIM", false},
    {DEV_ELEMENT_LEIM_COLUMN, "column clock input from the core", "LEIMC", false},
    {DEV_ELEMENT_TBIOC, "I/O clock", "TBIOC", false},
    {DEV_ELEMENT_LABC, "LAB clock", "LABC", false},
    {DEV_ELEMENT_HSSI_CLOCK_LINE, "transceiver clock line", "HSSICLK", false},
    {DEV_ELEMENT_LAB, "logic array block", "LAB", true},
    {DEV_ELEMENT_LAB_DATA_IN, "LAB input", "LABIN", false},
    {DEV_ELEMENT_LAB_DATA_OUT, "LAB output", "LABOUT", false},
    {DEV_ELEMENT_LAB_CLK_IN, "LAB clock input", "LABCLKIN", false},
    {DEV_ELEMENT_M10K_DATA_IN, "M10K input", "M10KIN", false},
    {DEV_ELEMENT_M10K_DATA_OUT, "M10K output", "M10KOUT", false},
    {DEV_ELEMENT_DSP_DATA_IN, "DSP input", "DSPIN", false},
    {DEV_ELEMENT_DSP_DATA_OUT, "DSP output", "DSPOUT", false},
    {DEV_ELEMENT_IO_WIRE, "I/O input wire", "IORE", false},
    {DEV_ELEMENT_IO_DATA_IN, "I/O output-buffer input", "IODATAIN", false},
    {DEV_ELEMENT_IO_CLK_IN, "I/O clock input", "IOCLKIN", false},
    {DEV_ELEMENT_PLL_REFCLK_IN, "PLL reference clock input", "PLLREFIN", false},
    {DEV_ELEMENT_PLL_CLK_OUT, "PLL counter output", "PLLCLKOUT", false},
    {DEV_ELEMENT_PLL_EXTCLK_OUT, "PLL external clock output", "PLLEXTCLKOUT", false},
    {DEV_ELEMENT_CLKENA_IN, "clock buffer input", "CLKIN", false},
    {DEV_ELEMENT_CLKENA_OUT, "clock buffer output", "CLKOUT", false},
    {DEV_ELEMENT_GCLK, "global clock", "GCLK", false},
    {DEV_ELEMENT_PLL_FB_IN, "PLL feedback input", "PLLFBIN", false},
    {DEV_ELEMENT_LAB_CELL, "logic cell", "LABCELL", false},
    {DEV_ELEMENT_CLKENA, "clock buffer", "CLKCTRL", false},
    {DEV_ELEMENT_HLE, "HLE logic element", "HLE", false},
    {DEV_ELEMENT_IO_INPUT_BUFFER, "input buffer", "IOIBUF", false},
    {DEV_ELEMENT_IO_OUTPUT_BUFFER, "output buffer", "IOOBUF", false},
    {DEV_ELEMENT_IO_PAD, "I/O pad", "IOPAD", false},
    {DEV_ELEMENT_SCLK, "spine clock", "SCLK", false},
    {DEV_ELEMENT_IO_OE_PATH, "I/O output-enable path", "IOOEPATH", true},
    {DEV_ELEMENT_IO_OUTPUT_PATH, "I/O output path", "IOOUTPATH", true},
    {DEV_ELEMENT_IO_INPUT_PATH, "I/O input path", "IOINPATH", true},
    {DEV_ELEMENT_FF, "I/O register", "FF", false},
    {DEV_ELEMENT_DDIO_IN, "DDIO input", "DDIOIN", false},
    {DEV_ELEMENT_DDIO_OUT, "DDIO output", "DDIOOUT", false},
    {DEV_ELEMENT_DDIO_OE, "DDIO output enable", "DDIOOE", false},
    {DEV_ELEMENT_MP_DDIO_IN, "multi-purpose DDIO input", "MPDDIOIN", false},
    {DEV_ELEMENT_MP_DDIO_OUT, "multi-purpose DDIO output", "MPDDIOOUT", false},
    {DEV_ELEMENT_MP_DDIO_OE, "multi-purpose DDIO output enable", "MPDDIOOE", false},
    {DEV_ELEMENT_DELAY_CHAIN, "delay chain", "DELAYCHAIN", false},
    {DEV_ELEMENT_DQS_DELAY_CHAIN, "DQS delay chain", "DQSDELAYCHAIN", false},
    {DEV_ELEMENT_IO_CLOCK_DIVIDER, "I/O clock divider", "IOCLKDIV", false},
    {DEV_ELEMENT_IO_CLOCK_DIVIDER_MASTER_IN, "I/O clock divider master input", "IOCLKDIVMASTERIN", false},
    {DEV_ELEMENT_INPUT_PHASE_ALIGNMENT, "input phase alignment", "INPHASEALIGN", false},
    {DEV_ELEMENT_DQS_CONFIG, "DQS configuration", "DQSCONFIG", false},
    {DEV_ELEMENT_DLL, "DLL", "DLL", false},
    {DEV_ELEMENT_DLL_GROUP, "DLL group", "DLLGROUP", true},
    {DEV_ELEMENT_DLL_OFFSET_CTRL, "DLL offset control", "DLLOFFSETCTRL", false},
    {DEV_ELEMENT_DLL_CLK_IN, "DLL clock input", "DLLCLKIN", false},
    {DEV_ELEMENT_PLL_DLL_CLK_OUT, "PLL-to-DLL clock output", "PLLDLLCLKOUT", false},
    {DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, "leveling delay chain group", "LDCGROUP", true},
    {DEV_ELEMENT_LEVELING_DELAY_CHAIN, "leveling delay chain", "LDC", false},
    {DEV_ELEMENT_DUTY_CYCLE_ADJUSTMENT, "duty-cycle adjustment", "DCA", false},
    {DEV_ELEMENT_OUTPUT_ALIGNMENT, "output alignment", "OUTALIGN", false},
    {DEV_ELEMENT_READ_FIFO, "read FIFO", "READFIFO", false},
    {DEV_ELEMENT_IR_FIFO_USERDES, "read FIFO of a read-data FIFO control", "IRFIFOUSERDES", false},
    {DEV_ELEMENT_F_PLL_GROUP, "fractional PLL group", "FPLLGROUP", true},
    {DEV_ELEMENT_FFPLL_GROUP, "PLL group", "PLLGROUP", true},
    {DEV_ELEMENT_CLOCK_DRIVER, "clock driver", "CLKDRV", true},
    {DEV_ELEMENT_PLL_COUNTER_DEST, "PLL counter destination group", "PLLCNTDEST", true},
    {DEV_ELEMENT_FRACTIONAL_PLL, "fractional PLL", "FRACTIONALPLL", false},
    {DEV_ELEMENT_PLL_OUTPUT_COUNTER, "PLL output counter", "PLLOUTPUTCOUNTER", false},
    {DEV_ELEMENT_OCT_CAL_BLOCK, "OCT calibration block", "OCTCAL", false},
    {DEV_ELEMENT_OCT_LOGIC_BLOCK, "OCT logic block", "OCTLOGIC", false},
    // Transceivers; the strip and the refclk divider keep their debug names in locations.
    {DEV_ELEMENT_HSSI_CHANNEL, "transceiver strip", nullptr, true},
    {DEV_ELEMENT_HSSI_SUPERBLOCK, "transceiver block", "HSSIBLOCK", true},
    {DEV_ELEMENT_HSSI_PCS_CHANNEL, "transceiver PCS channel", "HSSIPCSCHANNEL", true},
    {DEV_ELEMENT_LC_PLL, "LC PLL", "LCPLL", false},
    {DEV_ELEMENT_CDR_PLL, "channel PLL", "CDRPLL", false},
    {DEV_ELEMENT_HSSI_PMA_TRIPLET, "PMA triplet", "HSSIPMATRIPLET", true},
    {DEV_ELEMENT_HSSI_PMA_CHANNEL, "PMA channel", "HSSIPMACHANNEL", true},
    {DEV_ELEMENT_HSSI_10G_RX_PCS, "10G receiver PCS", "HSSI10GRXPCS", false},
    {DEV_ELEMENT_HSSI_GEN3_RX_PCS, "Gen3 receiver PCS", "HSSIGEN3RXPCS", false},
    {DEV_ELEMENT_HSSI_10G_TX_PCS, "10G transmitter PCS", "HSSI10GTXPCS", false},
    {DEV_ELEMENT_HSSI_GEN3_TX_PCS, "Gen3 transmitter PCS", "HSSIGEN3TXPCS", false},
    {DEV_ELEMENT_HSSI_SNMM_INTERFACE, "transceiver SNMM interface", "HSSISNMM", false},
    {DEV_ELEMENT_HSSI_PMA_CLOCK_MUX, "transceiver PMA clock multiplexer", "HSSIPMACLKMUX", false},
    {DEV_ELEMENT_HSSI_COMMON_INTERFACE, "transceiver common interface", "HSSICOMMON", false},
    {DEV_ELEMENT_HSSI_8G_RX_PCS, "8G receiver PCS", "HSSI8GRXPCS", false},
    {DEV_ELEMENT_HSSI_8G_TX_PCS, "8G transmitter PCS", "HSSI8GTXPCS", false},
    {DEV_ELEMENT_HSSI_RX_PCS_AUX, "receiver PCS auxiliary block", "HSSIRXPCSAUX", false},
    {DEV_ELEMENT_HSSI_RX_PIPE, "receiver PIPE interface", "HSSIRXPIPE", false},
    {DEV_ELEMENT_HSSI_RX_PCS_DATAPATH, "receiver PCS datapath", "HSSIRXPCSDATAPATH", false},
    {DEV_ELEMENT_HSSI_PMA_AUX, "transceiver PMA auxiliary block", "HSSIPMAAUX", false},
    {DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, "channel PLL reference clock multiplexer", "HSSICDRREFCLKMUX", false},
    {DEV_ELEMENT_HSSI_PMA_RX_BUF, "receiver buffer", "HSSIRXBUF", false},
    {DEV_ELEMENT_HSSI_PMA_RX_DESER, "receiver deserializer", "HSSIRXDESER", false},
    {DEV_ELEMENT_HSSI_PMA_TX_BUF, "transmitter buffer", "HSSITXBUF", false},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, "transmitter clock generation block", "HSSITXCGB", false},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, "transmitter serializer", "HSSITXSER", false},
    {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, "transceiver reference clock divider", nullptr, false},
    {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, "receiver PCS-PMA interface", "HSSIRXPCSPMA", false},
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, "receiver PLD-PCS interface", "HSSIRXPLDPCS", false},
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, "transmitter PCS-PMA interface", "HSSITXPCSPMA", false},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, "transmitter PLD-PCS interface", "HSSITXPLDPCS", false},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, "PCI Express hard IP", "HSSIPCIEHIP", false},
    {DEV_ELEMENT_HSSI_RX_PCS_ALIGNER, "receiver PCS aligner", "HSSIRXPCSALIGN", false},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF, "ATT receiver buffer", "HSSIRXATTBUF", false},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER, "ATT receiver deserializer", "HSSIRXATTDESER", false},
    {DEV_ELEMENT_HSSI_PMA_RX_ATT, "ATT receiver", "HSSIRXATT", false},
    {DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, "ATT transmitter serializer", "HSSITXATTSER", false},
    {DEV_ELEMENT_HSSI_PMA_TX_ATT, "ATT transmitter", "HSSITXATT", false},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, "PCI Express hard IP block", "HDBXLPE2HIPTOP", false},
    {DEV_ELEMENT_LVDS_RX, "LVDS receiver", "LVDSRX", false},
    {DEV_ELEMENT_LVDS_TX, "LVDS transmitter", "LVDSTX", false},
    {DEV_ELEMENT_IO_OUTPUT_BUFFER_INPUT, "output buffer data input", "IOOBUFIN", false},
    {DEV_ELEMENT_CLKBUFBLOCK_INPUT, "periphery clock buffer input", "CLKBUFIN", false},
    {DEV_ELEMENT_LVDS_TX_INPUT, "LVDS transmitter input", "LVDSTXIN", false},
    {DEV_ELEMENT_LVDS_RX_INPUT, "LVDS receiver input", "LVDSRXIN", false},
    {DEV_ELEMENT_DPA_RE, "DPA clock line", "DPARE", false},
    {DEV_ELEMENT_DPA_CLOCK_TREE_RE, "DPA clock tree line", "DPACLKTREE", false},
    {DEV_ELEMENT_IO_INPUT_BUFFER_INPUT, "input buffer data input", "IOIBUFIN", false},
    {DEV_ELEMENT_IR_FIFO_USERDES_INPUT, "FIFO USERDES input", "IRFIFOUSERDESIN", false},
    {DEV_ELEMENT_SERDES_DPA_INPUT, "SERDES DPA input", "SERDESDPAIN", false},
    {DEV_ELEMENT_HSSI_REFCLK_DIVIDER_RE, "reference clock divider line", "HSSIREFCLKDIVRE", false},
    {DEV_ELEMENT_REF_IQCLK_RE, "reference clock line", "REFIQCLK", false},
    {DEV_ELEMENT_FFPLL_REF_IQCLK_RE, "PLL reference clock line", "FFPLLREFIQCLK", false},
    {DEV_ELEMENT_CPULSE_X6_UP_IN, "x6 bonding clock line up", "CPULSEX6UP", false},
    {DEV_ELEMENT_CPULSE_X6_DN_IN, "x6 bonding clock line down", "CPULSEX6DN", false},
    {DEV_ELEMENT_PCLK_LEFT, "left periphery clock", "PCLKL", false},
    {DEV_ELEMENT_PCLK_RIGHT, "right periphery clock", "PCLKR", false},
    // The memory blocks holding others keep their debug names.
    {DEV_ELEMENT_DQS_LOGIC_BLOCK, nullptr, nullptr, true},
    {DEV_ELEMENT_DQSLB_IP_SCAN_CHAIN_CONTROL_PATH, nullptr, nullptr, true},
    {DEV_ELEMENT_DQSLB_LMUX_PATH, nullptr, nullptr, true},
    {DEV_ELEMENT_DQSLB_POSTAMBLE_PATH, nullptr, nullptr, true},
    {DEV_ELEMENT_DQSLB_DELAY_CHAIN_PATH, nullptr, nullptr, true},
    {DEV_ELEMENT_DQSLB_FIFO_CONTROL_PATH, nullptr, nullptr, true},
    {DEV_ELEMENT_DQSLB_DYNAMIC_OCT_CONTROL_PATH, nullptr, nullptr, true},
    {DEV_ELEMENT_DQSLB_MULTI_RANK_WRITE_CONTROL_PATH, nullptr, nullptr, true},
    {DEV_ELEMENT_DQSLB_LFIFO_PATH, nullptr, nullptr, true},
    {DEV_ELEMENT_HMCPHY, nullptr, nullptr, true},
};

// Returns the first row for element, or nullptr when the table has none.
const CATALOGUE_ELEMENT_TEXT* find_element_text(DEV_ELEMENT_ENUM element) {
    for (const CATALOGUE_ELEMENT_TEXT& text : s_element_texts) {
        if (text.element == element) return &text;
    }
    return nullptr;
}

}  // namespace

// Checked before anything is allocated, so a refused part leaves nothing behind.
const CATALOGUE_PART& CATALOGUE_BUILDER::checked(const CATALOGUE_PART& part) {
    // Both family bounds are exclusive, so neither DEV_FAMILY_INVALID nor DEV_FAMILY_MAX passes.
    CATALOGUE_IE_UNLESS(part.family > DEV_FAMILY_INVALID && part.family < DEV_FAMILY_MAX);
    CATALOGUE_IE_UNLESS(!part.name.empty());
    CATALOGUE_IE_UNLESS(part.nx > 0 && part.ny > 0);
    return part;
}

// The check runs before the allocations only if m_part is declared ahead of the pointer members,
// since members are initialised in declaration order, not list order. The same rule must put
// m_basic_info ahead of m_die, which is built from it.
CATALOGUE_BUILDER::CATALOGUE_BUILDER(const CATALOGUE_PART& part)
    : m_part(checked(part)),
      m_basic_info(new DEV_BASIC_INFO(part.family, part.part, part.device, part.name)),
      m_die(new DYGR_DIE_INFO(m_basic_info, part.nx, part.ny)),
      m_pad_info(new DEV_PAD_INFO()),
      m_pkg_info(new DEV_PKG_INFO()) {}

CATALOGUE_BUILDER::~CATALOGUE_BUILDER() {
    // After finish() the new DEV_DEVICE holds these four pointers, so the builder frees them only
    // when finish() never ran.
    if (m_finished) return;
    delete m_die;
    delete m_pad_info;
    delete m_pkg_info;
    delete m_basic_info;
}

// Every method that edits the description starts here, so a second finish() or any edit after
// finish() fails this check.
void CATALOGUE_BUILDER::check_open() const { CATALOGUE_IE_UNLESS(!m_finished); }

// Returns an existing descriptor unchanged, so its names are set only once. A new one gets its
// strings from the text row or the fallback.
DEV_ELEMENT_DESC* CATALOGUE_BUILDER::element(DEV_ELEMENT_ENUM element) {
    check_open();
    if (DEV_ELEMENT_DESC* desc = m_basic_info->get_element_by_enum(element)) return desc;
    DEV_ELEMENT_DESC* desc = m_basic_info->add_element(element);
    const CATALOGUE_ELEMENT_TEXT* text = find_element_text(element);
    const char* debug_name = dev_element_debug_name(element);
    // The fallback is the debug name, or for an element without one, "ELEMENT" plus its number,
    // for example ELEMENT57.
    const std::string fallback =
        debug_name != nullptr ? debug_name : stl_sprintf("ELEMENT%d", static_cast<int>(element));
    DEV_NUMBERED_DATA& data = desc->edit_data();
    data.set_string(DEV_ELEMENT_DESC_STRING_NAME, fallback);
    data.set_string(DEV_ELEMENT_DESC_STRING_SHORT_NAME, fallback);
    // A row with a nullptr user name or prefix, such as the DQS logic blocks, gets the fallback
    // name here, while its composite flag still comes from the row.
    data.set_string(DEV_ELEMENT_DESC_STRING_USER_NAME,
                    text != nullptr && text->user_name != nullptr ? text->user_name : fallback);
    data.set_string(DEV_ELEMENT_DESC_STRING_LOC_PREFIX,
                    text != nullptr && text->location_prefix != nullptr ? text->location_prefix : fallback);
    data.set_bool(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE, text != nullptr && text->composite);
    return desc;
}

const DYGR_PHYS_IMPL_INFO* CATALOGUE_BUILDER::add_phys_impl(DEV_ELEMENT_ENUM element_type, DEV_PHYS_IMPL_ENUM impl,
                                                            const DEV_VECTOR<CATALOGUE_PORT>& ports) {
    check_open();
    // The block type's own descriptor is ensured before any port work, so every implemented type
    // has one.
    element(element_type);
    DYGR_BLK_PORT_INFO_VECTOR port_infos;
    for (const CATALOGUE_PORT& port : ports) {
        CATALOGUE_IE_UNLESS(port.direction == DYGR_BLK_PORT_INFO::TYPE_OUTPUT ||
                            port.direction == DYGR_BLK_PORT_INFO::TYPE_INPUT);
        CATALOGUE_IE_UNLESS(port.width > 0);
        const bool routed = port.element != DEV_ELEMENT_INVALID;
        // Two routed ports on the same route element may not share indexes in [base, base +
        // width). With an existing port at base 0 and width 4, a new port at base 2 overlaps,
        // while one at base 4 does not. A negative base is never checked for overlap.
        for (const DYGR_BLK_PORT_INFO& other : port_infos) {
            const bool overlap = other.get_element_enum() == port.element && port.base_index >= 0 &&
                                 port.base_index < other.get_element_base_index() + other.get_bus_width() &&
                                 other.get_element_base_index() < port.base_index + port.width;
            CATALOGUE_IE_UNLESS(!routed || !overlap);
        }
        if (routed) element(port.element);
        // Without an explicit route type, a routed port defaults to NORMAL and an unrouted one to
        // NONE.
        const DEV_ROUTE_TYPE_ENUM route_type =
            port.route_type.value_or(routed ? DEV_ROUTE_TYPE_NORMAL : DEV_ROUTE_TYPE_NONE);
        port_infos.emplace_back(port.direction, port.port_type, port.element, port.base_index, port.width, route_type,
                                port.identifier, port.matches_wysiwyg_port);
        // A port deferred to add_port_route_elements must name a route element and a non-negative
        // base index, or no elements could be made for it later.
        CATALOGUE_IE_UNLESS(!port.routed_later || (routed && port.base_index >= 0));
    }
    const DYGR_PHYS_IMPL_INFO* info =
        m_die->get_place_info()->add_block_type(element_type)->add_physical_implementation(impl, port_infos);
    // Deferred ports are recorded only once the implementation exists, as pairs of its pointer and
    // the port's position. The position matches port_infos because both follow the order of ports.
    for (size_t i = 0; i < ports.size(); ++i) {
        if (ports[i].routed_later) m_late_ports.emplace_back(info, i);
    }
    return info;
}

// Linear scan of every deferred pair; add_block, add_port_route_elements and finish() all depend
// on its answer.
bool CATALOGUE_BUILDER::is_routed_later(const DYGR_PHYS_IMPL_INFO* impl, size_t port) const {
    for (const auto& [late_impl, late_port] : m_late_ports) {
        if (late_impl == impl && late_port == port) return true;
    }
    return false;
}

void CATALOGUE_BUILDER::set_hierarchy_level(DEV_ELEMENT_ENUM element, int level) {
    check_open();
    // The block type must already exist through add_phys_impl, and levels are non-negative.
    CATALOGUE_IE_UNLESS(m_die->get_place_info()->get_block_type(element) != nullptr && level >= 0);
    m_die->get_place_info()->add_block_type(element)->set_hierarchy_level(level);
}

// The new block gets route elements at its own x, y and z for every bit of each port with a route
// element and a base of 0 or more. A port at base 8 with width 3 yields indexes 8, 9 and 10, each
// of length 0. Deferred ports are skipped.
DEV_GLOBAL_ID CATALOGUE_BUILDER::add_block(const DYGR_PHYS_IMPL_INFO* impl, int x, int y, int z, DEV_GLOBAL_ID parent) {
    check_open();
    CATALOGUE_IE_UNLESS(impl != nullptr);
    const DEV_GLOBAL_ID gid = m_die->get_place_info()->add_block(impl->get_element_enum(), x, y, z, impl, parent);
    for (size_t i = 0; i < impl->get_port_list().size(); ++i) {
        const DYGR_BLK_PORT_INFO& port = impl->get_port_list()[i];
        if (port.get_element_enum() == DEV_ELEMENT_INVALID || port.get_element_base_index() < 0) continue;
        if (is_routed_later(impl, i)) continue;
        for (int bit = 0; bit < port.get_bus_width(); ++bit) {
            add_route_element(port.get_element_enum(), x, y, z, port.get_element_base_index() + bit, 0);
        }
    }
    return gid;
}

void CATALOGUE_BUILDER::disable_block(DEV_GLOBAL_ID block) {
    check_open();
    m_die->get_place_info()->edit_place_block(block)->set_enabled(false);
}

// Creates the deferred route elements of the first port matching direction and port_type on a
// placed block, then returns. The port must be a deferred one, and none of its bits may exist yet,
// so a second call for the same block and port fails. No matching port also fails.
void CATALOGUE_BUILDER::add_port_route_elements(DEV_GLOBAL_ID block, DYGR_BLK_PORT_INFO::TYPE direction,
                                                 int port_type) {
    check_open();
    const DYGR_PLACE_BLOCK* place_block = m_die->get_place_info()->get_place_block(block);
    CATALOGUE_IE_UNLESS(place_block != nullptr && place_block->get_phys_impl_info() != nullptr);
    const DYGR_PHYS_IMPL_INFO* impl = place_block->get_phys_impl_info();
    for (size_t i = 0; i < impl->get_port_list().size(); ++i) {
        const DYGR_BLK_PORT_INFO& port = impl->get_port_list()[i];
        if (port.get_type() != direction || port.get_port_type_index() != port_type) continue;
        CATALOGUE_IE_UNLESS(is_routed_later(impl, i));
        for (int bit = 0; bit < port.get_bus_width(); ++bit) {
            const int index = port.get_element_base_index() + bit;
            const bool made = find_route_element(port.get_element_enum(), place_block->get_x(), place_block->get_y(),
                                                 place_block->get_z(), index) != DEV_ILLEGAL_GLOBAL_ID;
            CATALOGUE_IE_UNLESS(!made);
            add_route_element(port.get_element_enum(), place_block->get_x(), place_block->get_y(),
                              place_block->get_z(), index, 0);
        }
        return;
    }
    CATALOGUE_IE_UNLESS(false);
}

// Only looks up, never creates, so a deferred port without its elements yet yields
// DEV_ILLEGAL_GLOBAL_ID. finish() relies on that to find unrouted ports. The first port matching
// direction and port_type is used, and bit must lie within its width.
DEV_GLOBAL_ID CATALOGUE_BUILDER::port_route_element(DEV_GLOBAL_ID block, DYGR_BLK_PORT_INFO::TYPE direction,
                                                    int port_type, int bit) const {
    const DYGR_PLACE_BLOCK* place_block = m_die->get_place_info()->get_place_block(block);
    CATALOGUE_IE_UNLESS(place_block != nullptr && place_block->get_phys_impl_info() != nullptr);
    for (const DYGR_BLK_PORT_INFO& port : place_block->get_phys_impl_info()->get_port_list()) {
        if (port.get_type() != direction || port.get_port_type_index() != port_type) continue;
        CATALOGUE_IE_UNLESS(port.get_element_enum() != DEV_ELEMENT_INVALID);
        CATALOGUE_IE_UNLESS(bit >= 0 && bit < port.get_bus_width());
        return m_die->get_route_info()->get_global_id(port.get_element_enum(), place_block->get_x(),
                                                      place_block->get_y(), place_block->get_z(),
                                                      port.get_element_base_index() + bit);
    }
    // Reached only when the block has no port of that direction and type.
    MSG_INTERNAL_ERROR::report(
        stl_sprintf("Block %u has no port %d of direction %d", block, port_type, static_cast<int>(direction)).c_str(),
        "CATALOGUE", __FILE__, __LINE__);
}

// Ensures the element's descriptor first, so every route element type has one by the time finish()
// runs.
DEV_GLOBAL_ID CATALOGUE_BUILDER::add_route_element(DEV_ELEMENT_ENUM element_type, int x, int y, int z, int index,
                                                   int length) {
    check_open();
    element(element_type);
    return m_die->get_route_info()->add_route_element(element_type, x, y, z, index, length);
}

// Only looks up, and does not call check_open.
DEV_GLOBAL_ID CATALOGUE_BUILDER::find_route_element(DEV_ELEMENT_ENUM element_type, int x, int y, int z,
                                                    int index) const {
    return m_die->get_route_info()->get_global_id(element_type, x, y, z, index);
}

void CATALOGUE_BUILDER::connect(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to, bool purely_redundant) {
    check_open();
    m_die->get_route_info()->add_edge(from, to, purely_redundant);
}

void CATALOGUE_BUILDER::connect_open(DEV_GLOBAL_ID from) {
    check_open();
    m_die->get_route_info()->add_open_fanout(from);
}

void CATALOGUE_BUILDER::move_fanouts(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) {
    check_open();
    m_die->get_route_info()->move_fanouts(from, to);
}

DEV_NUMBERED_DATA& CATALOGUE_BUILDER::basic_data() {
    check_open();
    return m_basic_info->edit_data();
}

// The gid must name an element of the die before its data is handed out for editing.
DEV_NUMBERED_DATA& CATALOGUE_BUILDER::gid_data(DEV_GLOBAL_ID gid) {
    check_open();
    CATALOGUE_IE_UNLESS(m_die->get_element_enum(gid) != DEV_ELEMENT_INVALID);
    return m_die->get_gid_info_database()->edit_data(gid);
}

void CATALOGUE_BUILDER::add_clock_region(DYGR_CLOCK_REGION_INFO::REGION_TYPES type, const std::string& name, int x0,
                                         int y0, int x1, int y1, int signal_capacity) {
    check_open();
    // The region's upper corner must lie inside the part's grid of nx by ny.
    CATALOGUE_IE_UNLESS(x1 < m_part.nx && y1 < m_part.ny);
    m_die->get_place_info()->get_clock_region_info()->add_clock_region(type, name, x0, y0, x1, y1, signal_capacity);
}

// Bank names must be non-empty and unique. The returned number is the bank's position, so the
// first bank is 0 and the second is 1; add_pad takes these numbers.
int CATALOGUE_BUILDER::add_bank(const std::string& name) {
    check_open();
    CATALOGUE_IE_UNLESS(!name.empty());
    for (const std::string& existing : m_bank_names) CATALOGUE_IE_UNLESS(existing != name);
    m_bank_names.push_back(name);
    return static_cast<int>(m_bank_names.size()) - 1;
}

DEV_IO_STANDARD_DESC* CATALOGUE_BUILDER::add_io_standard(DEV_IO_STANDARD_ENUM standard, bool differential,
                                                         DEV_VOLTAGE_ENUM voltage, DEV_VOLTAGE_ENUM vref_voltage) {
    check_open();
    // The main voltage must be a real level, strictly between INVALID and AUTO. The reference
    // voltage may be INVALID, for a standard without one. The middle voltage passed is always
    // INVALID.
    CATALOGUE_IE_UNLESS(voltage > DEV_VOLTAGE_INVALID && voltage < DEV_VOLTAGE_AUTO);
    CATALOGUE_IE_UNLESS(vref_voltage >= DEV_VOLTAGE_INVALID && vref_voltage < DEV_VOLTAGE_AUTO);
    DEV_IO_STANDARD_DESC* desc = m_pad_info->add_io_standard_desc(standard, dstr_get_user_string(standard));
    desc->edit_data().set_bool(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL, differential);
    desc->set_voltages(voltage, DEV_VOLTAGE_INVALID, vref_voltage);
    return desc;
}

void CATALOGUE_BUILDER::set_default_io_standard(DEV_IO_STANDARD_ENUM standard) {
    check_open();
    // Only a standard already added through add_io_standard can become the default.
    CATALOGUE_IE_UNLESS(m_pad_info->get_default_desc_for_io_standard(standard) != nullptr);
    m_pad_info->edit_data().set_int(DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD, standard);
}

int CATALOGUE_BUILDER::add_pin(const std::string& name) {
    check_open();
    CATALOGUE_IE_UNLESS(!name.empty());
    const int pin = m_pkg_info->add_pin();
    m_pkg_info->edit_pin_data(pin).set_string(DEV_PIN_STRING_NAME, name);
    // m_pad_of_pin gains one slot per pin added here, starting at -1 for no pad yet. Its index
    // matches the pin number only as long as pins come only through add_pin.
    m_pad_of_pin.push_back(-1);
    return pin;
}

DEV_NUMBERED_DATA& CATALOGUE_BUILDER::pin_data(int pin) {
    check_open();
    return m_pkg_info->edit_pin_data(pin);
}

DEV_PAD* CATALOGUE_BUILDER::add_pad(DEV_GLOBAL_ID pad_block, int bank, int pin) {
    check_open();
    CATALOGUE_IE_UNLESS(m_die->get_element_enum(pad_block) == DEV_ELEMENT_IO_PAD);
    CATALOGUE_IE_UNLESS(bank >= 0 && bank < static_cast<int>(m_bank_names.size()));
    CATALOGUE_IE_UNLESS(pin >= 0 && pin < m_pkg_info->get_number_of_pins());
    // A pin can carry at most one pad; m_pad_of_pin records which pad took it.
    const bool pin_is_free = m_pad_of_pin[pin] == -1;
    CATALOGUE_IE_UNLESS(pin_is_free);
    DEV_PAD* pad = m_pad_info->add_pad();
    m_pad_info->set_pad_global_id(pad, pad_block);
    pad->edit_data().set_int(DEV_PAD_INT_IO_BANK_ID, bank);
    pad->edit_data().set_int(DEV_PAD_INT_PACKAGE_PIN_INDEX, pin);
    // Every bonded-out pad answers to its pin's number; builders may rename it.
    if (m_pkg_info->is_valid_pin_string_enum(pin, DEV_PIN_STRING_NAME)) {
        pad->edit_data().set_string(DEV_PAD_STRING_IC_DESIGN_NAME, m_pkg_info->get_pin_string_data(pin, DEV_PIN_STRING_NAME));
    }
    // A pad lies on the edge its block borders; a corner block borders two.
    const DYGR_PLACE_BLOCK* block = m_die->get_place_info()->get_place_block(pad_block);
    DEV_NUMBERED_DATA& data = pad->edit_data();
    // Edges come from the block's position on the part's grid. With nx 10 and ny 8, a block at (0,
    // 7) is on both the top and the left edge.
    data.set_bool(DEV_PAD_BOOL_IS_ON_TOP_EDGE, block->get_y() == m_part.ny - 1);
    data.set_bool(DEV_PAD_BOOL_IS_ON_BOTTOM_EDGE, block->get_y() == 0);
    data.set_bool(DEV_PAD_BOOL_IS_ON_LEFT_EDGE, block->get_x() == 0);
    data.set_bool(DEV_PAD_BOOL_IS_ON_RIGHT_EDGE, block->get_x() == m_part.nx - 1);
    m_pad_of_pin[pin] = pad->get_id();
    return pad;
}

// Validates and hands over the description. The order matters: every check runs before m_finished
// is set, so a failed check leaves the builder still owning the pieces.
DEV_DEVICE* CATALOGUE_BUILDER::finish() {
    check_open();
    DYGR_PLACE_INFO* place_info = m_die->get_place_info();
    for (DEV_ELEMENT_ENUM element_type : place_info->get_block_element_enums()) {
        // element() returns the existing descriptor here, and its check_open still passes because
        // m_finished is not yet set.
        element(element_type)
            ->edit_data()
            .set_int(DEV_ELEMENT_DESC_INT_NUM_BLOCKS, place_info->get_num_element(element_type));
    }
    // Only a composite may have children; a block of a composite type may be empty (an
    // I/O path of a small test device).
    for (int i = 0; i < place_info->get_num_blocks(); ++i) {
        const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(i);
        const bool has_children = place_info->get_hierarchy_info()->get_first_child(gid) != DEV_ILLEGAL_GLOBAL_ID;
        // This loop enforces the rule stated above.
        const bool is_composite = m_die->get_element_desc(gid)->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE);
        CATALOGUE_IE_UNLESS(!has_children || is_composite);
    }
    for (int i = 0; i < place_info->get_num_blocks(); ++i) {
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(static_cast<DEV_GLOBAL_ID>(i));
        // A gid with no block or no implementation matches no deferred pair, so it is skipped.
        const DYGR_PHYS_IMPL_INFO* impl = block != nullptr ? block->get_phys_impl_info() : nullptr;
        for (const auto& [late_impl, late_port] : m_late_ports) {
            if (late_impl != impl) continue;
            const DYGR_BLK_PORT_INFO& port = impl->get_port_list()[late_port];
            // Only bit 0 of each deferred port is looked up: a block whose port never went through
            // add_port_route_elements yields DEV_ILLEGAL_GLOBAL_ID and fails here.
            const bool routed = port_route_element(static_cast<DEV_GLOBAL_ID>(i), port.get_type(),
                                                   port.get_port_type_index(), 0) != DEV_ILLEGAL_GLOBAL_ID;
            CATALOGUE_IE_UNLESS(routed);
        }
    }
    // Every pin added must have received a pad by now.
    for (int pin = 0; pin < m_pkg_info->get_number_of_pins(); ++pin) {
        const bool pin_has_pad = m_pad_of_pin[pin] != -1;
        CATALOGUE_IE_UNLESS(pin_has_pad);
    }
    number_pads_along_edges();
    DEV_NUMBERED_DATA& pad_table = m_pad_info->edit_data();
    pad_table.set_int(DEV_PAD_INFO_INT_IO_BANK_COUNT, static_cast<int>(m_bank_names.size()));
    pad_table.set_vec_string(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES, m_bank_names);
    place_info->set_data_loaded();
    m_die->get_route_info()->set_data_loaded();
    // Set before the device takes the pointers, so the destructor will not free what the device
    // now owns.
    m_finished = true;
    return new DEV_DEVICE(m_basic_info, m_die, m_pad_info, m_pkg_info);
}

// Every pad on the device's border gets the index of its block along its edge (edges
// taken left, bottom, right, top for a corner) and the differential I/O name built from it.
void CATALOGUE_BUILDER::number_pads_along_edges() {
    // The order sets which edge a corner pad joins, because the loop below stops at the first edge
    // flag set. A pad on both left and bottom is counted on the left edge only.
    constexpr std::pair<DEV_PAD_BOOL_DATA_ENUM, char> edges[] = {{DEV_PAD_BOOL_IS_ON_LEFT_EDGE, 'L'},
                                                                 {DEV_PAD_BOOL_IS_ON_BOTTOM_EDGE, 'B'},
                                                                 {DEV_PAD_BOOL_IS_ON_RIGHT_EDGE, 'R'},
                                                                 {DEV_PAD_BOOL_IS_ON_TOP_EDGE, 'T'}};
    // (position along the edge, sub-location, pad id) of each edge's pads.
    DEV_VECTOR<std::tuple<int, int, int>> by_edge[std::size(edges)];
    // Pads on no edge are left without an edge index or differential name.
    const DYGR_PLACE_INFO* place_info = m_die->get_place_info();
    for (int id = 0; id < m_pad_info->get_number_of_pads(); ++id) {
        const DEV_PAD* pad = m_pad_info->get_pad(id);
        const DYGR_PLACE_BLOCK* block =
            place_info->get_place_block(static_cast<DEV_GLOBAL_ID>(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID)));
        for (size_t e = 0; e < std::size(edges); ++e) {
            if (!pad->get_bool_data(edges[e].first)) continue;
            // Pads on the left and right edges are ordered by y, those on the top and bottom by x;
            // z breaks ties, then the pad id.
            const bool vertical = edges[e].second == 'L' || edges[e].second == 'R';
            by_edge[e].emplace_back(vertical ? block->get_y() : block->get_x(), block->get_z(), id);
            break;
        }
    }
    for (size_t e = 0; e < std::size(edges); ++e) {
        // Tuples sort by position, then z, then id. Left-edge pads at (y 3, z 0), (y 1, z 1) and
        // (y 1, z 0) become DIFFIO_L2, DIFFIO_L1 and DIFFIO_L0 respectively.
        std::sort(by_edge[e].begin(), by_edge[e].end());
        for (size_t index = 0; index < by_edge[e].size(); ++index) {
            DEV_NUMBERED_DATA& data = m_pad_info->get_pad(std::get<2>(by_edge[e][index]))->edit_data();
            data.set_int(DEV_PAD_INT_EDGE_IO_BLOCK_INDEX, static_cast<int>(index));
            data.set_string(DEV_PAD_STRING_DIFF_IO_NAME,
                            stl_sprintf("DIFFIO_%c%d", edges[e].second, static_cast<int>(index)));
        }
    }
}

// Returns the first implementation added for element's block type; the type must exist and have at
// least one implementation.
const DYGR_PHYS_IMPL_INFO* catalogue_first_impl(const CATALOGUE_BUILDER& builder, DEV_ELEMENT_ENUM element) {
    const DYGR_BLK_TYPE_INFO* type = builder.die()->get_place_info()->get_block_type(element);
    CATALOGUE_IE_UNLESS(type != nullptr && !type->get_physical_implementation_list().empty());
    return type->get_physical_implementation_list().front();
}

// Picks the enabled candidate with the least Manhattan distance in x and y, ignoring z. The strict
// comparison keeps the earlier candidate on a tie: for a target at (2, 3), candidates at (5, 3)
// and (1, 1) are both 3 away, so the first is returned. With no enabled candidate, the result is
// DEV_ILLEGAL_GLOBAL_ID.
DEV_GLOBAL_ID CATALOGUE_BUILDER::nearest_enabled(const DEV_GID_VECTOR& candidates, DEV_GLOBAL_ID block) const {
    const DYGR_PLACE_INFO* place = m_die->get_place_info();
    const DYGR_PLACE_BLOCK* target = place->get_place_block(block);
    DEV_GLOBAL_ID nearest = DEV_ILLEGAL_GLOBAL_ID;
    int best = INT_MAX;
    for (DEV_GLOBAL_ID candidate : candidates) {
        if (!m_die->is_global_id_enabled(candidate)) continue;
        const DYGR_PLACE_BLOCK* at = place->get_place_block(candidate);
        const int distance = std::abs(at->get_x() - target->get_x()) + std::abs(at->get_y() - target->get_y());
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}
