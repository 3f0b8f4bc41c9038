// The placement director: the working placement of the compile, which it writes into
// the dump folder as "<compile>.<tag>.placement", one line per atom in id order
// (id, name, location index and the location constraint in force).
#pragma once

#include <string>

#include "host/mem/mem.h"

class FITCC_ENV;

class FITCC_PLACEMENT_DIRECTOR {
public:
    MEM_CLASS_NEW_DELETE(FITCC_PLACEMENT_DIRECTOR)

    // Null until one is created.
    static FITCC_PLACEMENT_DIRECTOR* get_director();
    // Creates the director of `env` unless one exists; returns it.
    static FITCC_PLACEMENT_DIRECTOR* create_director(FITCC_ENV* env);
    // Also done when the compile's environment goes.
    static void destroy_director();

    // The path written; empty when nothing could be written.
    std::string dump_placement(const char* tag) const;

private:
    explicit FITCC_PLACEMENT_DIRECTOR(FITCC_ENV* env) : m_env(env) {}
    FITCC_ENV* m_env;
};
