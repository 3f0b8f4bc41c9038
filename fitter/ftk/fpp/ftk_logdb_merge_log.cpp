/*
 * Writes one log-database entry per atom merged away during placement. update_cells_to_merge
 * records the hierarchical names of the cells about to merge. The following update_merged_cell
 * writes an entry pairing each recorded name with the surviving atom and its element, then clears
 * the record. The two calls must alternate, and without a log database both do nothing.
 */
#include "fitter/ftk/fpp/ftk_logdb_merge_log.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dmgr_utility.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"
#include "host/logdb/logdb_database.h"

namespace {

// The log database's entry type of an atom merged into another.
constexpr int FTK_LOGDB_MERGED_ATOM_ENTRY = 10;

}  // namespace

FTK_LOGDB_MERGE_LOG::FTK_LOGDB_MERGE_LOG() : m_logdb(nullptr) {
    // The database is loaded before it is fetched; if none is available, m_logdb stays null and
    // both update methods return at once.
    LOGDB_DATABASE::load_database();
    m_logdb = LOGDB_DATABASE::get_database();
}

FTK_LOGDB_MERGE_LOG::~FTK_LOGDB_MERGE_LOG() {}

void FTK_LOGDB_MERGE_LOG::update_cells_to_merge(const FPP_LOCATION* location, const std::vector<FPP_CELL*>& cells) {
    (void)location;
    // Because the record is only filled while a database exists, this check also passes when the
    // log is inert.
    FTK_IE_UNLESS_TEXT(m_names_to_merge.empty(),
                       "Multiple update_cells_to_merge() called without calling update_merged_cell()");
    if (!m_logdb) return;
    for (FPP_CELL* cell : cells) {
        FTK_IE_UNLESS(cell != NULL);
        CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS_TEXT(atom != NULL, "update_cells_to_merge(..) needs an atom payload to log the instance names");
        m_names_to_merge.push_back(atom->get_string_hpath());
    }
}

void FTK_LOGDB_MERGE_LOG::update_merged_cell(const FPP_LOCATION* location, FPP_CELL* merged_cell) {
    if (!m_logdb) return;
    FTK_IE_UNLESS_TEXT(location != NULL,
                       "update_merged_cell(..) cannot find the location that the merged cell is placed in");
    FTK_IE_UNLESS_TEXT(merged_cell != NULL, "update_merged_cell(..) needs to know the merged cell");
    CDB_ATOM_NODE* merged_atom = FTK_MODULE::get_atom_from_fpp_cell(merged_cell);
    FTK_IE_UNLESS_TEXT(merged_atom != NULL, "update_merged_cell(..) needs to know the merged atom");
    // The location's payload is read as the global id of the element the merged cell occupies;
    // each entry carries it as text and, through the descriptor, as the element's user name.
    const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(location->payload());
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_DIE_INFO* die_info = device ? device->get_die_info() : nullptr;
    const DEV_ELEMENT_DESC* element_desc = die_info ? die_info->get_element_desc(gid) : nullptr;
    FTK_IE_UNLESS_TEXT(element_desc != NULL, "update_merged_cell(..) cannot retrieve the element descriptor");
    const std::string merged_name = merged_atom->get_string_hpath();
    for (const std::string& name : m_names_to_merge) {
        // The survivor's own name may be among those recorded but gets no entry: merging three
        // cells into one of them writes two entries.
        if (name == merged_name) continue;
        m_logdb->add_entry(LOGDB_DATABASE_ENTRY(
            FTK_LOGDB_MERGED_ATOM_ENTRY,
            {element_desc->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME), gen_itoa(gid), merged_name, name}));
    }
    // Clearing lets the next update_cells_to_merge pass its emptiness check.
    m_names_to_merge.clear();
}
