// Builds a design in code, for tests and the driver. Misuse (an unknown name, a
// primitive of another family, a port the primitive lacks, a name used twice) is an
// internal error: a builder's caller is code, not a user.
#pragma once

#include <cstdint>

#include "host/cdb/cga_interface.h"
#include "host/design/design.h"

class DESIGN_BUILDER {
public:
    DESIGN_BUILDER(const char* design_name, DEV_FAMILY_ENUM family);
    // Destroys the design unless it was taken.
    ~DESIGN_BUILDER();
    DESIGN_BUILDER(const DESIGN_BUILDER&) = delete;
    DESIGN_BUILDER& operator=(const DESIGN_BUILDER&) = delete;

    // A new atom with the next id and its type's default mode: the family's primitive
    // of a basic type, or a primitive by WYSIWYG type.
    CDB_ATOM_NODE* add_atom(CDB_ATOM_BASIC_TYPE basic_type, const char* name);
    CDB_ATOM_NODE* add_atom(CDB_WYSIWYG_TYPE type, const char* name);
    // The atom of that name.
    CDB_ATOM_NODE* atom(const char* name) const;

    // The atom's output terminal, created when missing.
    CDB_ATOM_OTERM* output(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index = 0);
    // The atom's input terminal, created unconnected when missing.
    CDB_ATOM_ITERM* input(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index = 0);

    // Drives an input from an output, creating both terminals when missing.
    CDB_ATOM_ITERM* connect(CDB_ATOM_NODE* source, DB_OUTPUT_PORT_TYPE source_port, unsigned short source_index,
                            CDB_ATOM_NODE* destination, DB_INPUT_PORT_TYPE destination_port,
                            unsigned short destination_index, bool inverted = false);
    CDB_ATOM_ITERM* connect(CDB_ATOM_NODE* source, DB_OUTPUT_PORT_TYPE source_port, CDB_ATOM_NODE* destination,
                            DB_INPUT_PORT_TYPE destination_port, bool inverted = false) {
        return connect(source, source_port, 0, destination, destination_port, 0, inverted);
    }
    CDB_ATOM_ITERM* tie_to_vcc(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index = 0);
    CDB_ATOM_ITERM* tie_to_gnd(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index = 0);

    void set_bool(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM key, bool value);
    void set_int(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM key, int value);
    void set_enum(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key, int value);
    void set_lutmask(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM key, unsigned num_inputs, uint64_t mask);
    void set_string(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM key, const char* value);
    void set_mode(CDB_ATOM_NODE* atom, DEV_PHYS_IMPL_ENUM mode);
    void set_location(CDB_ATOM_NODE* atom, const char* location);
    // The user's assignment of a variable to the atom's instance; a null value removes it.
    void set_assignment(CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM variable, const char* value);
    // The user's assignment of a variable from the instance of `from` to that of `to`.
    void set_assignment(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, ACF_VARIABLE_TYPE_ENUM variable, const char* value);

    DESIGN* design() const { return m_design; }
    // Hands the design over; the builder holds nothing afterwards.
    DESIGN* take();

private:
    void check_new_name(const char* name) const;
    CDB_ATOM_NODE* adopt(CDB_ATOM_NODE* atom, const char* name);
    void check_atom(const CDB_ATOM_NODE* atom) const;

    DESIGN* m_design;
};
