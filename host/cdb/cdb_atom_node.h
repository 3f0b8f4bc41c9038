// An atom of the netlist: one primitive of a WYSIWYG type with its terminals,
// parameters, instance name, mode and placement.
#pragma once

#include <bitset>
#include <map>
#include <vector>

#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_atom_types.h"
#include "host/cdb/cdb_lutmask.h"
#include "host/cdb/cdb_net_node.h"
#include "host/cdb/wys_info.h"
#include "host/dev/dev_enums.h"
#include "host/gen/big_time.h"
#include "host/mem/mem.h"

class CDB_ATOM_NETLIST;
class CGA_INTERFACE;
class HDB_INSTANCE_NAME;

// The id of an atom that belongs to no netlist.
constexpr unsigned CDB_ILLEGAL_ATOM_ID = 0xFFFFFFFFu;

// The mode of a register implemented in a LUT's combinational position (a LUT
// register) rather than in a register position of its LAB.
constexpr DEV_PHYS_IMPL_ENUM CDB_FF_MODE_LUT_REGISTER = static_cast<DEV_PHYS_IMPL_ENUM>(392);

// Orders pointers by their objects' ids, never by address; a null pointer (such as an
// unconnected input's driver) comes before every object.
template <class T>
struct LESS_PTR_BY_GET_ID {
    bool operator()(const T* a, const T* b) const {
        if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
        return a->get_id() < b->get_id();
    }
};

class CDB_ATOM_NODE : public CDB_NET_NODE {
public:
    MEM_CLASS_NEW_DELETE(CDB_ATOM_NODE)

    using ITERM_VECTOR = std::vector<CDB_ATOM_ITERM*, MEM_STL_ALLOCATOR<CDB_ATOM_ITERM*>>;
    using OTERM_VECTOR = std::vector<CDB_ATOM_OTERM*, MEM_STL_ALLOCATOR<CDB_ATOM_OTERM*>>;

    // An atom of a known type, in no netlist, without name and, unless
    // `create_terminals`, without terminals; with it, one output terminal for every
    // bit of every output port. An unknown type is an internal error.
    CDB_ATOM_NODE(CDB_WYSIWYG_TYPE type, bool create_terminals);
    ~CDB_ATOM_NODE() override;
    CDB_ATOM_NODE(const CDB_ATOM_NODE&) = delete;
    CDB_ATOM_NODE& operator=(const CDB_ATOM_NODE&) = delete;

    // The family's atom of a basic type, as the family's own class where there is
    // one; null when the family has no such primitive. With `initialize` the atom
    // gets its defaults (`initialize`).
    static CDB_ATOM_NODE* create_node(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic_type, bool create_terminals,
                                      bool initialize);
    // The same for a WYSIWYG type; null for an unknown type or one of another family.
    static CDB_ATOM_NODE* create_node(DEV_FAMILY_ENUM family, CDB_WYSIWYG_TYPE type, bool create_terminals,
                                      bool initialize);

    // Gives a new atom its type's defaults: the default mode and, for a LUT, a mask
    // of the type's inputs that computes GND.
    void initialize();

    unsigned get_id() const { return m_id; }
    CDB_ATOM_NETLIST* get_netlist() const { return m_netlist; }

    CDB_WYSIWYG_TYPE get_wysiwyg_type() const { return m_type->wysiwyg_type; }
    CDB_ATOM_TYPE get_atom_type() const { return m_type->atom_type; }
    CDB_ATOM_BASIC_TYPE get_basic_type() const { return m_type->basic_type; }
    // A register taken into an I/O cell is an I/O register element.
    DEV_ELEMENT_ENUM get_dev_element_enum() const {
        return is_ff() && m_mode >= DEV_PHYS_IMPL_IO_INPUT_FF && m_mode <= DEV_PHYS_IMPL_IO_AUX_FF ? DEV_ELEMENT_FF
                                                                                                 : m_type->element;
    }
    const WYS_TYPE_DESC* get_type_desc() const { return m_type; }

    // Physical implementation; registers have one of their own, others 0.
    DEV_PHYS_IMPL_ENUM get_mode() const { return m_mode; }
    void set_mode(DEV_PHYS_IMPL_ENUM mode) { m_mode = mode; }
    bool is_modal() const { return m_type->default_mode != DEV_PHYS_IMPL_INVALID; }

    // The GID of the block the atom is placed on; -1 when unplaced. Setting it tells
    // the atom's class (`location_set`).
    int get_location_index() const { return m_location_index; }
    void set_location_index(int gid);

    HDB_INSTANCE_NAME* get_name() const { return m_name; }
    // Names the output terminals too: the primary one shares the atom's name, each
    // other one gets a name derived from it ("reg~cout", "pll~vcoph[3]"). Terminals
    // created later are named the same way.
    void set_name(HDB_INSTANCE_NAME* name);
    // The name's full path; "" without a name.
    const char* get_string_hpath() const;

    bool is_lcell_comb() const { return is(CDB_ATOM_BASIC_LCELL_COMB); }
    bool is_ff() const { return is(CDB_ATOM_BASIC_FF); }
    bool is_io_pad() const { return is(CDB_ATOM_BASIC_IO_PAD); }
    bool is_pin() const { return is_io_pad(); }
    // A pin is used as an input when its pad output drives something, as an output
    // when its pad input is driven; false for other atoms.
    bool is_used_as_input() const;
    bool is_used_as_output() const;
    bool is_io_ibuf() const { return is(CDB_ATOM_BASIC_IO_IBUF); }
    bool is_io_obuf() const { return is(CDB_ATOM_BASIC_IO_OBUF); }
    bool is_pseudo_diff_out() const { return is(CDB_ATOM_BASIC_PSEUDO_DIFF_OUT); }
    bool is_ram() const { return is(CDB_ATOM_BASIC_RAM); }
    bool is_mac() const { return is(CDB_ATOM_BASIC_MAC); }
    bool is_mac_out() const { return is(CDB_ATOM_BASIC_MAC_OUT); }
    bool is_lutram() const { return is(CDB_ATOM_BASIC_LUTRAM); }
    bool is_fractional_pll() const { return is(CDB_ATOM_BASIC_FRACTIONAL_PLL); }
    bool is_pll_output_counter() const { return is(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER); }
    bool is_clkbuf() const { return is(CDB_ATOM_BASIC_CLKBUF); }
    bool is_ddio_in() const { return is(CDB_ATOM_BASIC_DDIO_IN); }
    bool is_ddio_out() const { return is(CDB_ATOM_BASIC_DDIO_OUT); }
    bool is_delay_chain() const { return is(CDB_ATOM_BASIC_DELAY_CHAIN); }
    bool is_dqs_delay_chain() const { return is(CDB_ATOM_BASIC_DQS_DELAY_CHAIN); }
    bool is_dqs_config() const { return is(CDB_ATOM_BASIC_DQS_CONFIG); }
    bool is_dqs_enable_ctrl() const { return is(CDB_ATOM_BASIC_DQS_ENABLE_CTRL); }
    bool is_io_config() const { return is(CDB_ATOM_BASIC_IO_CONFIG); }
    bool is_vfifo() const { return is(CDB_ATOM_BASIC_VFIFO); }
    bool is_clk_phase_select() const { return is(CDB_ATOM_BASIC_CLK_PHASE_SELECT); }
    bool is_read_fifo() const { return is(CDB_ATOM_BASIC_READ_FIFO); }
    bool is_ir_fifo_userdes() const { return is(CDB_ATOM_BASIC_IR_FIFO_USERDES); }
    bool is_duty_cycle_adjustment() const { return is(CDB_ATOM_BASIC_DUTY_CYCLE_ADJUSTMENT); }
    bool is_input_phase_alignment() const { return is(CDB_ATOM_BASIC_INPUT_PHASE_ALIGNMENT); }
    bool is_ddio_oe() const { return is(CDB_ATOM_BASIC_DDIO_OE); }
    bool is_output_phase_alignment() const { return is(CDB_ATOM_BASIC_OUTPUT_PHASE_ALIGNMENT); }
    bool is_half_rate_input() const { return is(CDB_ATOM_BASIC_HALF_RATE_INPUT); }
    bool is_read_fifo_read_clock_select() const { return is(CDB_ATOM_BASIC_READ_FIFO_READ_CLOCK_SELECT); }
    bool is_dll() const { return is(CDB_ATOM_BASIC_DLL); }
    bool is_hssi_refclk_divider() const { return is(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER); }
    bool is_mem_phy() const { return is(CDB_ATOM_BASIC_MEM_PHY); }
    // The hard memory controller beside a memory PHY.
    bool is_hmc() const { return is(CDB_ATOM_BASIC_HMC); }
    // Memory-interface control blocks: the DLL's delay offset, the divider of a DQS
    // group's I/O clock, the read-data FIFO control of a hard PHY, and the read enable
    // of the per-I/O read FIFOs where there is no hard PHY.
    bool is_dll_offset_ctrl() const { return is(CDB_ATOM_BASIC_DLL_OFFSET_CTRL); }
    bool is_io_clock_divider() const { return is(CDB_ATOM_BASIC_IO_CLOCK_DIVIDER); }
    bool is_lfifo() const { return is(CDB_ATOM_BASIC_LFIFO); }
    bool is_read_fifo_read_enable() const { return is(CDB_ATOM_BASIC_READ_FIFO_READ_ENABLE); }
    bool is_phy_clkbuf() const { return is(CDB_ATOM_BASIC_PHY_CLKBUF); }
    bool is_leveling_delay_chain() const { return is(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN); }
    bool is_pll_dll_output() const { return is(CDB_ATOM_BASIC_PLL_DLL_OUTPUT); }
    bool is_pll_extclk_output() const { return is(CDB_ATOM_BASIC_PLL_EXTCLK_OUTPUT); }
    bool is_clkselect() const { return is(CDB_ATOM_BASIC_CLKSELECT); }
    bool is_clkburst() const { return is(CDB_ATOM_BASIC_CLKBURST); }
    bool is_pll_refclk_select() const { return is(CDB_ATOM_BASIC_PLL_REFCLK_SELECT); }
    bool is_pll_reconfig() const { return is(CDB_ATOM_BASIC_PLL_RECONFIG); }
    bool is_pll_lvds_output() const { return is(CDB_ATOM_BASIC_PLL_LVDS_OUTPUT); }
    bool is_pll_dpa_output() const { return is(CDB_ATOM_BASIC_PLL_DPA_OUTPUT); }
    bool is_serdes_dpa() const { return is(CDB_ATOM_BASIC_SERDES_DPA); }
    bool is_hssi_rx_pld_pcs_interface() const { return is(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE); }
    bool is_hssi_tx_pld_pcs_interface() const { return is(CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE); }
    bool is_hssi_rx_pcs_pma_interface() const { return is(CDB_ATOM_BASIC_HSSI_RX_PCS_PMA_INTERFACE); }
    bool is_hssi_tx_pcs_pma_interface() const { return is(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE); }
    bool is_hssi_pma_rx_deser() const { return is(CDB_ATOM_BASIC_HSSI_PMA_RX_DESER); }
    bool is_hssi_pma_tx_ser() const { return is(CDB_ATOM_BASIC_HSSI_PMA_TX_SER); }
    bool is_hssi_channel_pll() const { return is(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL); }
    bool is_hssi_lc_pll() const { return is(CDB_ATOM_BASIC_HSSI_LC_PLL); }
    bool is_hssi_cdr_refclk_select_mux() const { return is(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX); }
    // LVDS serial receivers and transmitters, and the transceiver's PMA receive and
    // transmit buffers, transmit clock generation and auxiliary block.
    bool is_lvds_rx() const { return is(CDB_ATOM_BASIC_LVDS_RX); }
    bool is_lvds_tx() const { return is(CDB_ATOM_BASIC_LVDS_TX); }
    bool is_hssi_pma_rx_buf() const { return is(CDB_ATOM_BASIC_HSSI_PMA_RX_BUF); }
    bool is_hssi_pma_tx_buf() const { return is(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF); }
    bool is_hssi_pma_tx_cgb() const { return is(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB); }
    bool is_hssi_pma_aux() const { return is(CDB_ATOM_BASIC_HSSI_PMA_AUX); }
    // The Torvik transceiver PCS blocks of each protocol, the receive-path helpers, the
    // SNMM interface, the attenuator channels and the PCI Express hard IP.
    bool is_hssi_8g_rx_pcs() const { return is(CDB_ATOM_BASIC_HSSI_8G_RX_PCS); }
    bool is_hssi_8g_tx_pcs() const { return is(CDB_ATOM_BASIC_HSSI_8G_TX_PCS); }
    bool is_hssi_10g_rx_pcs() const { return is(CDB_ATOM_BASIC_HSSI_10G_RX_PCS); }
    bool is_hssi_10g_tx_pcs() const { return is(CDB_ATOM_BASIC_HSSI_10G_TX_PCS); }
    bool is_hssi_gen3_rx_pcs() const { return is(CDB_ATOM_BASIC_HSSI_GEN3_RX_PCS); }
    bool is_hssi_gen3_tx_pcs() const { return is(CDB_ATOM_BASIC_HSSI_GEN3_TX_PCS); }
    bool is_hssi_rx_pcs_aux() const { return is(CDB_ATOM_BASIC_HSSI_RX_PCS_AUX); }
    bool is_hssi_rx_pipe() const { return is(CDB_ATOM_BASIC_HSSI_RX_PIPE); }
    bool is_hssi_rx_pcs_datapath() const { return is(CDB_ATOM_BASIC_HSSI_RX_PCS_DATAPATH); }
    bool is_hssi_snmm_interface() const { return is(CDB_ATOM_BASIC_HSSI_SNMM_INTERFACE); }
    bool is_hssi_rx_pcs_aligner() const { return is(CDB_ATOM_BASIC_HSSI_RX_PCS_ALIGNER); }
    bool is_hssi_pma_rx_att_buf() const { return is(CDB_ATOM_BASIC_HSSI_PMA_RX_ATT_BUF); }
    bool is_hssi_pma_rx_att_deser() const { return is(CDB_ATOM_BASIC_HSSI_PMA_RX_ATT_DESER); }
    bool is_hssi_pma_rx_att() const { return is(CDB_ATOM_BASIC_HSSI_PMA_RX_ATT); }
    bool is_hssi_pma_tx_att_ser() const { return is(CDB_ATOM_BASIC_HSSI_PMA_TX_ATT_SER); }
    bool is_hssi_pma_tx_att() const { return is(CDB_ATOM_BASIC_HSSI_PMA_TX_ATT); }
    bool is_hssi_gen3_pcie_hip() const { return is(CDB_ATOM_BASIC_HSSI_GEN3_PCIE_HIP); }
    // An on-chip termination calibration block, and the logic block that carries its
    // calibration to output buffers.
    bool is_termination() const { return is(CDB_ATOM_BASIC_TERMINATION); }
    bool is_termination_logic() const { return is(CDB_ATOM_BASIC_TERMINATION_LOGIC); }

    // Flags of the atom, all clear on a new atom. A bit outside the range is an
    // internal error.
    bool test_bit(CDB_ATOM_BITS bit) const;
    // Whether the atom's kind carries the enumerated parameter from its creation with
    // that value.
    bool is_creation_default(int enum_key, int value) const;
    // The same for an integer parameter.
    bool is_int_creation_default(int int_key, int value) const;
    // The same for a boolean parameter.
    bool is_bool_creation_default(int bool_key, bool value) const;
    // Whether the atom's kind has the flag at all; reading one it lacks says nothing.
    bool is_bit_legal(CDB_ATOM_BITS bit) const;
    void set_bit(CDB_ATOM_BITS bit, bool on = true);

    // Per input port of the type: active high unless the type says low; a port the
    // type lacks counts as active high and not invertible.
    bool is_active_high(DB_INPUT_PORT_TYPE port_type) const;
    bool has_programmable_invert(DB_INPUT_PORT_TYPE port_type) const;
    // The type's own names of its ports ("CLK"); null for a port the type lacks.
    const char* get_input_port_name(DB_INPUT_PORT_TYPE port_type) const;
    const char* get_output_port_name(DB_OUTPUT_PORT_TYPE port_type) const;
    // Width of a port of the type; 0 for a port the type lacks.
    unsigned short get_input_port_width(DB_INPUT_PORT_TYPE port_type) const;
    unsigned short get_output_port_width(DB_OUTPUT_PORT_TYPE port_type) const;

    // Null when the atom has no such terminal.
    CDB_ATOM_ITERM* get_input_term_by_type(DB_INPUT_PORT_TYPE port_type, unsigned short literal_index = 0) const;
    CDB_ATOM_OTERM* get_output_term_by_type(DB_OUTPUT_PORT_TYPE port_type, unsigned short literal_index = 0) const;
    // Terminals in the fixed order of the type's port list, then by bit.
    const ITERM_VECTOR& get_input_terms() const { return m_iterms; }
    const OTERM_VECTOR& get_output_terms() const { return m_oterms; }
    // The first output terminal, which shares the atom's name; null without outputs.
    CDB_ATOM_OTERM* get_primary_output_term() const { return m_oterms.empty() ? nullptr : m_oterms.front(); }

    // New, unconnected terminals. A port the type lacks, a bit beyond its width and a
    // terminal that exists already are internal errors.
    CDB_ATOM_ITERM* create_input_term(DB_INPUT_PORT_TYPE port_type, unsigned short literal_index = 0);
    CDB_ATOM_OTERM* create_output_term(DB_OUTPUT_PORT_TYPE port_type, unsigned short literal_index = 0);
    // A new, unconnected input term of bit 0 that the atom owns but files nowhere: the
    // caller files it (`set_input_term_by_type` or the fan-in setters). The segment is
    // accepted for the callers' sake; the atom's allocator serves every term.
    CDB_ATOM_ITERM* create_input_term(DB_INPUT_PORT_TYPE port_type, MEM_MANAGER& segment);
    // Files the term under the port and bit, retyping it to them: in the port's ordered
    // slot, or in the unordered list in place of the term filed there under them.
    void set_input_term_by_type(CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port_type, unsigned short literal_index);

    bool implements(DB_INPUT_PORT_TYPE port_type) const { return m_type->find_input(port_type) != nullptr; }
    // The port's place in the type's port list, -1 for a port the type lacks. The
    // single-bit ports that lead the list have ordered slots at their places: those
    // below `get_num_ordered_input_terms()`.
    int get_input_port_position(DB_INPUT_PORT_TYPE port_type) const { return m_type->input_position(port_type); }
    bool has_ordered_input_position(DB_INPUT_PORT_TYPE port_type) const {
        const int position = get_input_port_position(port_type);
        return position >= 0 && position < get_num_ordered_input_terms();
    }
    // Exchanges what drives two input ports (source, tie and inversion), creating a
    // missing terminal where the other port is connected. A LUT's mask swaps the two
    // inputs with them, so the cell computes the same function of its signals. A port
    // the type lacks is an internal error.
    void swap_iterms_connected_to_ports(DB_INPUT_PORT_TYPE port1, DB_INPUT_PORT_TYPE port2);
    // Disconnect and destroy one of the atom's terminals; another atom's is an
    // internal error.
    void delete_input_term(CDB_ATOM_ITERM* iterm);
    void delete_output_term(CDB_ATOM_OTERM* oterm);

protected:
    // Called after every change of the location; the registers tell their listener.
    virtual void location_set() {}
    void fanin_changed() override;

private:
    friend class CDB_ATOM_NETLIST;
    friend class CGA_INTERFACE;
    friend class CUT_RAM_UTIL;
    friend class CDB_ATOM_ITERM;

    void input_term_retyped() { fanin_changed(); }
    bool is(CDB_ATOM_BASIC_TYPE basic_type) const { return m_type->basic_type == basic_type; }
    void name_output_term(CDB_ATOM_OTERM* oterm);

    template <class VALUE>
    using PARAMETER_MAP = std::map<int, VALUE, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, VALUE>>>;

    const WYS_TYPE_DESC* m_type;
    unsigned m_id = CDB_ILLEGAL_ATOM_ID;
    CDB_ATOM_NETLIST* m_netlist = nullptr;
    DEV_PHYS_IMPL_ENUM m_mode = DEV_PHYS_IMPL_INVALID;
    int m_location_index = -1;
    std::bitset<CDB_ATOM_BITS_MAX> m_bits;
    HDB_INSTANCE_NAME* m_name = nullptr;
    // Every input term the atom made; `m_iterms` holds those filed, sorted.
    ITERM_VECTOR m_owned_iterms;
    ITERM_VECTOR m_iterms;
    OTERM_VECTOR m_oterms;
    PARAMETER_MAP<bool> m_bool_parameters;
    PARAMETER_MAP<int> m_int_parameters;
    PARAMETER_MAP<int> m_enum_parameters;
    PARAMETER_MAP<CDB_LUTMASK> m_lutmask_parameters;
    PARAMETER_MAP<BIG_TIME> m_time_parameters;
    PARAMETER_MAP<std::string> m_string_parameters;
    // A RAM slice's initial contents, address-major; empty until set.
    std::vector<bool, MEM_STL_ALLOCATOR<bool>> m_ram_content;
};
