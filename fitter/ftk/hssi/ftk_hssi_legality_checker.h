// The post-fit check of how the core-side clock of each transceiver PCS is driven. A
// source that cannot hold a 0-ppm relation with the PCS's own clock is only a warning,
// and none at all where the user declared the 0-ppm core clock on the serial pin.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_types.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class DEV_DEVICE;
class DEV_DIE_INFO;
class DYGR_DIE_INFO;
class DYGR_PLACE_BLOCK_HIERARCHY_INFO;
class DYGR_PLACE_INFO;
class FITCC_DESIGN;
class FITCC_DEVICE;
class FITCC_ENV;

class FTK_HSSI_LEGALITY_CHECKER {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_LEGALITY_CHECKER)

    explicit FTK_HSSI_LEGALITY_CHECKER(FITCC_ENV* env);
    virtual ~FTK_HSSI_LEGALITY_CHECKER();
    FTK_HSSI_LEGALITY_CHECKER(const FTK_HSSI_LEGALITY_CHECKER&) = delete;
    FTK_HSSI_LEGALITY_CHECKER& operator=(const FTK_HSSI_LEGALITY_CHECKER&) = delete;

    // By the base family: the Torvik check below, or the host's mid-range check.
    void are_coreclk_connections_valid();
    // Posts warning 178012 for each PCS atom, in id order, whose core clock fails.
    void are_torvik_coreclk_connections_valid();

    void add_tx_pcs_atom_map(CDB_ATOM_NODE* atom);

    // True when the connection passes; a failure may leave its reason.
    bool is_8g_rx_pcs_coreclk_connection_valid(CDB_ATOM_NODE* atom, std::string& reason);
    bool is_8g_tx_pcs_coreclk_connection_valid(CDB_ATOM_NODE* atom, std::string& reason);
    bool is_10g_tx_pcs_coreclk_connection_valid(CDB_ATOM_NODE* atom, std::string& reason, unsigned& unused);
    bool is_10g_rx_pcs_coreclk_connection_valid(CDB_ATOM_NODE* atom, std::string& reason);

    // The 0-ppm test of a channel's RX or TX PLD interface; `oterms` goes to the
    // assignment query as its candidate sources.
    bool check_coreclk_group_assignment(std::vector<CDB_ATOM_OTERM*>* oterms, CDB_ATOM_NODE* pld_if);
    bool is_same_pll_source(CDB_ATOM_NODE* first, CDB_ATOM_NODE* second);
    // The atom driving input `port` (bit 0), or the one behind a clock buffer there.
    CDB_ATOM_NODE* get_atom_from_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
    CDB_ATOM_NODE* get_rx_pma_buf_atom(CDB_ATOM_NODE* rx_pcs);

private:
    using TX_PCS_MAP =
        std::map<unsigned, CDB_ATOM_NODE*, std::less<unsigned>,
                 MEM_STL_ALLOCATOR<std::pair<const unsigned, CDB_ATOM_NODE*>>>;

    // The parent block of a placed atom's location (DEV_ILLEGAL_GLOBAL_ID when it has
    // none); 0 for an unplaced atom.
    DEV_GLOBAL_ID get_parent_gid(const CDB_ATOM_NODE* atom) const;
    // The 10G TX PCS of the RX atom's channel block: the map's, else the first by id.
    CDB_ATOM_NODE* find_10g_tx_pcs_partner(CDB_ATOM_NODE* rx_pcs);
    // The 0-ppm test as the last word of a rule: pass, or fail with `reason_if_failed`.
    bool zero_ppm_or_fail(CDB_ATOM_NODE* pld_if, const char* pass_case, const char* fail_case,
                          const std::string& reason_if_failed, std::string& reason);

    TX_PCS_MAP m_tx_pcs_atom_by_parent_gid;
    FITCC_ENV* m_env = nullptr;
    FITCC_DEVICE* m_fitcc_device = nullptr;
    FITCC_DESIGN* m_fitcc_design = nullptr;
    DEV_DEVICE* m_dev_device = nullptr;
    DEV_DIE_INFO* m_dev_die_info = nullptr;
    DYGR_DIE_INFO* m_die_info = nullptr;
    DYGR_PLACE_INFO* m_place_info = nullptr;
    DYGR_PLACE_BLOCK_HIERARCHY_INFO* m_block_hierarchy_info = nullptr;
};

// The location of the transmit PLL clocking a TX PCS through its PCS-PMA interface,
// serializer and clock generation block; false when the path or the PLL is missing.
bool get_pll_atom_from_tx_pcs(CDB_ATOM_NODE* atom, unsigned& location);
