#include "host/cut/cut_atom_io.h"

#include "host/cut/cut_atom_util.h"
#include "host/fsac/fsac_op.h"

namespace {

class IS_PAD_FILTER : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return atom->is_io_pad(); }
};

class IS_IBUF_FILTER : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return atom->is_io_ibuf(); }
};

class IS_OBUF_FILTER : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return atom->is_io_obuf(); }
};

}  // namespace

CUT_ATOM_IO::CUT_ATOM_IO(DEV_FAMILY_ENUM family) : m_family(family) {}

CUT_ATOM_IO* CUT_ATOM_IO::create_util(DEV_FAMILY_ENUM family) { return new CUT_ATOM_IO(family); }

CDB_ATOM_NODE* CUT_ATOM_IO::get_input_buffer(const CDB_ATOM_NODE* pad, bool* negative) {
    if (negative) *negative = false;
    if (!pad || !pad->is_io_pad()) return nullptr;
    IS_IBUF_FILTER ibuf;
    return CUT_ATOM_UTIL::get_atom_via_atom_oterm(pad, DB_OPORT_PAD_OUT, 0, &ibuf);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_output_buffer(const CDB_ATOM_NODE* pad, bool* negative) {
    if (negative) *negative = false;
    if (!pad || !pad->is_io_pad()) return nullptr;
    IS_OBUF_FILTER obuf;
    return CUT_ATOM_UTIL::get_atom_via_atom_iterm(pad, DB_IPORT_PAD_IN, 0, &obuf);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_pad_from_buffer(const CDB_ATOM_NODE* buffer, bool must_be_pad) {
    if (!buffer) return nullptr;
    IS_PAD_FILTER pad;
    const CUT_ATOM_FILTER* filter = must_be_pad ? &pad : nullptr;
    if (buffer->is_io_ibuf()) return CUT_ATOM_UTIL::get_atom_via_atom_iterm(buffer, DB_IPORT_IBUF_IN, 0, filter);
    if (buffer->is_io_obuf()) return CUT_ATOM_UTIL::get_atom_via_atom_oterm(buffer, DB_OPORT_BUFFER_OUT, 0, filter);
    return nullptr;
}

bool CUT_ATOM_IO::check_legality_for_true_diff(const CDB_ATOM_NODE* buffer, bool post_messages) const {
    return fsac_record("CUT_ATOM_IO::check_legality_for_true_diff",
                       fsac_trace_args(buffer ? buffer->get_string_hpath() : "", post_messages));
}

bool CUT_ATOM_IO::check_legality_for_pseudo_diff_out(const CDB_ATOM_NODE* buffer, bool post_messages) const {
    return fsac_record("CUT_ATOM_IO::check_legality_for_pseudo_diff_out",
                       fsac_trace_args(buffer ? buffer->get_string_hpath() : "", post_messages));
}
