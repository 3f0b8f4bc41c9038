/*
 * Keeps one placement director for the process and writes the design's current placement into a
 * dump file. create_director builds it only when none exists and an environment is given,
 * get_director returns it and destroy_director deletes it and resets the pointer, so a later
 * create_director builds a fresh one. dump_placement reads atoms and their constraints through the
 * environment's design and compile name.
 */
#include "host/fitcc/fitcc_placement_director.h"

#include <string>

#include "host/cdb/cdb_atom_node.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"

namespace {

// A function-local static holds the pointer, so the three static members share one slot that
// starts null.
FITCC_PLACEMENT_DIRECTOR*& director() {
    static FITCC_PLACEMENT_DIRECTOR* s_director = nullptr;
    return s_director;
}

}  // namespace

FITCC_PLACEMENT_DIRECTOR* FITCC_PLACEMENT_DIRECTOR::get_director() { return director(); }

FITCC_PLACEMENT_DIRECTOR* FITCC_PLACEMENT_DIRECTOR::create_director(FITCC_ENV* env) {
    // A second call keeps the first director and ignores the new env; a null env creates nothing
    // and returns the current value, which may be null.
    if (director() == nullptr && env != nullptr) director() = new FITCC_PLACEMENT_DIRECTOR(env);
    return director();
}

void FITCC_PLACEMENT_DIRECTOR::destroy_director() {
    delete director();
    director() = nullptr;
}

std::string FITCC_PLACEMENT_DIRECTOR::dump_placement(const char* tag) const {
    // A null tag leaves an empty middle part: compile "top" gives "top..placement", tag "pre"
    // gives "top.pre.placement".
    const std::string file =
        std::string(m_env->get_cmp()->get_compile_name()) + "." + (tag != nullptr ? tag : "") + ".placement";
    // The note goes into the trace before writing, so it appears even when the write fails.
    fitcc_trace_note("dump placement", tag != nullptr ? tag : "");
    std::string text;
    const FITCC_DESIGN* design = m_env->get_design();
    // Ids run from 0 up to and including the largest id; ids with no atom are skipped, leaving
    // gaps rather than empty lines.
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id);
        if (atom == nullptr) continue;
        text += std::to_string(id) + "\t" + atom->get_string_hpath() + "\t" +
                std::to_string(atom->get_location_index()) + "\t" +
                design->get_atom_location_constraint(id).get_descriptive_location_string() + "\n";
    }
    // An empty string is the failure signal to callers; otherwise the path comes from the dump
    // folder, not from the bare name.
    if (!fio_write_dump_file(file, text, false)) return std::string();
    return fio_dump_file_path(file);
}
