// The I/O atom utility: the pads of a design and the buffers that connect them to
// the core.
#pragma once

#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

class CUT_ATOM_IO {
public:
    MEM_CLASS_NEW_DELETE(CUT_ATOM_IO)
    explicit CUT_ATOM_IO(DEV_FAMILY_ENUM family);
    ~CUT_ATOM_IO() = default;
    CUT_ATOM_IO(const CUT_ATOM_IO&) = delete;
    CUT_ATOM_IO& operator=(const CUT_ATOM_IO&) = delete;

    // A new utility from the host allocator; the caller owns it.
    static CUT_ATOM_IO* create_util(DEV_FAMILY_ENUM family);

    DEV_FAMILY_ENUM get_family() const { return m_family; }

    // The input buffer the pad drives; null when there is none. `negative`, when
    // given, is set to false: a single-ended pad has no complementary buffer.
    static CDB_ATOM_NODE* get_input_buffer(const CDB_ATOM_NODE* pad, bool* negative = nullptr);
    // The output buffer that drives the pad; null when there is none.
    static CDB_ATOM_NODE* get_output_buffer(const CDB_ATOM_NODE* pad, bool* negative = nullptr);
    // The pad of an input buffer (the atom driving its input) or of an output buffer
    // (the pad its output drives); null for another atom or an unconnected buffer.
    // With `must_be_pad` a driver or load that is no pad does not count.
    static CDB_ATOM_NODE* get_pad_from_buffer(const CDB_ATOM_NODE* buffer, bool must_be_pad = true);

    // Differential-pin legality; recording stand-ins until the I/O rules are modelled.
    bool check_legality_for_true_diff(const CDB_ATOM_NODE* buffer, bool post_messages) const;
    bool check_legality_for_pseudo_diff_out(const CDB_ATOM_NODE* buffer, bool post_messages) const;

private:
    DEV_FAMILY_ENUM m_family;
};
