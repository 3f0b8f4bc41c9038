// One run of a compile action (the fitter) on a revision: what per-atom rules consult
// to know which compile asks.
#pragma once

#include "host/mem/mem.h"
#include "host/ytl/ytl_ops.h"

class HDB_SECTIONS_COL;

class HDB_CMP_ACTION_PT_INSTANCE {
public:
    MEM_CLASS_NEW_DELETE(HDB_CMP_ACTION_PT_INSTANCE)

    // `sections` (null: none) are the revision's section assignments, not taken over.
    HDB_CMP_ACTION_PT_INSTANCE(const char* action, const char* revision, const HDB_SECTIONS_COL* sections = nullptr)
        : m_action(action != nullptr ? action : ""),
          m_revision(revision != nullptr ? revision : ""),
          m_sections(sections) {}

    const HDB_SECTIONS_COL* get_sections_col() const { return m_sections; }

private:
    YTL_STL_STRING m_action;
    YTL_STL_STRING m_revision;
    const HDB_SECTIONS_COL* m_sections;
};
