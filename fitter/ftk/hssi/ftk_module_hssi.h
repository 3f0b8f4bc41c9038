// The Torvik transceiver module: models the transceiver blocks for the periphery
// placer and rewrites the netlist to follow their placement.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "host/cut/cut_enums.h"
#include "host/fpp/fpp_geometry.h"
#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class DEV_PAD;
class FITCC_MSGR;
class FTK_HSSI_CP_BONDING_UTIL;
class FTK_MODULE_HSSI_SYMBOL_TABLE;
struct FTK_HSSI_ELEMENT_INPUT_PORT_INFO;
struct FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO;

// The transceiver supplies, in the order the power-down step walks them.
extern const DEV_POWER_SUPPLY_ENUM FTK_HSSI_POWER_SUPPLY[FTK_HSSI_POWER_SUPPLY_COUNT];

// One pending exchange of input terms of one atom: the term at the old port and index
// is to go to the new port.
struct FTK_HSSI_ITERM_SWAP {
    DB_INPUT_PORT_TYPE old_iport_type;
    uint16_t old_iport_index;
    CDB_ATOM_ITERM* old_iterm;
    DB_INPUT_PORT_TYPE new_iport_type;
    uint16_t new_iport_index;
    CDB_ATOM_ITERM* new_iterm;
};

class FTK_MODULE_HSSI : public FTK_MODULE {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_HSSI)

    FTK_MODULE_HSSI();
    ~FTK_MODULE_HSSI() override;
    FTK_MODULE_HSSI(const FTK_MODULE_HSSI&) = delete;
    FTK_MODULE_HSSI& operator=(const FTK_MODULE_HSSI&) = delete;

    // With the autodisable setting on, only a netlist with transceiver atoms needs the module.
    bool is_required() override;
    bool create_device() override;
    bool cleanup_device() override;
    bool create_design() override;
    bool cleanup_design() override;
    // Transceiver pads default to HCSL.
    bool auto_promote_io_std() override;
    // Returns only the early-silicon check's result.
    bool post_process_legal_placement() override;
    const std::string& name() const override;
    FPP_SYMBOL dev_element_enum_to_symbol(DEV_ELEMENT_ENUM element) const override;
    FPP_SYMBOL get_atom_symbol(CDB_ATOM_NODE* atom) const override;

    static bool is_input_clock_port(DB_INPUT_PORT_TYPE port);
    bool is_hardcoded_hssi_type(DEV_ELEMENT_ENUM element) const;
    // Scans the device on the first call.
    bool is_hssi_type(DEV_ELEMENT_ENUM element);
    bool is_hssi_type(const FPP_SYMBOL& symbol);
    void compute_leaf_elements();
    void compute_leaf_elements_recursive(unsigned gid);
    // The symbol of the text, created with the value 0 when missing.
    FPP_SYMBOL get_fpp_symbol(const char* symbol_name) const;

    using HSSI_ATOM = std::pair<CDB_ATOM_NODE*, FPP_SYMBOL>;
    void collect_hssi_atoms();
    // The transceiver atoms by id, as the last collect_hssi_atoms left them.
    const std::vector<HSSI_ATOM, MEM_STL_ALLOCATOR<HSSI_ATOM>>& hssi_atoms() const { return m_hssi_atoms; }
    // Transceiver pads and general-purpose pads keep out of each other's locations.
    bool remove_gpio_requirement_from_hssi_pads();
    bool add_gpio_requirement_to_non_hssi_pads();
    // False, with error 178000 added to `msgr`, when the design has more cells of the
    // type than the device has locations.
    bool check_block_capacity(FPP_SYMBOL blk_type, FITCC_MSGR& msgr);
    // One pattern per destination port; a rotated PLL reference-clock select input
    // stands for both inputs it may be rotated to.
    void add_to_cluster_info(FTK_CLUSTER_INFO* cluster_info, FPP_SYMBOL src_type, DB_OUTPUT_PORT_TYPE src_port,
                             std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports, bool create_link);
    // Every source port with every destination port; a source of a rotation group stands
    // for each member of its group.
    void add_to_cluster_info(FTK_CLUSTER_INFO* cluster_info,
                             std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> src_ports,
                             std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports, bool create_link);

    // Read-only views for the steps and the tests.
    const std::vector<FPP_SYMBOL, MEM_STL_ALLOCATOR<FPP_SYMBOL>>& power_restricted_types() const {
        return m_power_restricted_types;
    }
    const DEV_PAD* pad_by_design_name(const std::string& name) const;
    bool enables_merging() const { return m_enable_merging; }
    bool enables_hssi_to_clkbuf() const { return m_enable_hssi_to_clkbuf; }

private:
    template <class K, class V>
    using ORDERED_MAP = std::map<K, V, std::less<K>, MEM_STL_ALLOCATOR<std::pair<const K, V>>>;
    template <class T>
    using VECTOR = std::vector<T, MEM_STL_ALLOCATOR<T>>;
    using CELL_LIST = VECTOR<FPP_CELL*>;

    // A step of a later stage of the module's development: says so and succeeds.
    static bool step_not_available(const char* step);
    // The clusters that own the transceiver channel and reference-clock pads.
    bool is_pad_owning_cluster_type(FPP_SYMBOL type) const;
    bool has_pad_owning_ancestor(const FPP_CELL* cell) const;

    VECTOR<FPP_SYMBOL> m_power_restricted_types;
    ORDERED_MAP<std::string, DEV_PAD*> m_pad_by_design_name;
    bool m_enable_merging;
    bool m_enable_hssi_pma_aux_duplication;
    bool m_enable_hssi_to_clkbuf;
    bool m_enable_all_clkbuf_to_hssi;

public:
    // Each symbol's text is its member's name.
    FPP_SYMBOL TYPE;
    FPP_SYMBOL IO_CLUSTER;
    FPP_SYMBOL IO_PAD;
    FPP_SYMBOL JTAG_PAD;
    FPP_SYMBOL PROGRAMMING_PAD;
    FPP_SYMBOL DUAL_PURPOSE_PROGRAMMING_PAD;
    FPP_SYMBOL IO_OUTPUT_BUFFER;
    FPP_SYMBOL IO_INPUT_BUFFER;
    FPP_SYMBOL HSSI_TX_CHANNEL_CLUSTER;
    FPP_SYMBOL HSSI_RX_CHANNEL_CLUSTER;
    FPP_SYMBOL CDR_PLL_MUX_CLUSTER;
    FPP_SYMBOL HSSI_REFCLK_CLUSTER;
    FPP_SYMBOL HSSI_SIX_PACK_CLUSTER;
    FPP_SYMBOL HSSI_TX_ATT_CHANNEL_CLUSTER;
    FPP_SYMBOL HSSI_RX_ATT_CHANNEL_CLUSTER;
    FPP_SYMBOL CDR_PLL_CHANNEL_CLUSTER;
    FPP_SYMBOL LC_PLL_CHANNEL_CLUSTER;
    FPP_SYMBOL HSSI_PCIE_HIP_X1_CLUSTER;
    FPP_SYMBOL HSSI_PCIE_HIP_X2_CLUSTER;
    FPP_SYMBOL HSSI_PCIE_HIP_X4_CLUSTER;
    FPP_SYMBOL HSSI_PCIE_HIP_X8_CLUSTER;
    FPP_SYMBOL DIFF_IO_OUT;
    FPP_SYMBOL DIFF_IO_IN;
    FPP_SYMBOL OPORT_TX_PCS_CLOCK_OUT;
    FPP_SYMBOL OPORT_RX_PCS_CLOCK_OUT;
    FPP_SYMBOL CLKENA;
    FPP_SYMBOL CLKMUX_GROUP;
    FPP_SYMBOL CLKENA_OPORT_OUTCLK;
    FPP_SYMBOL PLL_OUTPUT_COUNTER;
    FPP_SYMBOL OPORT_DIVCLK;
    FPP_SYMBOL PLL_REFCLK_SELECT;
    FPP_SYMBOL FRACTIONAL_PLL;
    FPP_SYMBOL F_PLL_GROUP;
    FPP_SYMBOL OPORT_TX_DUPLEX_OUT;
    FPP_SYMBOL OPORT_RX_DUPLEX_OUT;
    FPP_SYMBOL IPORT_TX_DUPLEX_IN;
    FPP_SYMBOL IPORT_RX_DUPLEX_IN;
    FPP_SYMBOL IPORT_CP_BONDING;
    FPP_SYMBOL OPORT_CP_BONDING;
    FPP_SYMBOL OPORT_HIPHARDRESET;
    FPP_SYMBOL GPIO;
    FPP_SYMBOL GPIO_HSSI;
    FPP_SYMBOL HSSI_MERGE_GROUP;
    FPP_SYMBOL HSSI_SNMM_INTERFACE_GROUP;
    FPP_SYMBOL CVP_HIP;
    FPP_SYMBOL HSSI_NO_XN_ROUTE;

private:
    FTK_MODULE_HSSI_SYMBOL_TABLE* m_symbol_table;
    bool m_leaf_elements_computed;
    bool m_is_leaf_element[DEV_ELEMENT_MAX];
    std::list<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>> m_touched_tx_cgb_atoms;
    // By atom id, not pointer: merges delete atoms.
    ORDERED_MAP<int, VECTOR<FTK_HSSI_ITERM_SWAP>> m_deferred_iterm_swaps;
    ORDERED_MAP<int, VECTOR<DB_INPUT_PORT_TYPE>> m_mapped_iports;
    VECTOR<HSSI_ATOM> m_hssi_atoms;
    VECTOR<FTK_HSSI_CP_BONDING_UTIL*> m_cp_bonding_utils;
    ORDERED_MAP<int, FTK_HSSI_CP_BONDING_UTIL*> m_pcs_location_id_to_cp_bonding_util;
    VECTOR<CELL_LIST*> m_cp_bonded_cell_groups;
    ORDERED_MAP<int, CELL_LIST*> m_cp_bonding_master_to_group;
    ORDERED_MAP<int, FPP_BBOX> m_duplicated_atom_bboxes;
};

// The module of a Torvik device; Dralen and Mirtel have none yet (null).
FTK_MODULE* ftk_create_hssi_module(DEV_FAMILY_ENUM family);
