// The on-chip termination module: pairs each calibration block with the RZQ-capable I/O
// cluster nearest to it, gives each termination logic block the I/O clusters it serves,
// and places termination atoms at the calibration block of their RZQ pin and
// termination-logic atoms below the I/O they terminate.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "host/mem/mem.h"

class FPP_CELL;
class FPP_ENV;
class FPP_LOCATION;

struct FTK_OCT_SERVABLE_CLUSTERS;

class FTK_MODULE_OCT : public FTK_MODULE {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_OCT)

    FTK_MODULE_OCT();
    ~FTK_MODULE_OCT() override;
    FTK_MODULE_OCT(const FTK_MODULE_OCT&) = delete;
    FTK_MODULE_OCT& operator=(const FTK_MODULE_OCT&) = delete;

    bool create_device() override;
    bool cleanup_device() override;
    bool create_design() override;
    bool cleanup_design() override;
    // Merges the termination-logic atoms placed on one logic block.
    bool post_process_legal_placement() override;
    const std::string& name() const override;
    std::string user_cell_description(const FPP_CELL* cell) override;
    bool user_type_description(FPP_SYMBOL type, std::string& text) override;
    void get_cell_type_symbols_from_dev_element(DEV_ELEMENT_ENUM element, std::vector<FPP_SYMBOL>& symbols) override;

    // The calibration-block cell whose calibration id the I/O cluster cell requires;
    // null when it requires none.
    FPP_CELL* get_oct_cal_block_for_io(FPP_CELL* io_cluster);
    void set_skip_create_design(bool skip) { m_skip_create_design = skip; }
    bool skips_create_design() const { return m_skip_create_design; }

    void create_calibration_block_locations();
    void create_logic_block_locations();
    bool create_calibration_block_cells();
    bool create_logic_block_cells();

    // Each symbol's text is its member's name.
    FPP_SYMBOL TYPE;
    FPP_SYMBOL OCT_CAL_BLOCK;
    FPP_SYMBOL OCT_LOGIC_BLOCK;
    FPP_SYMBOL OCT_CAL_BLOCK_ID;
    FPP_SYMBOL IO_CLUSTER;
    FPP_SYMBOL IO_BANK;
    FPP_SYMBOL SER_DATA;
    FPP_SYMBOL USRMODE;
    FPP_SYMBOL S2PLOAD;
    FPP_SYMBOL OCT_ZQ_OUT;
    FPP_SYMBOL OCT_CAL_BLOCK_IN;
    FPP_SYMBOL SE_IO;
    FPP_SYMBOL BONDED_IO_PAD;
    FPP_SYMBOL IO_OUTPUT_BUFFER;
    FPP_SYMBOL OCT_RZQ_PAD;

private:
    using FTK_CELL_ID_MAP = std::unordered_map<int, int, std::hash<int>, std::equal_to<int>,
                                               MEM_STL_ALLOCATOR<std::pair<const int, int> > >;

    // The clusters a logic block serves, each once, in the order found. A block found
    // by its coordinates takes the bank of the first cluster it serves.
    void collect_served_clusters(const FTK_OCT_SERVABLE_CLUSTERS& servable, FPP_LOCATION* logic_loc,
                                 bool by_coordinates, FPP_LOCATION** bank, std::vector<FPP_LOCATION*>& served) const;
    FPP_LOCATION* bank_of_logic_block(DEV_GLOBAL_ID block_gid) const;

    int m_num_cal_block_locations;
    int m_num_cal_block_cells;
    std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*> > m_oct_logic_block_locations;
    std::vector<FPP_SYMBOL, MEM_STL_ALLOCATOR<FPP_SYMBOL> > m_cal_block_ids;
    FTK_CELL_ID_MAP m_cal_block_cell_to_id;
    bool m_skip_create_design;
};

// The module; a second call while it lives is an internal error. The caller hands it to
// the periphery placer's environment.
FTK_MODULE_OCT* ftk_create_oct_module();
// Sets the module's switch that makes its design stage create nothing, and marks the
// environment (when given) for a rebuild; nothing without a module.
void ftk_module_oct_set_skip_create_design(FPP_ENV* env, bool skip);
// The module must exist.
FPP_CELL* ftk_get_oct_cal_block_for_io(FPP_CELL* io_cluster);
