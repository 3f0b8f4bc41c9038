// Tells the compilation report which transceiver blocks each reconfiguration controller
// serves: one entry per channel atom and one per SNMM interface atom of every
// controller, written once per process.
#pragma once

#include <string>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "host/mem/mem.h"

class LOGDB_DATABASE;

class FTK_LOGDB_HSSI_RECONFIG_LOG {
public:
    MEM_CLASS_NEW_DELETE(FTK_LOGDB_HSSI_RECONFIG_LOG)

    // Loads the log database; without one the entries are skipped.
    FTK_LOGDB_HSSI_RECONFIG_LOG();
    virtual ~FTK_LOGDB_HSSI_RECONFIG_LOG();
    FTK_LOGDB_HSSI_RECONFIG_LOG(const FTK_LOGDB_HSSI_RECONFIG_LOG&) = delete;
    FTK_LOGDB_HSSI_RECONFIG_LOG& operator=(const FTK_LOGDB_HSSI_RECONFIG_LOG&) = delete;

    virtual void add_entry_reconfig_controller(const FTK_HSSI_RECONFIG_OP::CONTROLLER_GROUP_VEC* controller_group_vec);

    // The pad behind a receive or transmit buffer; empty for any other atom.
    static std::string find_pin_name(unsigned atom_id);
    // The outermost level above the atom whose name names a "reconfig" entity, else the
    // short path of the atom's parent level.
    static void find_entity_name(unsigned atom_id, std::string* entity_name);
    static std::string get_string_for_snmm_cell_group_type(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_TYPE type);

    // Set by the first passed build of the process, database or not.
    static bool s_created;

private:
    LOGDB_DATABASE* m_logdb = nullptr;
};
