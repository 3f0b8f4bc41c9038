// The I/O manager of a compile: the user's I/O settings, the I/O-standard rules and
// the I/O legality checks. One exists between FSAC_IO_MANAGER::create_manager and
// destroy_manager. Its pad check and programming-pin fix work from the pins' atoms
// and pads, its other rule checks are recording stand-ins; the settings it reads are
// the per-instance assignments of the design's pins.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class DEV_DEVICE;
class DEV_PAD;
class FITCC_ENV;
class FITCC_MSGR;

class FIOMGR_IO_MANAGER {
public:
    MEM_CLASS_NEW_DELETE(FIOMGR_IO_MANAGER)

    // Null when no I/O manager exists.
    static FIOMGR_IO_MANAGER* get_manager();

    FITCC_ENV* get_env() const { return m_env; }

    // Reads the I/O assignments (I/O standard, current strength, slew rate,
    // terminations, pull-up, bus hold) of every pin of the netlist; messages go to
    // the collector, which may be null. A pin the user put on a transceiver pad also
    // gets its pair's other pin on the partner pad (the pin on its buffer's other side,
    // else a new one): the pair is whole before any complement-pin step looks at it.
    bool read_all_user_assigned_io_settings(FITCC_MSGR* msgr);
    // The number of pins with at least one I/O assignment, as of the last read.
    unsigned get_num_pins_with_io_settings() const { return m_num_pins_with_io_settings; }

    bool is_all_io_atom_legal(FITCC_MSGR* msgr);
    // Every pin on a pad must sit on a bonded pad of its role: an error per pin that
    // does not (false), a warning per user pin on a dual-purpose programming pad.
    bool legality_check(FITCC_MSGR* msgr);
    bool post_fit_legality_check(FITCC_ENV* env, FITCC_MSGR* msgr, bool post_fit);
    bool warnings_check(FITCC_MSGR* msgr);
    static void report_user_location_assignment_information_on_pins(FITCC_ENV* env);

    void translate_current_strengths(bool use_defaults);
    void reset_device(bool keep_assignments);
    // Takes the chip database entry of the manager's environment.
    void set_chip_entry();
    void report_io_rules(bool verbose);
    bool fix_io_std_for_programming_pins();

    // The box of the blocks of a bank's pads on the placement grid, corner by corner;
    // -1 for a bank without pads.
    int get_xmin(int bank_id) const;
    int get_ymin(int bank_id) const;
    int get_xmax(int bank_id) const;
    int get_ymax(int bank_id) const;

    // Pins and their pads. An I/O id is the id of the device pad the atom occupies: the
    // pad it was last assigned, else the pad of its placed location, else the pad of
    // its user location; -1 for an atom on no pad (also after it was unassigned).
    int get_io_id_at_atom(const CDB_ATOM_NODE* atom) const;
    // Puts the pin on the pad, leaving the pad it held. With `check_legality` a pad the
    // device lacks, a reserved pad or one another pin occupies refuses the pin: false,
    // nothing changes, each reason adds an error to the collector (which may be null)
    // and the first also goes to `detail` when given. A `user_assignment` also becomes
    // the pin's user location.
    bool assign_atom_to_pad(const CDB_ATOM_NODE* atom, int pad_id, bool user_assignment, bool check_legality,
                            FITCC_MSGR* msgr, std::string* detail);
    // Takes the pin off the pad. With `must_hold` a pin that is not on that pad stays
    // where it is and the answer is false. A `user_assignment` forgets the user location
    // too.
    bool unassign_atom_from_pad(const CDB_ATOM_NODE* atom, int pad_id, bool user_assignment, bool must_hold);
    // The pad of the pin's user location: the last user assignment, else its location
    // assignment; -1 for none.
    int get_user_io_id_at_atom(const CDB_ATOM_NODE* atom) const { return atom ? user_pad_of(atom) : -1; }
    // The pin on the pad; -1 for a free pad.
    int get_atom_id_at_pad(int pad_id) const;
    // A reserved pad takes no pin (the device options that reserve pins, and tests).
    void reserve_pad(int pad_id) { m_reserved_pads.insert(pad_id); }
    // Null for an id without a pad.
    DEV_PAD* get_dev_pad(int io_id) const;
    // Whether the user assigned the atom's I/O standard.
    bool is_io_standard_asgn_specified(const CDB_ATOM_NODE* atom) const;
    // False for a null atom and for one whose properties a preserved partition froze.
    bool atom_property_change_allowed_by_qid(const CDB_ATOM_NODE* atom) const;
    // Freezes (false) or releases (true) the atom's properties.
    void set_atom_property_change_allowed(const CDB_ATOM_NODE* atom, bool allowed);

    // Gives the pin the standard; false, leaving it alone, for a standard out of
    // range, a pin that is no pad, or a frozen one. Messages go to the collector,
    // which may be null.
    bool change_io_std(CDB_ATOM_NODE* atom, DEV_IO_STANDARD_ENUM io_std, FITCC_MSGR* msgr);
    // Whether the pin's current standard is differential on the current device, and
    // whether it is one whose buffers are truly differential rather than a pair of
    // single-ended buffers driven in opposition.
    bool is_differential_io_std(const CDB_ATOM_NODE* atom) const;
    bool is_true_differential_io_std(const CDB_ATOM_NODE* atom) const;
    // Whether pins of the two standards may share a bank: the same I/O supply voltage
    // and, where both need one, the same reference voltage. A standard always agrees
    // with itself; one without known voltages with no other.
    bool are_io_stds_voltage_compatible(DEV_IO_STANDARD_ENUM a, DEV_IO_STANDARD_ENUM b) const;
    // Copies the I/O settings (assignments and standard) of one pin to the other, or
    // with `verify_only` compares them; true when they were copied or agree.
    bool copy_or_verify_io_assignments(const CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, bool verify_only);

private:
    friend class FSAC_IO_MANAGER;
    explicit FIOMGR_IO_MANAGER(FITCC_ENV* env) : m_env(env) {}
    ~FIOMGR_IO_MANAGER() = default;

    FITCC_ENV* m_env;
    unsigned m_num_pins_with_io_settings = 0;
    std::set<unsigned, std::less<unsigned>, MEM_STL_ALLOCATOR<unsigned>> m_frozen_atom_ids;
    // Pins whose pad the manager decided, by atom id; -1 for a pin taken off its pad.
    std::map<unsigned, int, std::less<unsigned>, MEM_STL_ALLOCATOR<std::pair<const unsigned, int>>> m_pad_of_atom;
    std::map<unsigned, int, std::less<unsigned>, MEM_STL_ALLOCATOR<std::pair<const unsigned, int>>> m_user_pad_of_atom;
    std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int>> m_reserved_pads;
    // Every bank's box (x0, y0, x1, y1) by bank id, made in one pass over the pads of the
    // device it was made for: asking bank by bank walked every pad each time.
    mutable std::vector<std::array<int, 4>, MEM_STL_ALLOCATOR<std::array<int, 4>>> m_bank_boxes;
    mutable const DEV_DEVICE* m_bank_boxes_device = nullptr;

    // Asking which pin holds a pad walked the whole netlist on every legality-checked
    // move. A pin the manager put on a pad (or took off) is indexed by that pad; the
    // pins it never placed, whose pad follows their location and constraints, are found
    // through the netlist's atoms by block and the design's user positions.
    std::set<std::pair<int, unsigned>, std::less<std::pair<int, unsigned>>,
             MEM_STL_ALLOCATOR<std::pair<int, unsigned>>>
        m_pad_atom_index;

    void set_pad_of_atom(unsigned atom_id, int pad_id);
    const std::array<int, 4>& bank_box(int bank_id) const;
    int user_pad_of(const CDB_ATOM_NODE* atom) const;
    bool complete_transceiver_pairs(FITCC_MSGR* msgr);
    // The pin that occupies the pad, other than `atom`; null when none does.
    const CDB_ATOM_NODE* other_atom_on_pad(const CDB_ATOM_NODE* atom, int pad_id) const;
};
