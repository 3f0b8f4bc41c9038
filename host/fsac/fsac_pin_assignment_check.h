// The check of the user's pin assignments; a recording stand-in.
#pragma once

#include "host/fsac/fsac_op.h"

class CUT_ATOM_IO;

class FSAC_PIN_ASSIGNMENT_CHECK : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_PIN_ASSIGNMENT_CHECK)
    FSAC_PIN_ASSIGNMENT_CHECK(FITCC_ENV* env, CUT_ATOM_IO* atom_io)
        : FSAC_OP(env, "FSAC_PIN_ASSIGNMENT_CHECK"), m_atom_io(atom_io) {}
    bool work();

private:
    CUT_ATOM_IO* m_atom_io;
};
