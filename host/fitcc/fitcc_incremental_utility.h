// Reuse of a previous compile's netlist, a recording stand-in.
#pragma once

#include <map>
#include <string>

#include "h/ytl_hash_lite_sys.h"
#include "host/mem/mem.h"
#include "host/ytl/ytl_ops.h"

class FITCC_ENV;

// Names of atoms or periphery cells to the GIDs they had in the previous compile.
using FITCC_PREVIOUS_GID_MAP = YTL_HASH_LITE<YTL_STL_STRING, unsigned, YTL_STL_STRING_OPS>;

class FITCC_INCREMENTAL_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(FITCC_INCREMENTAL_UTILITY)

    FITCC_INCREMENTAL_UTILITY(FITCC_ENV* env, bool empty_flow) : m_env(env), m_empty_flow(empty_flow) {}
    virtual ~FITCC_INCREMENTAL_UTILITY() = default;

    FITCC_ENV* get_env() const { return m_env; }
    bool is_empty_flow_enabled() const { return m_empty_flow; }
    // "create postfit rcf" in the operation trace.
    bool create_postfit_rcf();
    // "determine hide set" in the operation trace.
    void determine_hide_set(const void* partitions);

    // What the previous compile placed, by atom or cell name.
    void set_previous_gid(const std::string& name, unsigned gid) { m_previous_gids[name] = gid; }
    // Adds the previous compile's placements to `map`; a name already there keeps its GID.
    void load_gids_from_previous_compilation(FITCC_PREVIOUS_GID_MAP& map) const;

private:
    FITCC_ENV* m_env;
    bool m_empty_flow;
    std::map<std::string, unsigned> m_previous_gids;
};
