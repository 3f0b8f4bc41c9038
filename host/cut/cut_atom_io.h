// The I/O atom utility: the pads of a design and the buffers that connect them to
// the core.
#pragma once

#include <map>
#include <vector>

#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

class DEV_IO_STANDARD_DESC;
class DEV_PAD;
class DEV_PAD_INFO;

using CUT_ATOM_NODE_LIST = std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;

// Pad kinds the I/O atom utility tells apart; a dedicated pad is any pad that is no
// general-purpose, programming or JTAG pad.
enum CUT_ATOM_IO_PAD_KIND : int {
    CUT_ATOM_IO_PAD_KIND_PROGRAMMING = 2,
    CUT_ATOM_IO_PAD_KIND_JTAG = 4,
    CUT_ATOM_IO_PAD_KIND_DEDICATED = 5,
};

constexpr DEV_IO_STANDARD_ENUM CUT_ATOM_IO_DEFAULT_IO_STANDARD = DEV_IO_STANDARD_LVTTL_3V3;

class CUT_ATOM_IO {
public:
    MEM_CLASS_NEW_DELETE(CUT_ATOM_IO)
    explicit CUT_ATOM_IO(DEV_FAMILY_ENUM family);
    ~CUT_ATOM_IO() = default;
    CUT_ATOM_IO(const CUT_ATOM_IO&) = delete;
    CUT_ATOM_IO& operator=(const CUT_ATOM_IO&) = delete;

    // A new utility from the host allocator; the caller owns it.
    static CUT_ATOM_IO* create_util(DEV_FAMILY_ENUM family);
    // Whether the DDIO input register's clock input of that usage comes straight from a
    // DQS delay chain's output (the DQS bus).
    static bool is_ddio_clock_port_from_dqsbus(const CDB_ATOM_NODE* ddio_in, DB_INPUT_PORT_TYPE port);

    DEV_FAMILY_ENUM get_family() const { return m_family; }

    // Completes a transceiver reference-clock divider the fitter put behind a pin: marks
    // it in use (parameter 62). False, changing nothing, for another atom or a divider
    // that no pin's input buffer drives.
    bool process_hssi_refclk_divider(CDB_ATOM_NODE* divider) const;

    // The input buffer the pad drives; null when there is none. `negative`, when
    // given, says whether the pad drives the buffer's complementary input.
    static CDB_ATOM_NODE* get_input_buffer(const CDB_ATOM_NODE* pad, bool* negative = nullptr);
    // The output buffer that drives the pad; null when there is none. `negative`, when
    // given, says whether the pad hangs on the buffer's complementary output.
    static CDB_ATOM_NODE* get_output_buffer(const CDB_ATOM_NODE* pad, bool* negative = nullptr);
    // The positive pad of an input buffer (driving its true input) or of an output
    // buffer (on its true output), or with `positive` false the negative one (the
    // complementary input or output); null for another atom or when there is none.
    static CDB_ATOM_NODE* get_pad_from_buffer(const CDB_ATOM_NODE* buffer, bool positive = true);
    // Whether the pin is of that kind: a JTAG or programming pin by its atom's role,
    // whatever pad it sits on; a dedicated one by its device pad (where it is placed,
    // else where the user put it), which is no general-purpose, programming or JTAG pad.
    static bool is_pad_of_kind(const CDB_ATOM_NODE* pad, CUT_ATOM_IO_PAD_KIND kind);
    // The device pad of a pin: where it is placed, else where the user put it; null
    // for a pin on neither.
    static const DEV_PAD* get_dev_pad_of_pin(const CDB_ATOM_NODE* pad);

    // The pin's I/O standard: the one the fitter set as its atom parameter, else the
    // user's I/O standard assignment, else the current device's default, else
    // CUT_ATOM_IO_DEFAULT_IO_STANDARD.
    static DEV_IO_STANDARD_ENUM get_atom_io_std_using_cga(const CDB_ATOM_NODE* atom);
    // False for a null atom or a standard out of range.
    static bool set_atom_io_std_using_cga(CDB_ATOM_NODE* atom, DEV_IO_STANDARD_ENUM io_std);
    // Entry s: the device's description of standard s, null where it has none. Without
    // pad information, the current device's.
    static void find_default_io_std_descriptor(DEV_IO_STANDARD_DESC* descriptors[DEV_IO_STANDARD_MAX],
                                               const DEV_PAD_INFO* pad_info);

    // How a pad is used: an input drives an input buffer only, an output is driven by
    // an output buffer only, a bidirectional pin has both.
    static bool is_input_pin(const CDB_ATOM_NODE* pad);
    static bool is_output_pin(const CDB_ATOM_NODE* pad);
    static bool is_bidir_pin(const CDB_ATOM_NODE* pad);

    // Transceiver pads: pins placed, or assigned by the user, on a transceiver pad of
    // the current device, the positive or the negative one of its pair.
    static bool is_hssi_pos(const CDB_ATOM_NODE* pad);
    static bool is_hssi_neg(const CDB_ATOM_NODE* pad);
    // The pin's differential partner: the pair defined for it, else the pin on the other
    // side of its differential buffer or pseudo-differential splitter; never merely a pin
    // that sits on the neighbouring pad. Null when the two sit on pads that are not one
    // pair's, or when there is no partner.
    CDB_ATOM_NODE* get_complement_io(const CDB_ATOM_NODE* pad) const;

    // The other pin of a differential pair: the pair defined for the pad, else the pin
    // on the other side of its differential buffer. `complement_first` is set when the
    // complement is the positive pin.
    CDB_ATOM_NODE* get_complement_pad_atom_if_exists(const CDB_ATOM_NODE* pad, bool* complement_first) const;
    // The same for an output pin of a pseudo-differential standard, whose two output
    // buffers hang on the two sides of a splitter. `result` is cleared when no splitter
    // drives the pin; `legalize` is set when the other side has its buffer but no pad.
    CDB_ATOM_NODE* get_complement_pad_atom_for_pseudo_diff_output_if_exists(MEM_MANAGER& segment,
                                                                          CDB_ATOM_NODE* pad,
                                                                          bool* complement_first, bool* result,
                                                                          bool* legalize,
                                                                          CUT_ATOM_NODE_LIST& new_atoms);
    // Creates the missing pad of the splitter's other side; null when that side has no
    // output buffer without a pad. New atoms, outside the netlist, go to `new_atoms`.
    CDB_ATOM_NODE* legalize_splitter_missing_complement_pad(MEM_MANAGER& segment, CDB_ATOM_NODE* pad,
                                                           bool complement_first, CUT_ATOM_NODE_LIST& new_atoms);
    // Puts the pad's buffers into (or out of) differential mode.
    static void set_differential_mode(CDB_ATOM_NODE* pad, bool differential);
    // Creates the negative pin of `pad` with its standard and ties it in: on the
    // input buffer's "ibar", on a true-differential output buffer's "obar", or
    // through a new output buffer on the free side of a pseudo-differential splitter.
    // Null, creating nothing, when the pad has no free place for a complement. New
    // atoms, outside the netlist, go to `new_atoms`.
    CDB_ATOM_NODE* create_lvds_complement_atom(MEM_MANAGER& segment, CDB_ATOM_NODE* pad, bool true_differential,
                                               CUT_ATOM_NODE_LIST& new_atoms);
    // Records the two pins as one differential pair, the positive one first.
    void define_differential_pair(CDB_ATOM_NODE* first, CDB_ATOM_NODE* second);
    // The partner of a defined pair; null when the pin is in none.
    CDB_ATOM_NODE* get_differential_pair_partner(const CDB_ATOM_NODE* pad, bool* partner_first = nullptr) const;

    // Differential-pin legality of an input or output buffer whose pin has a true
    // differential standard: the pin's device pad must hold a true differential buffer
    // of that direction. A pin on no pad yet passes. With `post_messages` the refusal
    // is posted.
    bool check_legality_for_true_diff(const CDB_ATOM_NODE* buffer, bool post_messages) const;
    // A pseudo-differential output's two pins must sit on the two pads of one pair, its
    // true side on the positive pad; a side whose pin is on no pad yet passes.
    bool check_legality_for_pseudo_diff_out(const CDB_ATOM_NODE* splitter, bool post_messages) const;

private:
    struct PAIR_END {
        CDB_ATOM_NODE* partner;
        bool partner_first;
    };

    DEV_FAMILY_ENUM m_family;
    std::map<unsigned, PAIR_END, std::less<unsigned>, MEM_STL_ALLOCATOR<std::pair<const unsigned, PAIR_END>>>
        m_differential_pairs;
};
