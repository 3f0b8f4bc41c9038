/*
 * Implements the atom: building it from a checked type descriptor, stamping kind-specific creation
 * defaults from three tables, and choosing a family class or the plain class in `create_node`.
 * Terminal lookups binary-search lists kept sorted by the type's port-list position, then by bit.
 * `m_oterms` stays sorted because the constructor fills it in port order and `create_output_term`
 * inserts at the sorted place. `m_iterms` is only a sorted view of the base node's fan-in array,
 * rebuilt by `fanin_changed`, while `m_owned_iterms` holds every input term the atom made, filed
 * or not, and is what the destructor frees. Output-term names are derived from the atom's name,
 * and the primary term shares it.
 */
#include "host/cdb/cdb_atom_node.h"

#include <algorithm>
#include <string>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cdb_hssi_enums.h"
#include "host/cdb/cdb_lvds_enums.h"
#include "host/cdb/cdb_internal_error.h"
#include "host/cdb/cdb_ff_atoms.h"
#include "host/cdb/cdb_lcell_atoms.h"
#include "host/cdb/cga_interface.h"
#include "host/hdb/hdb_instance_name.h"

namespace {

// A type without a descriptor is an internal error here, unlike in `create_node`, which returns
// null. The constructor calls this twice, because the base class, which needs the ordered-input
// count, is built before `m_type` is set.
const WYS_TYPE_DESC* known_type(CDB_WYSIWYG_TYPE type) {
    const WYS_TYPE_DESC* desc = WYS_INFO::get_type_desc(type);
    CDB_IE_UNLESS(desc != nullptr);
    return desc;
}

// Terminals are kept in the order of the type's port list, then by bit.
template <class TERM>
bool term_before(const WYS_TYPE_DESC* type, const TERM* a, int b_position, unsigned short b_index);

// Orders a term against a key by port position first, then by bit. Example: `a` at position 2, bit
// 5, against key (2, 7) gives true; `a` at position 3 against key (2, 0) gives false.
template <>
bool term_before(const WYS_TYPE_DESC* type, const CDB_ATOM_ITERM* a, int b_position, unsigned short b_index) {
    int a_position = type->input_position(a->get_port_type());
    return a_position < b_position || (a_position == b_position && a->get_literal_index() < b_index);
}

// The same order for output terms, using the type's output port list in place of its input list.
template <>
bool term_before(const WYS_TYPE_DESC* type, const CDB_ATOM_OTERM* a, int b_position, unsigned short b_index) {
    int a_position = type->output_position(a->get_port_type());
    return a_position < b_position || (a_position == b_position && a->get_literal_index() < b_index);
}

// The value passed is a dummy nullptr; the comparator ignores it and tests each term against the
// (position, index) key. The result is the first term not before the key. The list must already be
// sorted by `term_before`, or the search result is meaningless.
template <class VECTOR>
typename VECTOR::const_iterator lower_bound_term(const WYS_TYPE_DESC* type, const VECTOR& terms, int position,
                                                 unsigned short index) {
    return std::lower_bound(terms.begin(), terms.end(), nullptr, [&](const auto* term, std::nullptr_t) {
        return term_before(type, term, position, index);
    });
}

// The single-bit ports that lead the port list keep ordered slots.
int num_ordered_inputs(const WYS_TYPE_DESC* type) {
    // Counts only the run of single-bit ports at the head of the list. Example: input sizes 1, 1,
    // 4, 1 give 2; the single-bit port after the 4-bit one gets no ordered slot.
    int count = 0;
    for (const WYS_PORT_DESC& port : type->inputs) {
        if (port.size != 1) break;
        ++count;
    }
    return count;
}

using FAMILY_ATOM_FACTORY = CDB_ATOM_NODE* (*)(bool create_terminals);

// Pairs a WYSIWYG type with a factory that builds that type's own subclass; `create_node` consults
// the table before falling back to the plain class.
struct FAMILY_ATOM_CLASS {
    CDB_WYSIWYG_TYPE type;
    FAMILY_ATOM_FACTORY create;
};

// Types that have a class of their own.
const FAMILY_ATOM_CLASS s_family_atom_classes[] = {
    {CDB_TORVIK_LCELL_COMB_ENUM, [](bool create) -> CDB_ATOM_NODE* { return new CDB_ATOM_TORVIK_LCELL_COMB(create); }},
    {CDB_DRALEN_LCELL_COMB_ENUM, [](bool create) -> CDB_ATOM_NODE* { return new CDB_ATOM_DRALEN_LCELL_COMB(create); }},
    {CDB_TORVIK_FF_ENUM, [](bool create) -> CDB_ATOM_NODE* { return new CDB_ATOM_TORVIK_FF(create); }},
    {CDB_DRALEN_FF_ENUM, [](bool create) -> CDB_ATOM_NODE* { return new CDB_ATOM_DRALEN_FF(create); }},
};

// Parameters every atom of a kind carries from its creation: enumerations, integers and
// booleans (0 or 1) alike.
struct CDB_ATOM_CREATION_VALUE {
    // `key` indexes the parameter map of the table's kind, and `value` is stored as-is. For the
    // boolean table it is converted to true or false by testing against zero.
    CDB_ATOM_BASIC_TYPE basic_type;
    int key;
    int value;
};

// The constructor applies every entry whose kind matches the atom, and `is_creation_default`
// checks the exact kind, key and value against the same table. Adding an entry here therefore
// changes both what a new atom holds and what counts as a default.
const CDB_ATOM_CREATION_VALUE s_enum_defaults[] = {
    {CDB_ATOM_BASIC_CLKBUF, CGA_ENUM_CLKBUF_CLOCK_TYPE, CDB_CLKBUF_CLOCK_TYPE_AUTO},
    {CDB_ATOM_BASIC_CLKBUF, CGA_ENUM_CLKBUF_ENA_REGISTER_MODE, CDB_CLKBUF_REGISTER_MODE_ALWAYS_ENABLED},
    {CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, CGA_ENUM_HSSI_REFCLK_DIVIDER_IN_USE, 0},
    // Sources of PLL blocks: the first clock inputs, the first counter, the first PLL.
    {CDB_ATOM_BASIC_PLL_REFCLK_SELECT, CGA_ENUM_PLL_CLKIN_0_SRC, CDB_PLL_CLKIN_0_SRC_CLK_0},
    {CDB_ATOM_BASIC_PLL_REFCLK_SELECT, CGA_ENUM_PLL_CLKIN_1_SRC, CDB_PLL_CLKIN_0_SRC_CLK_1},
    {CDB_ATOM_BASIC_PLL_DLL_OUTPUT, CGA_ENUM_PLL_DLL_SRC, CDB_PLL_DLL_SRC_C_CNT_0},
    {CDB_ATOM_BASIC_PLL_EXTCLK_OUTPUT, CGA_ENUM_EXTCLK_COUNTER_SELECT, CDB_PLL_EXTCLK_CNT_SRC_C_CNT_0},
    {CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, CGA_ENUM_PLL_C_CNT_FPLL_SRC, CDB_PLL_C_CNT_FPLL_SRC_FPLL_0},
    {CDB_ATOM_BASIC_PHY_CLKBUF, CGA_ENUM_PHY_CLOCK_MUXSEL_LVL_1, CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_UNSET},
    {CDB_ATOM_BASIC_PHY_CLKBUF, CGA_ENUM_PHY_CLOCK_MUXSEL_LVL_2, CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_UNSET},
    {CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, CDB_PHYSICAL_CLOCK_SOURCE_DQS},
    {CDB_ATOM_BASIC_CLK_PHASE_SELECT, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, CDB_PHYSICAL_CLOCK_SOURCE_OPEN},
    // A FIFO of a memory interface is in no USERDES mode.
    {CDB_ATOM_BASIC_IR_FIFO_USERDES, CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_NONE},
    {CDB_ATOM_BASIC_SERDES_DPA, CGA_ENUM_SERDES_DPA_MODE, CDB_ATOM_SERDES_DPA_MODE_TRANSMITTER},
    {CDB_ATOM_BASIC_SERDES_DPA, CGA_ENUM_DPA_TEST_SELECT_MODE, CDB_ATOM_DPA_TEST_SELECT_MODE_OFF},
    // A PLL compensates a regional clock until post-placement finds what its counters drive.
    {CDB_ATOM_BASIC_FRACTIONAL_PLL, CGA_ENUM_MIMIC_FBCLK_TYPE, CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK},
    // A transceiver channel is bonded, and a clock generation block takes an x1 clock, only
    // when the design says so.
    {CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, CGA_ENUM_X1_CLOCK_SOURCE_SEL, CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNUSED},
    {CDB_ATOM_BASIC_HSSI_8G_TX_PCS, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION,
     CDB_HSSI_CTRL_PLANE_BONDING_CONSUMPTION_NOT_BONDED},
    {CDB_ATOM_BASIC_HSSI_8G_RX_PCS, CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION,
     CDB_HSSI_CTRL_PLANE_BONDING_CONSUMPTION_NOT_BONDED},
    {CDB_ATOM_BASIC_HSSI_RX_PCS_DATAPATH, CGA_ENUM_HD_PCS8G_PIPE_INTERFACE_TOP_CTRL_PLANE_BONDING_CONSUMPTION,
     CDB_HSSI_CTRL_PLANE_BONDING_CONSUMPTION_NOT_BONDED},
    // A PCI Express hard IP configures the device over its link only when the design says.
    {CDB_ATOM_BASIC_HSSI_GEN3_PCIE_HIP, CGA_ENUM_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE, CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_NOT_CVP},
    // The reference clocks a CDR multiplexer records in the channel map: none in use.
    {CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, CGA_ENUM_HSSI_CDR_REFCLK_SELECT_0, CDB_CDR_REFCLK_SELECT_UNUSED},
    {CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, CGA_ENUM_HSSI_CDR_REFCLK_SELECT_1, CDB_CDR_REFCLK_SELECT_UNUSED},
    {CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, CGA_ENUM_HSSI_CDR_REFCLK_SELECT_2, CDB_CDR_REFCLK_SELECT_UNUSED},
    {CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, CGA_ENUM_HSSI_CDR_REFCLK_SELECT_3, CDB_CDR_REFCLK_SELECT_UNUSED},
    {CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, CGA_ENUM_HSSI_CDR_REFCLK_SELECT_4, CDB_CDR_REFCLK_SELECT_UNUSED},
};

// A DQS delay chain's network width is written by the fit from its group's mode.
const CDB_ATOM_CREATION_VALUE s_int_defaults[] = {
    {CDB_ATOM_BASIC_DQS_DELAY_CHAIN, CGA_INT_DQS_NETWORK_WIDTH, 0},
    {CDB_ATOM_BASIC_CLK_PHASE_SELECT, CGA_INT_PHASECTRLIN_USE, 0},
    // A DPA's transmitter settings, which a receiver sharing its block takes over.
    {CDB_ATOM_BASIC_SERDES_DPA, 96, 0},
    {CDB_ATOM_BASIC_SERDES_DPA, 402, 0},
    {CDB_ATOM_BASIC_SERDES_DPA, 403, 0},
    {CDB_ATOM_BASIC_SERDES_DPA, 404, 0},
};

// Memory-interface atoms: a DDIO output is full rate, a DDIO input takes no CLKN from
// the strobe, and a clock phase select no phase-control input, unless the design says.
// LVDS channels and DPAs start in no special mode; a receiver and a transmitter sharing
// a DPA block must agree on 43 and 560 to 564.
const CDB_ATOM_CREATION_VALUE s_bool_defaults[] = {
    {CDB_ATOM_BASIC_DDIO_OUT, CGA_BOOL_HALF_RATE_MODE, false},
    {CDB_ATOM_BASIC_DDIO_IN, CGA_BOOL_DDIO_IN_USE_CLKN, false},
    {CDB_ATOM_BASIC_CLK_PHASE_SELECT, CGA_BOOL_USE_PHASECTRLIN, false},
    {CDB_ATOM_BASIC_LVDS_RX, CGA_BOOL_SERDES_USE_DPA, false},
    {CDB_ATOM_BASIC_LVDS_RX, CGA_BOOL_SERDES_SOFT_CDR, false},
    {CDB_ATOM_BASIC_LVDS_RX, CGA_BOOL_SERDES_EXTERNAL_CLOCK, false},
    {CDB_ATOM_BASIC_LVDS_TX, CGA_BOOL_SERDES_EXTERNAL_CLOCK, false},
    {CDB_ATOM_BASIC_SERDES_DPA, CGA_BOOL_SERDES_SOFT_CDR, false},
    {CDB_ATOM_BASIC_SERDES_DPA, 43, false},
    {CDB_ATOM_BASIC_SERDES_DPA, 49, false},
    {CDB_ATOM_BASIC_SERDES_DPA, 50, false},
    {CDB_ATOM_BASIC_SERDES_DPA, 51, false},
    {CDB_ATOM_BASIC_SERDES_DPA, 560, false},
    {CDB_ATOM_BASIC_SERDES_DPA, 561, false},
    {CDB_ATOM_BASIC_SERDES_DPA, 562, false},
    {CDB_ATOM_BASIC_SERDES_DPA, 563, false},
    {CDB_ATOM_BASIC_SERDES_DPA, 564, false},
};

}  // namespace

// Defaults are written before any terminal exists. Output terminals are created in port-list order
// and then by bit, which is exactly the sorted order that `lower_bound_term` needs. No input
// terminals are created, even with `create_terminals`; they come later through
// `create_input_term`.
CDB_ATOM_NODE::CDB_ATOM_NODE(CDB_WYSIWYG_TYPE type, bool create_terminals)
    : CDB_NET_NODE(num_ordered_inputs(known_type(type))), m_type(known_type(type)) {
    for (const CDB_ATOM_CREATION_VALUE& entry : s_enum_defaults) {
        if (is(entry.basic_type)) m_enum_parameters[entry.key] = entry.value;
    }
    for (const CDB_ATOM_CREATION_VALUE& entry : s_int_defaults) {
        if (is(entry.basic_type)) m_int_parameters[entry.key] = entry.value;
    }
    for (const CDB_ATOM_CREATION_VALUE& entry : s_bool_defaults) {
        // The table stores booleans as 0 or 1; any nonzero value maps to true.
        if (is(entry.basic_type)) m_bool_parameters[entry.key] = entry.value != 0;
    }
    // Without terminals the atom still has its defaults and its ordered-input slots, just no
    // output terms.
    if (!create_terminals) return;
    for (const WYS_PORT_DESC& port : m_type->outputs) {
        for (unsigned short bit = 0; bit < port.size; ++bit) {
            // These terms are not named here. `m_name` is still null at this point; `set_name`
            // names them later.
            m_oterms.push_back(new CDB_ATOM_OTERM(this, static_cast<DB_OUTPUT_PORT_TYPE>(port.port_type), bit));
        }
    }
}

// Frees every input term the atom made, through `m_owned_iterms`, not through `m_iterms`, so
// unfiled terms are freed too and no filed term is freed twice.
CDB_ATOM_NODE::~CDB_ATOM_NODE() {
    for (CDB_ATOM_ITERM* iterm : m_owned_iterms) delete iterm;
    for (CDB_ATOM_OTERM* oterm : m_oterms) delete oterm;
}

// Maps the basic type to the family's atom type; when the family has none, the result is null and
// nothing is allocated.
CDB_ATOM_NODE* CDB_ATOM_NODE::create_node(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic_type,
                                          bool create_terminals, bool initialize) {
    CDB_ATOM_TYPE atom_type = cdb_get_atom_type(family, basic_type, false);
    if (atom_type == CDB_ATOM_INVALID_ENUM) return nullptr;
    return create_node(family, cdb_get_wys_type(atom_type), create_terminals, initialize);
}

CDB_ATOM_NODE* CDB_ATOM_NODE::create_node(DEV_FAMILY_ENUM family, CDB_WYSIWYG_TYPE type, bool create_terminals,
                                          bool initialize) {
    // Unknown types and types of another family give null here rather than an internal error, so
    // callers can probe what a family supports.
    const WYS_TYPE_DESC* desc = WYS_INFO::get_type_desc(type);
    if (!desc || !desc->is_for_family(family)) return nullptr;
    CDB_ATOM_NODE* atom = nullptr;
    // The table's types are distinct, so at most one factory runs; any other type falls through to
    // the plain class below.
    for (const FAMILY_ATOM_CLASS& atom_class : s_family_atom_classes) {
        if (atom_class.type == type) atom = atom_class.create(create_terminals);
    }
    if (!atom) atom = new CDB_ATOM_NODE(type, create_terminals);
    // Without `initialize`, the mode stays `DEV_PHYS_IMPL_INVALID` and no LUT mask is written.
    if (initialize) atom->initialize();
    return atom;
}

// The new GID is stored before the netlist is told, and the netlist receives both the old and the
// new GID so it can move the id between its per-block lists. An atom in no netlist skips that
// step. The `location_set` hook runs last, after both are consistent.
void CDB_ATOM_NODE::set_location_index(int gid) {
    const int before = m_location_index;
    m_location_index = gid;
    if (m_netlist != nullptr) m_netlist->location_changed(this, before, gid);
    location_set();
}

void CDB_ATOM_NODE::initialize() {
    // The LUT mask is written through the current CGA interface, sized to the type's LUT input
    // count, so this needs a current interface whenever `lut_inputs > 0`.
    m_mode = m_type->default_mode;
    if (m_type->lut_inputs > 0) {
        cga_current_interface()->set_lutmask_data(this, CGA_LUTMASK_SUM, CDB_LUTMASK::get_gnd_mask(m_type->lut_inputs));
    }
}

// The name is stored first because `name_output_term` derives each term's name from `m_name`.
void CDB_ATOM_NODE::set_name(HDB_INSTANCE_NAME* name) {
    m_name = name;
    for (CDB_ATOM_OTERM* oterm : m_oterms) name_output_term(oterm);
}

// With no atom name, every term gets null; the primary term always shares the atom's name. Other
// terms get a synthesized name in the name's own table. Example: port "vcoph" of width 8, bit 3,
// gives the suffix "vcoph[3]"; a 1-bit port "cout" gives just "cout".
void CDB_ATOM_NODE::name_output_term(CDB_ATOM_OTERM* oterm) {
    if (!m_name || oterm == get_primary_output_term()) {
        oterm->set_name(m_name);
        return;
    }
    std::string suffix = get_output_port_name(oterm->get_port_type());
    if (get_output_port_width(oterm->get_port_type()) > 1) {
        suffix += '[';
        suffix += std::to_string(oterm->get_literal_index());
        suffix += ']';
    }
    oterm->set_name(m_name->get_table()->create_synthesized(m_name, suffix.c_str()));
}

// Unnamed atoms yield an empty string rather than null, so callers can print the result directly.
const char* CDB_ATOM_NODE::get_string_hpath() const { return m_name ? m_name->get_full_hpath() : ""; }

// Rejects values outside [0, CDB_ATOM_BITS_MAX) before touching the bitset.
bool CDB_ATOM_NODE::test_bit(CDB_ATOM_BITS bit) const {
    CDB_IE_UNLESS(bit >= 0 && bit < CDB_ATOM_BITS_MAX);
    return m_bits.test(static_cast<size_t>(bit));
}

namespace {

// One row of the legality table: which atom kind may carry which flag.
struct CDB_ATOM_BIT_KIND {
    CDB_ATOM_BITS bit;
    CDB_ATOM_BASIC_TYPE basic_type;
};

// The kinds that carry each flag; a virtual pin is a pin the design keeps as a logic cell.
const CDB_ATOM_BIT_KIND s_legal_bits[] = {
    {CDB_ATOM_BITS_VIRTUAL_PIN, CDB_ATOM_BASIC_LCELL_COMB},
    {CDB_ATOM_BITS_SHARED_ARITH, CDB_ATOM_BASIC_LCELL_COMB},
    {CDB_ATOM_BITS_EXTENDED_LUT, CDB_ATOM_BASIC_LCELL_COMB},
    {CDB_ATOM_BITS_FIXED_LUTMASK, CDB_ATOM_BASIC_LCELL_COMB},
    {CDB_ATOM_BITS_PR_WIRE_CELL, CDB_ATOM_BASIC_LCELL_COMB},
};

// Whether the table gives atoms of `basic_type` parameter `key` at `value` from creation.
template <size_t N>
bool in_creation_table(const CDB_ATOM_CREATION_VALUE (&table)[N], CDB_ATOM_BASIC_TYPE basic_type, int key, int value) {
    // Linear scan needing an exact match on kind, key and value. The same key under another kind,
    // or another value, does not count.
    for (const CDB_ATOM_CREATION_VALUE& entry : table)
        if (entry.basic_type == basic_type && entry.key == key && entry.value == value) return true;
    return false;
}

}  // namespace

// Returns false both when the kind has no creation entry for the key and when the entry's value
// differs.
bool CDB_ATOM_NODE::is_creation_default(int enum_key, int value) const {
    return in_creation_table(s_enum_defaults, get_basic_type(), enum_key, value);
}

bool CDB_ATOM_NODE::is_int_creation_default(int int_key, int value) const {
    return in_creation_table(s_int_defaults, get_basic_type(), int_key, value);
}

bool CDB_ATOM_NODE::is_bool_creation_default(int bool_key, bool value) const {
    // Converts the bool to 1 or 0 so it compares equal to the table's stored `false`, which is 0.
    return in_creation_table(s_bool_defaults, get_basic_type(), bool_key, value ? 1 : 0);
}

// With the table as it stands, only LCELL_COMB atoms have any legal flag; every other kind returns
// false for every flag.
bool CDB_ATOM_NODE::is_bit_legal(CDB_ATOM_BITS bit) const {
    CDB_IE_UNLESS(bit >= 0 && bit < CDB_ATOM_BITS_MAX);
    for (const CDB_ATOM_BIT_KIND& entry : s_legal_bits) {
        if (entry.bit == bit && is(entry.basic_type)) return true;
    }
    return false;
}

void CDB_ATOM_NODE::set_bit(CDB_ATOM_BITS bit, bool on) {
    CDB_IE_UNLESS(bit >= 0 && bit < CDB_ATOM_BITS_MAX);
    m_bits.set(static_cast<size_t>(bit), on);
}

// An absent port reads as active high, and `has_programmable_invert` below reads it as not
// invertible.
bool CDB_ATOM_NODE::is_active_high(DB_INPUT_PORT_TYPE port_type) const {
    const WYS_PORT_DESC* port = m_type->find_input(port_type);
    return !port || (port->flags & WYS_PORT_ACTIVE_LOW) == 0;
}

bool CDB_ATOM_NODE::has_programmable_invert(DB_INPUT_PORT_TYPE port_type) const {
    const WYS_PORT_DESC* port = m_type->find_input(port_type);
    return port && (port->flags & WYS_PORT_PROGRAMMABLE_INVERT) != 0;
}

const char* CDB_ATOM_NODE::get_input_port_name(DB_INPUT_PORT_TYPE port_type) const {
    const WYS_PORT_DESC* port = m_type->find_input(port_type);
    return port ? port->name : nullptr;
}

const char* CDB_ATOM_NODE::get_output_port_name(DB_OUTPUT_PORT_TYPE port_type) const {
    const WYS_PORT_DESC* port = m_type->find_output(port_type);
    return port ? port->name : nullptr;
}

unsigned short CDB_ATOM_NODE::get_input_port_width(DB_INPUT_PORT_TYPE port_type) const {
    const WYS_PORT_DESC* port = m_type->find_input(port_type);
    return port ? port->size : 0;
}

unsigned short CDB_ATOM_NODE::get_output_port_width(DB_OUTPUT_PORT_TYPE port_type) const {
    const WYS_PORT_DESC* port = m_type->find_output(port_type);
    return port ? port->size : 0;
}

// Example: filed terms sit at positions 0 and 2. Asking for the port at position 1 lands on the
// term at position 2, whose port differs, so the result is null. The exact check is what rejects
// such near misses.
CDB_ATOM_ITERM* CDB_ATOM_NODE::get_input_term_by_type(DB_INPUT_PORT_TYPE port_type,
                                                      unsigned short literal_index) const {
    int position = m_type->input_position(port_type);
    if (position < 0) return nullptr;
    auto found = lower_bound_term(m_type, m_iterms, position, literal_index);
    if (found == m_iterms.end() || (*found)->get_port_type() != port_type ||
        (*found)->get_literal_index() != literal_index) {
        return nullptr;
    }
    return *found;
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::get_output_term_by_type(DB_OUTPUT_PORT_TYPE port_type,
                                                       unsigned short literal_index) const {
    int position = m_type->output_position(port_type);
    if (position < 0) return nullptr;
    auto found = lower_bound_term(m_type, m_oterms, position, literal_index);
    if (found == m_oterms.end() || (*found)->get_port_type() != port_type ||
        (*found)->get_literal_index() != literal_index) {
        return nullptr;
    }
    return *found;
}

// The width check also rejects a port the type lacks, since its width is 0. An ordered port goes
// into its fixed fan-in slot, which must be empty; any other port is inserted among the unordered
// fan-ins. The term is owned in every case.
CDB_ATOM_ITERM* CDB_ATOM_NODE::create_input_term(DB_INPUT_PORT_TYPE port_type, unsigned short literal_index) {
    CDB_IE_UNLESS(literal_index < get_input_port_width(port_type));
    CDB_IE_UNLESS(get_input_term_by_type(port_type, literal_index) == nullptr);
    CDB_ATOM_ITERM* iterm = new CDB_ATOM_ITERM(this, port_type, literal_index);
    m_owned_iterms.push_back(iterm);
    if (has_ordered_input_position(port_type)) {
        const int position = get_input_port_position(port_type);
        CDB_IE_UNLESS(get_fanin_array()[static_cast<size_t>(position)] == nullptr);
        set_type_unsafe_ordered_input_term(position, iterm);
    } else {
        insert_type_unsafe_unordered_fanin_term(iterm);
    }
    return iterm;
}

// Bit 0 is always used here. Because the term is not filed in the fan-in array, it is absent from
// `m_iterms`, and lookups do not find it until it is filed.
CDB_ATOM_ITERM* CDB_ATOM_NODE::create_input_term(DB_INPUT_PORT_TYPE port_type, MEM_MANAGER& segment) {
    (void)segment;
    CDB_IE_UNLESS(implements(port_type));
    CDB_ATOM_ITERM* iterm = new CDB_ATOM_ITERM(this, port_type, 0);
    m_owned_iterms.push_back(iterm);
    return iterm;
}

// For an unordered port, the term already filed under the same port and bit is replaced at its
// fan-in index. Re-filing the same term changes nothing, and with no such term the new one is
// inserted. The term is retyped after filing, and `fanin_changed` re-sorts, because the new port
// and bit move its sort position.
void CDB_ATOM_NODE::set_input_term_by_type(CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port_type,
                                           unsigned short literal_index) {
    CDB_IE_UNLESS(iterm != nullptr && iterm->get_my_node() == this && implements(port_type));
    if (has_ordered_input_position(port_type)) {
        set_type_unsafe_ordered_input_term(get_input_port_position(port_type), iterm);
    } else {
        CDB_ATOM_ITERM* filed = get_input_term_by_type(port_type, literal_index);
        if (filed != nullptr && filed != iterm) {
            set_type_unsafe_input_term(filed->get_port_index(), iterm);
        } else if (filed == nullptr) {
            insert_type_unsafe_unordered_fanin_term(iterm);
        }
    }
    iterm->m_port_type = port_type;
    iterm->m_literal_index = literal_index;
    fanin_changed();
}

// Empty ordered slots are skipped. The stable sort keeps fan-in order among terms with the same
// port and bit.
void CDB_ATOM_NODE::fanin_changed() {
    m_iterms.clear();
    for (CDB_NET_ITERM* term : get_fanin_array()) {
        if (term != nullptr) m_iterms.push_back(static_cast<CDB_ATOM_ITERM*>(term));
    }
    std::stable_sort(m_iterms.begin(), m_iterms.end(), [this](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
        return term_before(m_type, a, m_type->input_position(b->get_port_type()), b->get_literal_index());
    });
}

// `becomes_primary` must be computed before the insert, which invalidates `where`. A term that
// lands first takes the atom's name, and the old primary, now at index 1, is renamed to a derived
// name.
CDB_ATOM_OTERM* CDB_ATOM_NODE::create_output_term(DB_OUTPUT_PORT_TYPE port_type, unsigned short literal_index) {
    CDB_IE_UNLESS(literal_index < get_output_port_width(port_type));
    CDB_IE_UNLESS(get_output_term_by_type(port_type, literal_index) == nullptr);
    auto where = lower_bound_term(m_type, m_oterms, m_type->output_position(port_type), literal_index);
    CDB_ATOM_OTERM* oterm = new CDB_ATOM_OTERM(this, port_type, literal_index);
    bool becomes_primary = where == m_oterms.begin();
    m_oterms.insert(where, oterm);
    name_output_term(oterm);
    if (becomes_primary && m_oterms.size() > 1) name_output_term(m_oterms[1]);
    return oterm;
}

// Ownership is dropped, the term is unfiled and the sorted view is rebuilt before the term is
// freed, so neither `unfile` nor `fanin_changed` reads freed memory.
void CDB_ATOM_NODE::delete_input_term(CDB_ATOM_ITERM* iterm) {
    CDB_IE_UNLESS(iterm != nullptr && iterm->get_my_node() == this);
    m_owned_iterms.erase(std::find(m_owned_iterms.begin(), m_owned_iterms.end(), iterm));
    unfile(iterm);
    fanin_changed();
    delete iterm;
}

void CDB_ATOM_NODE::delete_output_term(CDB_ATOM_OTERM* oterm) {
    CDB_IE_UNLESS(oterm != nullptr && oterm->get_my_node() == this);
    m_oterms.erase(std::find(m_oterms.begin(), m_oterms.end(), oterm));
    delete oterm;
}

namespace {

// The default value describes a port with no terminal: unconnected, not inverted, no source.
struct CDB_DRIVE {
    bool connected = false;
    bool inverted = false;
    CDB_ATOM_OTERM* source = nullptr;
};

// A missing terminal maps to the default drive, so an absent port's drive can still be copied onto
// the other port.
CDB_DRIVE drive_of(const CDB_ATOM_ITERM* iterm) {
    if (iterm == nullptr) return CDB_DRIVE();
    return CDB_DRIVE{iterm->is_marked_connected(), iterm->is_inverted(), iterm->get_source()};
}

// The LUT input a data port feeds; -1 for another port.
int lut_input_of(const WYS_TYPE_DESC* type, DB_INPUT_PORT_TYPE port) {
    // Offset from DATAA, accepted only below the type's LUT input count. Example: with 4 LUT
    // inputs, an offset of 2 gives 2, an offset of 4 gives -1, and a port before DATAA gives -1.
    const int input = static_cast<int>(port) - static_cast<int>(DB_IPORT_DATAA);
    return port >= DB_IPORT_DATAA && input < static_cast<int>(type->lut_inputs) ? input : -1;
}

}  // namespace

// Both drives are captured before any write, so filling the second port cannot read what the first
// port was just given. `ports` is reversed, so port1's drive goes to port2 and the other way
// round. A port with no terminal is skipped when the drive it would receive is unconnected.
void CDB_ATOM_NODE::swap_iterms_connected_to_ports(DB_INPUT_PORT_TYPE port1, DB_INPUT_PORT_TYPE port2) {
    CDB_IE_UNLESS(m_type->find_input(port1) != nullptr && m_type->find_input(port2) != nullptr);
    const CDB_DRIVE drives[2] = {drive_of(get_input_term_by_type(port1)), drive_of(get_input_term_by_type(port2))};
    const DB_INPUT_PORT_TYPE ports[2] = {port2, port1};
    for (int k = 0; k < 2; ++k) {
        CDB_ATOM_ITERM* iterm = get_input_term_by_type(ports[k]);
        if (iterm == nullptr && !drives[k].connected) continue;
        if (iterm == nullptr) iterm = create_input_term(ports[k]);
        // Clearing the old connection first means the term ends up with only the copied drive. A
        // connected drive with no source is re-tied to GND when inverted and to VCC otherwise, and
        // the inversion flag is then copied.
        iterm->disconnect();
        if (drives[k].source != nullptr) {
            iterm->connect(drives[k].source);
        } else if (drives[k].connected) {
            if (drives[k].inverted) iterm->set_logical_gnd();
            else iterm->set_logical_vcc();
        }
        iterm->set_inverted(drives[k].inverted);
    }
    const int input1 = lut_input_of(m_type, port1);
    const int input2 = lut_input_of(m_type, port2);
    CDB_LUTMASK mask;
    // When either port is not a LUT input, or no mask can be read, the terminals are swapped but
    // the mask is left unchanged.
    if (input1 < 0 || input2 < 0 || !cga_current_interface()->get_lutmask_data(this, CGA_LUTMASK_SUM, &mask)) return;
    cga_current_interface()->set_lutmask_data(
        this, CGA_LUTMASK_SUM, mask.with_inputs_swapped(static_cast<unsigned>(input1), static_cast<unsigned>(input2)));
}

// Non-pad atoms always give false; a pad counts as used for input only when its PAD_OUT term
// exists and has a fan-out.
bool CDB_ATOM_NODE::is_used_as_input() const {
    const CDB_ATOM_OTERM* out = is_io_pad() ? get_output_term_by_type(DB_OPORT_PAD_OUT) : nullptr;
    return out != nullptr && out->get_first_fanout() != nullptr;
}

// Only pad atoms qualify, and only when their PAD_IN term passes `cdb_is_connected`.
bool CDB_ATOM_NODE::is_used_as_output() const {
    return is_io_pad() && cdb_is_connected(get_input_term_by_type(DB_IPORT_PAD_IN));
}
