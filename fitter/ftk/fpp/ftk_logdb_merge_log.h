// Records each atom merged away after placement in the host's log database, so that
// later stages can still tell which instance names a surviving atom stands for.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_merge_utility.h"

class LOGDB_DATABASE;

class FTK_LOGDB_MERGE_LOG : public FTK_MERGE_LOG {
public:
    MEM_CLASS_NEW_DELETE(FTK_LOGDB_MERGE_LOG)

    // Loads the log database; without one the log stays inert.
    FTK_LOGDB_MERGE_LOG();
    ~FTK_LOGDB_MERGE_LOG() override;
    FTK_LOGDB_MERGE_LOG(const FTK_LOGDB_MERGE_LOG&) = delete;
    FTK_LOGDB_MERGE_LOG& operator=(const FTK_LOGDB_MERGE_LOG&) = delete;

    void update_cells_to_merge(const FPP_LOCATION* location, const std::vector<FPP_CELL*>& cells) override;
    void update_merged_cell(const FPP_LOCATION* location, FPP_CELL* merged_cell) override;

private:
    using NAME_LIST = std::list<std::string, MEM_STL_ALLOCATOR<std::string>>;

    LOGDB_DATABASE* m_logdb;
    // Recorded by the last update_cells_to_merge, not yet consumed.
    NAME_LIST m_names_to_merge;
};
