// One run of a compile action (the fitter) on a revision: what per-atom rules consult
// to know which compile asks.
#pragma once

#include "host/mem/mem.h"
#include "host/ytl/ytl_ops.h"

class HDB_CMP_ACTION_PT_INSTANCE {
public:
    MEM_CLASS_NEW_DELETE(HDB_CMP_ACTION_PT_INSTANCE)

    HDB_CMP_ACTION_PT_INSTANCE(const char* action, const char* revision)
        : m_action(action != nullptr ? action : ""), m_revision(revision != nullptr ? revision : "") {}

    const char* get_action() const { return m_action.c_str(); }
    const char* get_revision() const { return m_revision.c_str(); }

private:
    YTL_STL_STRING m_action;
    YTL_STL_STRING m_revision;
};
