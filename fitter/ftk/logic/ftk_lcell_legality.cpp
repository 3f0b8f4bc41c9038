/*
 * Decides whether one ALM's or one HLE's contents can legally coexist, collecting a reason for
 * each broken rule. FTK_LCELL_LEGALITY owns a per-atom checker of the host library and provides
 * ale_is_legal, hle_is_legal, ale_located_in_mlab and count_unique_input_sigs. ale_is_legal wraps
 * the four positions in an FTK_ALM_RULES and runs one rule set per occupied position in the order
 * comb0, comb1, ff0, ff1, stopping when a set returns false. It then runs the rules for the pairs
 * of positions present. The prefit flag loosens rules where a partner position may still be empty,
 * and it makes the MLAB lookup read locked constraints instead of placements.
 */
#include "fitter/ftk/logic/ftk_lcell_legality.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_atom_legality.h"
#include "host/cut/cut_rpt_utility.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/hdb/hdb_cmp_action_pt_instance.h"

namespace {

// Six tabs set the rule lines apart from the checks that call the rules.
#define FTK_ALM_DEBUG(...) ftk_msg_debug("\t\t\t\t\t\t" __VA_ARGS__)

// A tie to a constant is marked connected even though it has no source.
bool is_connected(const CDB_ATOM_ITERM* iterm) { return iterm != nullptr && iterm->is_marked_connected(); }

// A VCC tie is a connected input with no source and no inversion; the same input with inversion is
// a GND tie.
bool is_tied_to_vcc(const CDB_ATOM_ITERM* iterm) {
    return is_connected(iterm) && iterm->get_source() == nullptr && !iterm->is_inverted();
}

bool is_tied_to_gnd(const CDB_ATOM_ITERM* iterm) {
    return is_connected(iterm) && iterm->get_source() == nullptr && iterm->is_inverted();
}

// Unlike is_connected, this is true only for a real driver, so constant ties give false.
bool has_driver(const CDB_ATOM_ITERM* iterm) { return iterm != nullptr && iterm->get_source() != nullptr; }

bool is_used(const CDB_ATOM_OTERM* oterm) { return cdb_is_connected(oterm); }

// Both inputs must be non-null. They are equal when the drivers match and, for ties, the constants
// match: two GND ties are one signal, but a GND tie and a VCC tie are not, although both have a
// null source.
bool same_signal(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
    return a->get_source() == b->get_source() && is_tied_to_vcc(a) == is_tied_to_vcc(b) &&
           is_tied_to_gnd(a) == is_tied_to_gnd(b);
}

// Strict form: both unused counts as sharing, while one used and one unused does not.
bool iterms_share_source(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
    const bool a_connected = is_connected(a);
    const bool b_connected = is_connected(b);
    if (!a_connected && !b_connected) return true;
    if (a_connected != b_connected) return false;
    return same_signal(a, b);
}

// Loose form: an unused side places no constraint.
bool connected_iterms_share_source(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
    if (!is_connected(a) || !is_connected(b)) return true;
    return same_signal(a, b);
}

// A GND tie on either side also places no constraint, and a VCC tie matches only a VCC tie.
bool connected_iterms_share_source_except_gnd(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
    if (!is_connected(a) || !is_connected(b)) return true;
    if (is_tied_to_gnd(a) || is_tied_to_gnd(b)) return true;
    return a->get_source() == b->get_source() && is_tied_to_vcc(a) == is_tied_to_vcc(b);
}

// Compares only two real drivers; any constant or unused side passes.
bool connected_iterms_share_source_except_gnd_or_vcc(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
    if (!is_connected(a) || !is_connected(b)) return true;
    if (!has_driver(a) || !has_driver(b)) return true;
    return a->get_source() == b->get_source();
}

// Null for an unused or constant-tied input.
CDB_ATOM_NODE* source_atom(const CDB_ATOM_ITERM* iterm) {
    if (!has_driver(iterm)) return nullptr;
    CDB_ATOM_NODE* src_node = iterm->get_source()->get_my_node();
    FTK_IE_UNLESS_TEXT(src_node != 0, "src_node!=0");
    return src_node;
}

// A combinational cell that computes constant 1 is as good as a tie to VCC.
bool is_driven_by_vcc(const CDB_ATOM_ITERM* iterm) {
    // True for a VCC tie, or for a feed from the combout of a combinational cell whose sum LUT
    // mask has all 64 bits set; a mask that cannot be read counts as not VCC.
    if (!is_connected(iterm)) return false;
    if (is_tied_to_vcc(iterm)) return true;
    const CDB_ATOM_OTERM* driver = iterm->get_source();
    if (driver == nullptr) return false;
    const CDB_ATOM_NODE* atom = driver->get_my_node();
    FTK_IE_UNLESS_TEXT(atom != 0, "atom!=0");
    // Only the combout counts; any other output of the same cell does not.
    if (!atom->is_lcell_comb() || !driver->is_used_as(DB_OPORT_COMBOUT)) return false;
    CDB_LUTMASK mask;
    if (!cga_current_interface()->get_lutmask_data(atom, CGA_LUTMASK_SUM, &mask)) return false;
    return mask.get_full_value() == ~uint64_t(0);
}

// True when some fanout of the register's Q is a LUT-RAM sitting in this ALM's comb0 or comb1.
bool ff_drives_lutram(const CDB_ATOM_NODE* ff_atom, const CDB_ATOM_NODE* comb0, const CDB_ATOM_NODE* comb1) {
    FTK_IE_UNLESS(ff_atom != 0);
    const CDB_ATOM_OTERM* q = ff_atom->get_output_term_by_type(DB_OPORT_Q);
    if (q == nullptr) return false;
    for (const CDB_ATOM_ITERM* fanout = q->get_first_fanout(); fanout; fanout = fanout->get_next_fanout()) {
        const CDB_ATOM_NODE* fanout_atom = fanout->get_my_node();
        FTK_IE_UNLESS(fanout_atom != 0);
        if (fanout_atom->is_lutram() && (fanout_atom == comb0 || fanout_atom == comb1)) return true;
    }
    return false;
}

bool is_lcell_comb(const CDB_ATOM_NODE* atom) { return atom != nullptr && atom->is_lcell_comb(); }

// A LUT register is a register in LUT_REGISTER mode; the rules expect it only in comb1.
bool is_lut_register(const CDB_ATOM_NODE* atom) {
    return atom != nullptr && atom->is_ff() && atom->get_mode() == CDB_FF_MODE_LUT_REGISTER;
}

// Only a combinational cell has LUT ports; a LUT-RAM or LUT register in the position
// has none that the rules look at.
CDB_ATOM_ITERM* lut_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    return is_lcell_comb(atom) ? atom->get_input_term_by_type(port) : nullptr;
}

CDB_ATOM_OTERM* lut_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
    return is_lcell_comb(atom) ? atom->get_output_term_by_type(port) : nullptr;
}

bool first_fanout_is(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_NODE* atom) {
    // Looks only at the first fanout; further fanouts are not inspected.
    const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout();
    return fanout != nullptr && fanout->get_my_node() == atom;
}

// A cell is arithmetic when its sum or carry output is used.
bool is_arithmetic(const CDB_ATOM_NODE* comb) {
    return is_used(comb->get_output_term_by_type(DB_OPORT_SUMOUT)) ||
           is_used(comb->get_output_term_by_type(DB_OPORT_COUT));
}

// The terminals a register's rules read.
struct FTK_FF_TERMS {
    CDB_ATOM_ITERM* d;
    CDB_ATOM_ITERM* asdata;
    CDB_ATOM_ITERM* sload;
    CDB_ATOM_ITERM* sclr;

    // A null register leaves every field null, so the rules can pass the fields on unchecked.
    explicit FTK_FF_TERMS(const CDB_ATOM_NODE* ff)
        : d(ff ? ff->get_input_term_by_type(DB_IPORT_DATAIN) : nullptr),
          asdata(nullptr),
          sload(ff ? ff->get_input_term_by_type(DB_IPORT_SLOAD) : nullptr),
          sclr(ff ? ff->get_input_term_by_type(DB_IPORT_SCLR) : nullptr) {
        if (ff == nullptr) return;
        asdata = ff->get_input_term_by_type(DB_IPORT_ADATA);
        // Prefers adata and falls back to asdata when adata is unconnected.
        if (!is_connected(asdata)) asdata = ff->get_input_term_by_type(DB_IPORT_ASDATA);
    }
};

// A null source never matches, even when the position is also empty.
bool same_atom(const CDB_ATOM_NODE* source, const CDB_ATOM_NODE* position) {
    return source != nullptr && source == position;
}

void debug_source_atom(const char* format, const CDB_ATOM_ITERM* iterm) {
    if (has_driver(iterm)) ftk_msg_debug(format, static_cast<int>(iterm->get_source()->get_my_node()->get_id()));
}

// True only for a real driver equal to the given output; a null output never matches.
bool driver_is(const CDB_ATOM_ITERM* iterm, const CDB_ATOM_OTERM* oterm) {
    return has_driver(iterm) && oterm != nullptr && iterm->get_source() == oterm;
}

// Reasons of the asdata rules, shared by their fractured and normal branches.
const char* const s_asdata_ff0_reason =
    "asdata port of register node in ALM register position 0 does not share signal source of either datae port of "
    "combinational node in ALM combinational position 0 or dataf port of combinational node in ALM combinational "
    "position 1";
const char* const s_asdata_ff1_reason =
    "asdata port of register node in ALM register position 1 does not share signal source of either datae port of "
    "combinational node in ALM combinational position 1 or dataf port of combinational node in ALM combinational "
    "position 0";

// Limits on the unique data inputs of two combinational cells, on the unique dataa to datac inputs
// in arithmetic mode, and on the data inputs of comb0 beside a LUT register.
constexpr int FTK_ALM_MAX_LUT_INPUTS = 8;
constexpr int FTK_ALM_MAX_ARITH_INPUTS = 4;
constexpr int FTK_LUTREG_MAX_COMB_INPUTS = 2;

// Register position 0 of an ALM and of an HLE: a register in LAB mode, or the test ends.
template <class FAIL>
bool ff0_is_lab_register(const CDB_ATOM_NODE* ff0, FAIL& fail) {
    // FAIL is any callable taking a reason, so the ALM and HLE checks share this test while each
    // records failures in its own way. The mode is read only after modality is asserted.
    if (!ff0->is_ff()) {
        FTK_ALM_DEBUG("ALM Legality Check: Non-ff atom placed in ff0 position");
        fail("node in ALM register position 0 is not a register node");
        return false;
    }
    FTK_IE_UNLESS_TEXT(ff0->is_modal(), "ble_ff_0->is_modal()");
    if (ff0->get_mode() != DEV_PHYS_IMPL_LAB) {
        FTK_ALM_DEBUG("ALM Legality Check: Non-LAB mode ff atom placed in ff0 position");
        fail("register node in ALM register position 0 is illegal");
        return false;
    }
    return true;
}

}  // namespace

// The per-atom checker is built for the compile's action point and device family, and it is owned
// until the destructor.
FTK_LCELL_LEGALITY::FTK_LCELL_LEGALITY(FITCC_ENV* env) : m_env(env), m_cut_atom_checker(nullptr) {
    FTK_IE_UNLESS_TEXT(m_env != 0, "m_env!=0");
    const FITCC_DESIGN* design = m_env->get_design();
    CMP_FACADE* facade = m_env->get_cmp();
    FTK_IE_UNLESS_TEXT(design != nullptr && facade != nullptr, "m_design!=0 && facade!=0");
    HDB_CMP_ACTION_PT_INSTANCE* instance = facade->get_cmp_action_pt_instance();
    FTK_IE_UNLESS_TEXT(instance != 0, "cap!=0");
    const DEV_FAMILY_ENUM family = facade->get_family();
    m_cut_atom_checker = new CUT_ATOM_LEGALITY(instance, family);
    ftk_msg_debug("FTK_LCELL_LEGALITY: per-atom legality checker built for family %d", static_cast<int>(family));
    FTK_IE_UNLESS_TEXT(m_cut_atom_checker != 0, "m_cut_atom_checker!=0");
}

// Frees the checker built by the constructor.
FTK_LCELL_LEGALITY::~FTK_LCELL_LEGALITY() {
    delete m_cut_atom_checker;
    m_cut_atom_checker = nullptr;
}

// Runs the per-atom checker in its fitter flow; every position's rule set calls it.
bool FTK_LCELL_LEGALITY::check_atom(const CDB_ATOM_NODE* atom) const {
    return m_cut_atom_checker->check_atom(atom, CUT_ATOM_LEGALITY_FLOW_FITTER);
}

// One ALM's content while its rules run, in the order the rules are told. A step that
// returns false found the content so wrong that no later rule means anything.
class FTK_ALM_RULES {
public:
    // Takes the caller's reason list by reference. It caches which positions hold combinational
    // cells and whether comb1 is a LUT register. Positions may be null.
    FTK_ALM_RULES(FTK_LCELL_LEGALITY& checker, CDB_ATOM_NODE* comb0, CDB_ATOM_NODE* comb1, CDB_ATOM_NODE* ff0,
                  CDB_ATOM_NODE* ff1, FTK_STRING_LIST& reasons, DEV_DIE_INFO* die_info, bool prefit)
        : m_checker(checker),
          m_comb0(comb0),
          m_comb1(comb1),
          m_ff0(ff0),
          m_ff1(ff1),
          m_reasons(reasons),
          m_die_info(die_info),
          m_prefit(prefit),
          m_comb0_is_comb(is_lcell_comb(comb0)),
          m_comb1_is_comb(is_lcell_comb(comb1)),
          m_comb1_is_lutreg(is_lut_register(comb1)) {}

    // Each position's rule set assumes its position is occupied, and ale_is_legal calls it only
    // then.
    bool comb0_rules();
    bool comb1_rules();
    bool ff0_rules();
    bool ff1_rules();
    void comb_pair_rules();
    void lutreg_beside_comb0_rules();
    void ff_pair_rules();
    void lutreg_beside_ff0_rules();
    // Stays true until the first fail.
    bool legal() const { return m_legal; }

private:
    // Failures accumulate: each one adds a reason, and later rules still run unless the step
    // returns false.
    void fail(const char* reason) {
        m_reasons.push_back(reason);
        m_legal = false;
    }
    bool check_atom(const CDB_ATOM_NODE* atom) const { return m_checker.check_atom(atom); }
    void ff0_asdata_rule(const CDB_ATOM_ITERM* asdata);
    void ff1_asdata_rule(const CDB_ATOM_ITERM* asdata);

    FTK_LCELL_LEGALITY& m_checker;
    CDB_ATOM_NODE* const m_comb0;
    CDB_ATOM_NODE* const m_comb1;
    CDB_ATOM_NODE* const m_ff0;
    CDB_ATOM_NODE* const m_ff1;
    FTK_STRING_LIST& m_reasons;
    DEV_DIE_INFO* const m_die_info;
    // Set for the prefit check; each rule that it loosens tests it explicitly.
    const bool m_prefit;
    const bool m_comb0_is_comb;
    const bool m_comb1_is_comb;
    const bool m_comb1_is_lutreg;
    bool m_legal = true;
};

bool FTK_ALM_RULES::comb0_rules() {
    CDB_ATOM_NODE* const comb0 = m_comb0;
    CDB_ATOM_NODE* const comb1 = m_comb1;
    // comb0 must be combinational or LUT-RAM; anything else ends the test with this reason alone.
    if (!comb0->is_lcell_comb() && !comb0->is_lutram()) {
        FTK_ALM_DEBUG("ALM Legality Check: Non-comb, non-LUTRAM atom placed in comb0 position");
        fail("node in ALM combinational position 0 is not a combinational node");
        return false;
    }
    // A LUT-RAM has no further comb0 rules.
    if (!m_comb0_is_comb) return true;
    if (!check_atom(comb0)) fail("combinational node in ALM combinational position 0 is illegal");
    // Prefit with comb1 still unplaced, the shared and carry outputs are not checked.
    if (m_prefit && !comb1) return true;
    const CDB_ATOM_OTERM* shareout = comb0->get_output_term_by_type(DB_OPORT_SHAREOUT);
    // A used shared or carry output must go first to comb1, and comb1 must be combinational.
    // Example: a cout whose first fanout is a cell of another ALM fails.
    if (is_used(shareout) && (!first_fanout_is(shareout, comb1) || !m_comb1_is_comb)) {
        FTK_ALM_DEBUG("ALM Legality Check: comb0 shareout feeds atom other than comb1");
        fail(
            "shareout port of combinational node in ALM combinational position 0 does not feed sharein "
            "port of combinational node in ALM combinational position 1");
    }
    const CDB_ATOM_OTERM* cout = comb0->get_output_term_by_type(DB_OPORT_COUT);
    if (is_used(cout) && (!first_fanout_is(cout, comb1) || !m_comb1_is_comb)) {
        FTK_ALM_DEBUG("ALM Legality Check: comb0 cout feeds atom other than comb1");
        fail(
            "cout port of combinational node in ALM combinational position 0 does not feed cin port of "
            "combinational node in ALM combinational position 1");
    }
    return true;
}

bool FTK_ALM_RULES::comb1_rules() {
    CDB_ATOM_NODE* const comb0 = m_comb0;
    CDB_ATOM_NODE* const comb1 = m_comb1;
    // A combinational comb1 gets the per-atom check and the mirror of comb0's chain rules; a LUT
    // register gets only the per-atom check; a LUT-RAM gets none; anything else ends the test.
    if (m_comb1_is_comb) {
        if (!check_atom(comb1)) fail("combinational node in ALM combinational position 1 is illegal");
        if (m_prefit && !comb0) return true;
        const CDB_ATOM_ITERM* sharein = comb1->get_input_term_by_type(DB_IPORT_SHAREIN);
        // same_atom compares nodes, so any output of comb0 satisfies the check as long as comb0 is
        // combinational.
        if (is_connected(sharein) && !(same_atom(source_atom(sharein), comb0) && m_comb0_is_comb)) {
            FTK_ALM_DEBUG("ALM Legality Check: comb1 fed sharein signal from atom other than comb0");
            fail(
                "sharein port of combinational node in ALM combinational position 1 is not fed by shareout "
                "port of combinational node in ALM combinational position 0");
        }
        const CDB_ATOM_ITERM* cin = comb1->get_input_term_by_type(DB_IPORT_CIN);
        if (is_connected(cin) && !(same_atom(source_atom(cin), comb0) && m_comb0_is_comb)) {
            FTK_ALM_DEBUG("ALM Legality Check: comb1 fed cin signal from atom other than comb0");
            fail(
                "cin port of combinational node in ALM combinational position 1 is not fed by cout port of "
                "combinational node in ALM combinational position 0");
        }
    } else if (m_comb1_is_lutreg) {
        if (!check_atom(comb1)) fail("register node in ALM combinational position 1 is illegal");
    } else if (!comb1->is_lutram()) {
        FTK_ALM_DEBUG("ALM Legality Check: Non-comb, non-LUTreg, non-LUTRAM atom placed in comb1 position");
        fail("node in ALM combinational position 1 is not a combinational node");
        return false;
    }
    return true;
}

// After the position checks, the d source and, post-fit, the asdata source are checked. Both only
// record failures, so the method returns true from there on.
bool FTK_ALM_RULES::ff0_rules() {
    CDB_ATOM_NODE* const comb0 = m_comb0;
    CDB_ATOM_NODE* const comb1 = m_comb1;
    CDB_ATOM_NODE* const ff0 = m_ff0;
    auto fail_rule = [this](const char* reason) { fail(reason); };
    if (!ff0_is_lab_register(ff0, fail_rule)) return false;
    if (!check_atom(ff0)) fail("register node in ALM register position 0 is illegal");
    const FTK_FF_TERMS terms(ff0);
    // Post-fit, d is always checked; prefit, only when asdata is connected.
    if (!(m_prefit && !is_connected(terms.asdata)) && is_connected(terms.d)) {
        const CDB_ATOM_NODE* src = source_atom(terms.d);
        // Legal d sources are comb0, anything while comb0 is unplaced prefit, any LAB-mode
        // register, and a LUT register in comb1. Any LUT-RAM also qualifies, as does a VCC tie
        // when the ALM is in an MLAB and ff0 feeds one of its LUT-RAMs. Any source is accepted
        // when sload is driven to 1.
        const bool fed_legally =
            same_atom(src, comb0) || (m_prefit && !comb0) ||
            (src != nullptr && src->is_ff() && src->get_mode() == DEV_PHYS_IMPL_LAB) ||
            (same_atom(src, comb1) && m_comb1_is_lutreg) || (src != nullptr && src->is_lutram()) ||
            (!has_driver(terms.d) && is_driven_by_vcc(terms.d) &&
             m_checker.ale_located_in_mlab(ff0, m_die_info, m_prefit) && ff_drives_lutram(ff0, comb0, comb1)) ||
            (terms.sload != nullptr && is_driven_by_vcc(terms.sload));
        if (!fed_legally) {
            FTK_ALM_DEBUG("ALM Legality Check: ff0 fed by comb other than comb0");
            fail(
                "d port of register node in ALM register position 0 is fed by a node not in ALM combinational "
                "position 0");
        }
    }
    // The asdata rule runs post-fit only, and only when comb0 is combinational and comb1 is empty
    // or combinational.
    if (!m_prefit && is_connected(terms.asdata) && m_comb0_is_comb && (!comb1 || m_comb1_is_comb)) {
        ff0_asdata_rule(terms.asdata);
    }
    return true;
}

// asdata passes when it shares a source with comb0's load port or comb1's dataf, or when ff0's own
// Q feeds comb0's load port. An unconnected comparison port or an empty comb1 passes the
// shared-source tests outright, since lut_iterm then yields null.
void FTK_ALM_RULES::ff0_asdata_rule(const CDB_ATOM_ITERM* asdata) {
    CDB_ATOM_NODE* const comb0 = m_comb0;
    const bool fractured = cut_cga_get_bool_data(comb0, CGA_BOOL_ALM_FRACTURED_MODE, false);
    // Fractured or arithmetic ALMs load from datad, the others from datae.
    const CDB_ATOM_ITERM* comb0_load = lut_iterm(comb0, fractured ? DB_IPORT_DATAD : DB_IPORT_DATAE);
    const CDB_ATOM_ITERM* comb1_dataf = lut_iterm(m_comb1, DB_IPORT_DATAF);
    const bool shares = connected_iterms_share_source(asdata, comb0_load) ||
                        connected_iterms_share_source(asdata, comb1_dataf) ||
                        driver_is(comb0_load, m_ff0->get_output_term_by_type(DB_OPORT_Q));
    if (shares) return;
    if (fractured) {
        FTK_ALM_DEBUG(
            "ALM Legality Check: ff0 adatasdata shares signal source with neither comb0 datad nor comb1 "
            "dataf, and no QFBK to comb0 datad is detected. ALM is in fractured or arithmetic mode.");
    } else {
        FTK_ALM_DEBUG(
            "ALM Legality Check: ff0 adatasdata shares signal source with neither comb0 datae nor comb1 "
            "dataf, and no QFBK to comb0 datae is detected. ALM is in normal 6-LUT or SLM mode.");
    }
    // The reason is added once; the debug lines name the atoms behind the three signals where they
    // are driven.
    fail(s_asdata_ff0_reason);
    debug_source_atom("f0_adatasdata source atom id = %d", asdata);
    debug_source_atom(fractured ? "comb0 datad source atom id = %d" : "comb0 datae source atom id = %d", comb0_load);
    debug_source_atom("comb1 dataf source atom id = %d", comb1_dataf);
}

// Mirrors ff0_rules for position 1, with the position checks written inline.
bool FTK_ALM_RULES::ff1_rules() {
    CDB_ATOM_NODE* const comb0 = m_comb0;
    CDB_ATOM_NODE* const comb1 = m_comb1;
    CDB_ATOM_NODE* const ff0 = m_ff0;
    CDB_ATOM_NODE* const ff1 = m_ff1;
    if (!ff1->is_ff()) {
        FTK_ALM_DEBUG("ALM Legality Check: Non-ff atom placed in ff1 position");
        fail("node in ALM register position 1 is not a register node");
        return false;
    }
    FTK_IE_UNLESS_TEXT(ff1->is_modal(), "ble_ff_1->is_modal()");
    if (ff1->get_mode() != DEV_PHYS_IMPL_LAB) {
        FTK_ALM_DEBUG("ALM Legality Check: Non-LAB mode ff atom placed in ff1 position");
        fail("register node in ALM register position 1 is illegal");
        return false;
    }
    if (!check_atom(ff1)) fail("register node in ALM register position 1 is illegal");
    const FTK_FF_TERMS terms(ff1);
    if (!(m_prefit && !is_connected(terms.asdata)) && is_connected(terms.d)) {
        // Legal d sources are a combinational comb1 (a LUT register in comb1 does not count), ff0
        // and any LUT-RAM. The MLAB VCC case and sload at 1 apply as for ff0. Prefit, anything is
        // accepted while comb1 or ff0 is unplaced.
        const CDB_ATOM_NODE* src = source_atom(terms.d);
        // Unlike position 0, a LAB register other than ff0 may not feed it.
        const bool fed_legally =
            (m_prefit && !comb1) || (same_atom(src, comb1) && m_comb1_is_comb) || (m_prefit && !ff0) ||
            same_atom(src, ff0) || (src != nullptr && src->is_lutram()) ||
            (!has_driver(terms.d) && is_driven_by_vcc(terms.d) &&
             m_checker.ale_located_in_mlab(ff1, m_die_info, m_prefit) && ff_drives_lutram(ff1, comb0, comb1)) ||
            (terms.sload != nullptr && is_driven_by_vcc(terms.sload));
        if (!fed_legally) {
            FTK_ALM_DEBUG("ALM Legality Check: ff1 fed by node other than comb1 or ff0");
            fail(
                "d port of register node in ALM register position 1 is fed by a node not in ALM combinational "
                "position 1 or in ALM register position 0");
        }
    }
    if (!m_prefit && is_connected(terms.asdata) && m_comb0_is_comb && (!comb1 || m_comb1_is_comb)) {
        ff1_asdata_rule(terms.asdata);
    }
    return true;
}

void FTK_ALM_RULES::ff1_asdata_rule(const CDB_ATOM_ITERM* asdata) {
    CDB_ATOM_NODE* const comb0 = m_comb0;
    CDB_ATOM_NODE* const comb1 = m_comb1;
    // A comb1 that is not combinational counts as unfractured, so datae is chosen, which lut_iterm
    // returns as null.
    const bool fractured = m_comb1_is_comb && cut_cga_get_bool_data(comb1, CGA_BOOL_ALM_FRACTURED_MODE, false);
    const CDB_ATOM_ITERM* comb1_load = lut_iterm(comb1, fractured ? DB_IPORT_DATAD : DB_IPORT_DATAE);
    const CDB_ATOM_ITERM* comb0_dataf = lut_iterm(comb0, DB_IPORT_DATAF);
    const CDB_ATOM_OTERM* ff1_q = m_ff1->get_output_term_by_type(DB_OPORT_Q);
    bool shares = connected_iterms_share_source(asdata, comb1_load) ||
                  connected_iterms_share_source(asdata, comb0_dataf) || driver_is(comb1_load, ff1_q);
    // The LUT cascade: the MLAB question comes before the driver's.
    if (!shares && fractured) {
        // In fractured mode, comb1's load port may also come from comb0's combout or sumout, but
        // not in an MLAB. This rule only runs post-fit, so the placed location is used.
        shares = comb1_load != nullptr && comb1_load->get_source() != nullptr &&
                 !m_checker.ale_located_in_mlab(comb1, m_die_info, false) &&
                 (driver_is(comb1_load, lut_oterm(comb0, DB_OPORT_COMBOUT)) ||
                  driver_is(comb1_load, lut_oterm(comb0, DB_OPORT_SUMOUT)));
    }
    if (shares) return;
    if (fractured) {
        FTK_ALM_DEBUG(
            "ALM Legality Check: ff1 adatasdata shares signal source with neither comb1 datad nor comb0 "
            "dataf, and no QFBK to comb1 datad is detected.");
        FTK_ALM_DEBUG(
            "Also, comb1 datad is not fed by comb0 combout or sumout via lut cascade. ALM is in fractured "
            "or arithmetic mode.");
    } else {
        FTK_ALM_DEBUG(
            "ALM Legality Check: ff1 adatasdata shares signal source with neither comb1 datae nor comb0 "
            "dataf, and no QFBK to comb1 datae is detected. ALM is in normal 6-LUT or SLM mode.");
    }
    fail(s_asdata_ff1_reason);
    debug_source_atom("f1_adatasdata source atom id = %d", asdata);
    debug_source_atom(fractured ? "comb1 datad source atom id = %d" : "comb1 datae source atom id = %d", comb1_load);
    debug_source_atom("comb0 dataf source atom id = %d", comb0_dataf);
}

// Rules for two combinational cells in one ALM. Either one in extended_lut mode fails with a
// single reason, naming comb0 when both are. comb1 may be arithmetic only if comb0 is. Post-fit,
// the two cells must share dataa and datab. Prefit, a non-arithmetic pair may use at most 8
// distinct inputs.
void FTK_ALM_RULES::comb_pair_rules() {
    CDB_ATOM_NODE* const comb0 = m_comb0;
    CDB_ATOM_NODE* const comb1 = m_comb1;
    const bool prefit = m_prefit;
    if (comb0->test_bit(CDB_ATOM_BITS_EXTENDED_LUT) || comb1->test_bit(CDB_ATOM_BITS_EXTENDED_LUT)) {
        FTK_ALM_DEBUG("ALM Legality check: Has two combs, at least one of which in extended_lut mode");
        if (comb0->test_bit(CDB_ATOM_BITS_EXTENDED_LUT)) {
            fail(
                "combinational node in ALM combinational position 0 is in extended_lut mode, but a second "
                "combinational node is in ALM combinational position 1");
        } else {
            fail(
                "combinational node in ALM combinational position 1 is in extended_lut mode, but a second "
                "combinational node is in ALM combinational position 0");
        }
    }
    const bool comb0_arith = is_arithmetic(comb0);
    const bool comb1_arith = is_arithmetic(comb1);
    if (comb1_arith && !comb0_arith) {
        FTK_ALM_DEBUG("ALM Legality check: Can't have comb0 non-arithmetic & comb1 arithmetic");
        fail(
            "combinational node in ALM combinational position 1 is in arithmetic mode, but the combinational node "
            "in ALM combinational position 0 is not in arithmetic mode");
    }
    const bool alm_arith = comb0_arith && comb1_arith;
    // Reads a port without lut_iterm's combinational test; both cells are combinational here.
    auto in = [](const CDB_ATOM_NODE* comb, DB_INPUT_PORT_TYPE port) { return comb->get_input_term_by_type(port); };
    if (!prefit) {
        if (!connected_iterms_share_source(in(comb0, DB_IPORT_DATAA), in(comb1, DB_IPORT_DATAA))) {
            FTK_ALM_DEBUG("ALM Legality check: Combs have different sources for dataa");
            fail(
                "dataa port of combinational node in ALM combinational position 1 has a different signal source "
                "than the dataa port of combinational node in ALM combinational position 0");
        }
        if (!connected_iterms_share_source(in(comb0, DB_IPORT_DATAB), in(comb1, DB_IPORT_DATAB))) {
            FTK_ALM_DEBUG("ALM Legality check: Combs have different sources for datab");
            fail(
                "datab port of combinational node in ALM combinational position 1 has a different signal source "
                "than the datab port of combinational node in ALM combinational position 0");
        }
    } else if (!alm_arith) {
        // Example: comb0 uses six distinct signals, and comb1 two of them plus three new ones; 6 +
        // 3 = 9 > 8 fails.
        const int n =
            FTK_LCELL_LEGALITY::count_unique_input_sigs(in(comb0, DB_IPORT_DATAA), in(comb0, DB_IPORT_DATAB), in(comb0, DB_IPORT_DATAC),
                                    in(comb0, DB_IPORT_DATAD), in(comb0, DB_IPORT_DATAE), in(comb0, DB_IPORT_DATAF),
                                    in(comb0, DB_IPORT_DATAG), in(comb1, DB_IPORT_DATAA), in(comb1, DB_IPORT_DATAB),
                                    in(comb1, DB_IPORT_DATAC), in(comb1, DB_IPORT_DATAD), in(comb1, DB_IPORT_DATAE),
                                    in(comb1, DB_IPORT_DATAF), in(comb1, DB_IPORT_DATAG));
        if (n > FTK_ALM_MAX_LUT_INPUTS) {
            FTK_ALM_DEBUG(
                "ALM Legality check: Combs have %i unique comb inputs, exceeding max %i comb inputs for ALM", n,
                FTK_ALM_MAX_LUT_INPUTS);
            fail("combinational nodes require more unique inputs than the maximum number of 8 ALM LUT inputs");
        }
    }
    // SLM applies when either cell uses both datae and dataf.
    const bool slm = (is_connected(in(comb0, DB_IPORT_DATAE)) && is_connected(in(comb0, DB_IPORT_DATAF))) ||
                     (is_connected(in(comb1, DB_IPORT_DATAE)) && is_connected(in(comb1, DB_IPORT_DATAF)));
    if (slm) {
        // Post-fit SLM crosses comb0's datac and datad with comb1's datad and datac and forbids
        // either sum output; prefit SLM adds no rule here.
        if (!prefit) {
            if (!connected_iterms_share_source(in(comb0, DB_IPORT_DATAC), in(comb1, DB_IPORT_DATAD))) {
                FTK_ALM_DEBUG("ALM Legality check: SLM mode: Combs have different sources for datac/datad");
                fail(
                    "datad port of combinational node in ALM combinational position 1 has a different signal "
                    "source than the datac port of combinational node in ALM combinational position 0");
            }
            if (!connected_iterms_share_source(in(comb0, DB_IPORT_DATAD), in(comb1, DB_IPORT_DATAC))) {
                FTK_ALM_DEBUG("ALM Legality check: SLM mode: Combs have different sources for datad/datac");
                fail(
                    "datac port of combinational node in ALM combinational position 1 has a different signal "
                    "source than the datad port of combinational node in ALM combinational position 0");
            }
            if (is_used(comb0->get_output_term_by_type(DB_OPORT_SUMOUT))) {
                FTK_ALM_DEBUG("ALM Legality check: SLM mode: Comb0 uses its adder");
                fail(
                    "combinational node in ALM combinational position 0 uses its sumout port, but may not do so "
                    "given its configuration");
            }
            if (is_used(comb1->get_output_term_by_type(DB_OPORT_SUMOUT))) {
                FTK_ALM_DEBUG("ALM Legality check: SLM mode: Comb1 uses its adder");
                fail(
                    "combinational node in ALM combinational position 1 uses its sumout port, but may not do so "
                    "given its configuration");
            }
        }
    } else if (alm_arith) {
        // A non-SLM arithmetic pair, prefit and post-fit alike, must agree on shared arithmetic
        // and use at most 4 distinct signals on dataa to datac. Example: comb0 a=X, b=Y, c=Z with
        // comb1 a=X, b=W, c=V gives 3 + 2 = 5 > 4.
        if (comb0->test_bit(CDB_ATOM_BITS_SHARED_ARITH) != comb1->test_bit(CDB_ATOM_BITS_SHARED_ARITH)) {
            FTK_ALM_DEBUG("ALM Legality check: Arith mode: Shared arith modes don't match");
            fail(
                "combinational node in ALM combinational position 1 has a different shared arithmetic mode than "
                "the combinational node in ALM combinational position 0");
        }
        const int n = FTK_LCELL_LEGALITY::count_unique_input_sigs(in(comb0, DB_IPORT_DATAA), in(comb0, DB_IPORT_DATAB),
                                              in(comb0, DB_IPORT_DATAC), nullptr, nullptr, nullptr, nullptr,
                                              in(comb1, DB_IPORT_DATAA), in(comb1, DB_IPORT_DATAB),
                                              in(comb1, DB_IPORT_DATAC), nullptr, nullptr, nullptr, nullptr);
        if (n > FTK_ALM_MAX_ARITH_INPUTS) {
            FTK_ALM_DEBUG(
                "ALM Legality check: Combs have %i unique comb inputs for dataa, datab, and datac, exceeding max "
                "%i "
                "comb inputs for dataa - datac of ALM in arithmetic mode",
                n, FTK_ALM_MAX_ARITH_INPUTS);
            fail(
                "combinational nodes in arithmetic mode require more unique inputs to the dataa, datab, and datac "
                "ports than the maximum number of 4 ALM LUT inputs for arithmetic mode");
        }
    }
}

// Rules for comb0 beside a LUT register in comb1. A connected sclr that is not logical GND ends
// this set at once. Otherwise comb0 may use at most 2 data inputs and none of dataa, datab, datad
// and datae. When the register's datain is connected, a used combout must feed only the register.
void FTK_ALM_RULES::lutreg_beside_comb0_rules() {
    CDB_ATOM_NODE* const comb0 = m_comb0;
    CDB_ATOM_NODE* const comb1 = m_comb1;
    const CDB_ATOM_ITERM* sclr = comb1->get_input_term_by_type(DB_IPORT_SCLR);
    if (is_connected(sclr) && !sclr->is_logical_gnd()) {
        FTK_ALM_DEBUG("ALM Legality check: LUTreg in comb1 has sclr connected, but comb0 position is occupied");
        fail(
            "sclr port of register node in ALM combinational position 1 is connected, but combinational node is "
            "present in ALM combinational position 0");
        return;
    }
    const int n = CUT_RPT_UTILITY::count_num_data_inputs(comb0);
    if (n > FTK_LUTREG_MAX_COMB_INPUTS) {
        FTK_ALM_DEBUG(
            "ALM Legality check: LUTreg in comb1 has no sclr, but comb0 has %d data inputs which exceeds the "
            "maximum of 2",
            n);
        fail(
            "register node in ALM combinational position 1 is present, but combinational node in ALM "
            "combinational position 0 uses more than the maximum of 2 LUT inputs");
    }
    // Checked even when the input-count rule already failed, so both reasons can appear.
    constexpr DB_INPUT_PORT_TYPE s_lutreg_blocked_ports[] = {DB_IPORT_DATAA, DB_IPORT_DATAB, DB_IPORT_DATAD,
                                                             DB_IPORT_DATAE};
    bool uses_blocked_port = false;
    for (DB_INPUT_PORT_TYPE port : s_lutreg_blocked_ports) {
        uses_blocked_port = uses_blocked_port || cdb_is_connected(comb0->get_input_term_by_type(port));
    }
    if (uses_blocked_port) {
        FTK_ALM_DEBUG(
            "ALM Legality check: LUTreg in comb1 has no sclr, but comb0 uses dataa, datab, datad, or "
            "datae");
        fail(
            "register node in ALM combinational position 1 is present, but combinational node in ALM "
            "combinational position 0 uses its dataa, datab, or datac ports");
    }
    const CDB_ATOM_OTERM* combout = comb0->get_output_term_by_type(DB_OPORT_COMBOUT);
    // Example: a combout feeding comb1 and one other cell has 2 fanouts and fails.
    if (is_connected(comb1->get_input_term_by_type(DB_IPORT_DATAIN)) && is_used(combout) &&
        (!first_fanout_is(combout, comb1) || combout->get_number_of_fanout() != 1)) {
        FTK_ALM_DEBUG("ALM Legality check: comb0 does not feed LUTreg with no sclr in comb1 position");
        fail(
            "combinational node in ALM combinational position 0 does not feed register node in ALM "
            "combinational position 1");
    }
}

// sload fails only when both are driven by different outputs. sclr ignores GND ties, but a VCC tie
// must face a VCC tie. Example: sclr0 tied to VCC with sclr1 driven fails, while sload0 tied to
// VCC with sload1 driven passes.
void FTK_ALM_RULES::ff_pair_rules() {
    const FTK_FF_TERMS terms0(m_ff0);
    const FTK_FF_TERMS terms1(m_ff1);
    if (!connected_iterms_share_source_except_gnd_or_vcc(terms0.sload, terms1.sload)) {
        FTK_ALM_DEBUG("ALM Legality check: FFs have connected sloads fed by different non-gnd, non-vcc sources");
        fail(
            "sload port of register node in ALM register position 1 has a different non-GND, non-VCC signal "
            "source than the non-GND, non-VCC signal source of the sload port of register node in ALM register "
            "position 0");
    }
    if (!connected_iterms_share_source_except_gnd(terms0.sclr, terms1.sclr)) {
        FTK_ALM_DEBUG("ALM Legality check: FFs have connected sclrs fed by different non-gnd sources");
        fail(
            "sclr port of register node in ALM register position 1 has a different non-GND signal source than "
            "the non-GND signal source of the sclr port of register node in ALM register position 0");
    }
}

// The LUT register in comb1 and ff0 must share clk, ena and aclr in the strict sense: both unused
// passes, and one used alone fails.
void FTK_ALM_RULES::lutreg_beside_ff0_rules() {
    struct FTK_LUTREG_CONTROL {
        DB_INPUT_PORT_TYPE port;
        const char* debug;
        const char* reason;
    };
    static const FTK_LUTREG_CONTROL s_controls[] = {
        {DB_IPORT_CLK, "ALM Legality check: LUTreg in comb1 and ff0 have connected clks fed by different sources",
         "clk port of register node in ALM combinational position 1 has a different signal source than the clk "
         "port of register node in ALM register position 0"},
        {DB_IPORT_ENA,
         "ALM Legality check: LUTreg in comb1 and ff0 have connected clk enables fed by different sources",
         "ena port of register node in ALM combinational position 1 has a different signal source than the ena "
         "port of register node in ALM register position 0"},
        {DB_IPORT_ACLR, "ALM Legality check: LUTreg in comb1 and ff0 have connected aclrs fed by different sources",
         "aclr port of register node in ALM combinational position 1 has a different signal source than the aclr "
         "port of register node in ALM register position 0"},
    };
    // Every control is checked, so up to three reasons can be added.
    for (const FTK_LUTREG_CONTROL& control : s_controls) {
        if (!iterms_share_source(m_comb1->get_input_term_by_type(control.port),
                                 m_ff0->get_input_term_by_type(control.port))) {
            FTK_ALM_DEBUG("%s", control.debug);
            fail(control.reason);
        }
    }
}

// An empty ALM is legal with no reasons. A position rule that returns false stops the test,
// keeping its reason and any before it. Pair rules run only when every position rule returned
// true, and only for the pairs present: two combinational cells, comb0 with a LUT register, two
// registers, and a LUT register with ff0.
bool FTK_LCELL_LEGALITY::ale_is_legal(CDB_ATOM_NODE* ble_comb_0, CDB_ATOM_NODE* ble_comb_1_or_lutreg,
                                      CDB_ATOM_NODE* ble_ff_0, CDB_ATOM_NODE* ble_ff_1, FTK_STRING_LIST& reasons,
                                      DEV_DIE_INFO* die_info, bool prefit) {
    reasons.clear();
    if (!ble_comb_0 && !ble_comb_1_or_lutreg && !ble_ff_0 && !ble_ff_1) return true;
    FTK_ALM_RULES rules(*this, ble_comb_0, ble_comb_1_or_lutreg, ble_ff_0, ble_ff_1, reasons, die_info, prefit);
    if (ble_comb_0 && !rules.comb0_rules()) return false;
    if (ble_comb_1_or_lutreg && !rules.comb1_rules()) return false;
    if (ble_ff_0 && !rules.ff0_rules()) return false;
    if (ble_ff_1 && !rules.ff1_rules()) return false;
    if (is_lcell_comb(ble_comb_0) && is_lcell_comb(ble_comb_1_or_lutreg)) rules.comb_pair_rules();
    if (is_lcell_comb(ble_comb_0) && is_lut_register(ble_comb_1_or_lutreg)) rules.lutreg_beside_comb0_rules();
    if (ble_ff_0 && ble_ff_1) rules.ff_pair_rules();
    if (is_lut_register(ble_comb_1_or_lutreg) && ble_ff_0) rules.lutreg_beside_ff0_rules();
    // Also false when a pair rule, or a position rule that didn't stop the test, failed.
    return rules.legal();
}

// An HLE has one combinational and one register position, and its messages use the ALM position
// names. die_info is unused. A cell that is neither combinational nor LUT-RAM ends the test. A
// combinational cell may not use datag, sharein or shareout, and using combout together with
// sumout ends the test at once.
bool FTK_LCELL_LEGALITY::hle_is_legal(CDB_ATOM_NODE* ble_comb_0, CDB_ATOM_NODE* ble_ff_0, FTK_STRING_LIST& reasons,
                                      DEV_DIE_INFO* die_info, bool prefit) {
    (void)die_info;
    CDB_ATOM_NODE* const comb = ble_comb_0;
    CDB_ATOM_NODE* const ff0 = ble_ff_0;
    reasons.clear();
    // An empty HLE is legal with no reasons.
    if (!comb && !ff0) return true;
    bool legal = true;
    auto fail = [&](const char* reason) {
        reasons.push_back(reason);
        legal = false;
    };
    const char* const comb_illegal = "combinational node in ALM combinational position 0 is illegal";

    if (comb) {
        if (!comb->is_lcell_comb() && !comb->is_lutram()) {
            FTK_ALM_DEBUG("HLE Legality Check: Non-comb, non-LUTRAM atom placed in comb0 position");
            fail("node in ALM combinational position 0 is not a combinational node");
            return false;
        }
        if (comb->is_lcell_comb()) {
            if (!check_atom(comb)) fail(comb_illegal);
            // All three port failures are collected before returning, so each gets its reason.
            bool port_rule_failed = false;
            if (is_connected(comb->get_input_term_by_type(DB_IPORT_DATAG))) {
                FTK_ALM_DEBUG("HLE Legality Check: DATAG Port cannot be used in HLE");
                fail(comb_illegal);
                port_rule_failed = true;
            }
            if (is_connected(comb->get_input_term_by_type(DB_IPORT_SHAREIN))) {
                FTK_ALM_DEBUG("HLE Legality Check: SHAREIN Port cannot be used in HLE");
                fail(comb_illegal);
                port_rule_failed = true;
            }
            if (is_used(comb->get_output_term_by_type(DB_OPORT_SHAREOUT))) {
                FTK_ALM_DEBUG("HLE Legality Check: SHAREOUT Port cannot be used");
                fail(comb_illegal);
                port_rule_failed = true;
            }
            // This ends the test at once; port reasons added before it stay in the list.
            if (is_used(comb->get_output_term_by_type(DB_OPORT_COMBOUT)) &&
                is_used(comb->get_output_term_by_type(DB_OPORT_SUMOUT))) {
                FTK_ALM_DEBUG("HLE Legality Check: Simultaneous use of COMBOUT and SUMOUT is illegal in WZX");
                fail(comb_illegal);
                return false;
            }
            if (port_rule_failed) return false;
        }
    }

    if (ff0) {
        // Passes the local fail so that the shared test records into this reason list.
        if (!ff0_is_lab_register(ff0, fail)) return false;
        if (!check_atom(ff0)) fail("register node in ALM register position 0 is illegal");
        const FTK_FF_TERMS terms(ff0);
        if (!(prefit && !is_connected(terms.asdata)) && is_connected(terms.d)) {
            const CDB_ATOM_NODE* src = source_atom(terms.d);
            // Unlike in an ALM, any LUT-register-mode register may also feed d, and there is no
            // MLAB VCC exception.
            const bool fed_legally =
                same_atom(src, comb) || (prefit && !comb) ||
                (src != nullptr && src->is_ff() &&
                 (src->get_mode() == DEV_PHYS_IMPL_LAB || src->get_mode() == CDB_FF_MODE_LUT_REGISTER)) ||
                (src != nullptr && src->is_lutram()) || (terms.sload != nullptr && is_driven_by_vcc(terms.sload));
            if (!fed_legally) {
                FTK_ALM_DEBUG("ALM Legality Check: ff0 fed by comb other than comb0");
                fail(
                    "d port of register node in ALM register position 0 is fed by a node not in ALM combinational "
                    "position 0");
            }
        }
    }
    return legal;
}

// Finds the LAB holding the atom and reports whether it is an MLAB. Post-fit, the placed location
// is used; prefit, the atom's locked in-force constraint is used.
bool FTK_LCELL_LEGALITY::ale_located_in_mlab(CDB_ATOM_NODE* atom, DEV_DIE_INFO* die_info, bool prefit) {
    FITCC_DESIGN* design = m_env->get_design();
    FTK_IE_UNLESS(design != 0);
    FTK_IE_UNLESS(atom != 0);
    FTK_IE_UNLESS(die_info != 0);
    const DYGR_DIE_INFO* dygr_die_info = die_info->get_dygr_die_info();
    DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID;
    if (prefit) {
        const FMAIN_LOCATION_CONSTRAINT& constraint =
            design->get_atom_location_constraint(static_cast<int>(atom->get_id()));
        FMAIN_LOCKED_CONSTRAINT locked;
        // Without such a constraint, gid stays illegal and the internal error below fires. A
        // constraint that is not specified exactly leaves x, y and the sub-location at 0.
        if (constraint.has_locked_constraint(FMAIN_IN_FORCE_SOURCE) &&
            constraint.get_locked_constraint(locked, FMAIN_IN_FORCE_SOURCE)) {
            int x = 0;
            int y = 0;
            int sub_location = 0;
            if (locked.is_specified_exactly()) {
                x = locked.get_x();
                y = locked.get_y();
                sub_location = locked.get_sub_location();
            }
            const FITCC_DEVICE* fit_device = m_env->get_device();
            // The element type comes from the atom's gid at the constrained location, and the
            // global id is rebuilt from that element's descriptor.
            const DEV_ELEMENT_ENUM elem_enum =
                fit_device->get_element_enum(fit_device->get_gid_for_atom(atom, x, y, sub_location));
            FTK_IE_UNLESS(elem_enum != DEV_ELEMENT_INVALID);
            DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
            const DEV_BASIC_INFO* basic_info = device != nullptr ? device->get_basic_info() : nullptr;
            FTK_IE_UNLESS(basic_info != 0);
            const DEV_ELEMENT_DESC* elem_desc = basic_info->get_element_by_enum(elem_enum);
            FTK_IE_UNLESS(elem_desc != 0);
            gid = dygr_die_info->get_place_info()->get_global_id(elem_desc->get_element_enum(), x, y, sub_location);
        }
    } else {
        gid = static_cast<DEV_GLOBAL_ID>(atom->get_location_index());
    }
    FTK_IE_UNLESS_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, "gid!=DEV_ILLEGAL_GLOBAL_ID");
    DEV_GLOBAL_ID lab = DEV_ILLEGAL_GLOBAL_ID;
    // Walks up to the LAB level; an atom without a LAB parent is an internal error.
    const bool has_parent = die_info->get_parent_at_level(gid, DYGR_HIERARCHY_LEVEL_LAB, lab);
    FTK_IE_UNLESS(has_parent);
    const DYGR_PLACE_INFO* place_info = dygr_die_info->get_place_info();
    FTK_IE_UNLESS(place_info != 0);
    const DYGR_PLACE_BLOCK* place_block = place_info->get_place_block(lab);
    FTK_IE_UNLESS(place_block != 0);
    const DYGR_PHYS_IMPL_INFO* impl = place_block->get_phys_impl_info();
    const DEV_PHYS_IMPL_ENUM kind = impl != nullptr ? impl->get_phys_impl() : DEV_PHYS_IMPL_INVALID;
    // A plain LAB gives false and an MLAB true; anything else is an internal error and counts as
    // not an MLAB.
    if (kind == DEV_PHYS_IMPL_LAB) return false;
    if (kind == DEV_PHYS_IMPL_MLAB) return true;
    FTK_IE("Unexpected LAB type");
    return false;
}

// Counts distinct signals over two cells' inputs, a1 to a7 and b1 to b7, skipping unconnected
// ones. A signal is its driver or, for a tie, its constant. Each connected a-input counts once,
// and a-inputs are not merged among themselves. A b-input is free only if it matches an a-record
// not matched yet, and each record matches once. Example: a1=X, a2=Y, b1=X, b2=X gives 2 + 0 + 1 =
// 3.
int FTK_LCELL_LEGALITY::count_unique_input_sigs(CDB_ATOM_ITERM* a1, CDB_ATOM_ITERM* a2, CDB_ATOM_ITERM* a3,
                                                CDB_ATOM_ITERM* a4, CDB_ATOM_ITERM* a5, CDB_ATOM_ITERM* a6,
                                                CDB_ATOM_ITERM* a7, CDB_ATOM_ITERM* b1, CDB_ATOM_ITERM* b2,
                                                CDB_ATOM_ITERM* b3, CDB_ATOM_ITERM* b4, CDB_ATOM_ITERM* b5,
                                                CDB_ATOM_ITERM* b6, CDB_ATOM_ITERM* b7) {
    enum FTK_SIGNAL_KIND { FTK_SIGNAL_DRIVEN, FTK_SIGNAL_VCC, FTK_SIGNAL_GND };
    struct FTK_SIGNAL {
        FTK_SIGNAL_KIND kind;
        const CDB_ATOM_OTERM* driver;
        bool matched;
    };
    auto signal_of = [](const CDB_ATOM_ITERM* iterm) {
        // A connected input without a source is a constant: VCC when not inverted, otherwise GND.
        const FTK_SIGNAL_KIND kind = iterm->get_source() != nullptr ? FTK_SIGNAL_DRIVEN
                                     : is_tied_to_vcc(iterm)        ? FTK_SIGNAL_VCC
                                                                    : FTK_SIGNAL_GND;
        return FTK_SIGNAL{kind, iterm->get_source(), false};
    };
    const CDB_ATOM_ITERM* const first[] = {a1, a2, a3, a4, a5, a6, a7};
    const CDB_ATOM_ITERM* const second[] = {b1, b2, b3, b4, b5, b6, b7};
    // At most seven records, one per a-input.
    FTK_SIGNAL records[7];
    int num_records = 0;
    for (const CDB_ATOM_ITERM* iterm : first) {
        if (is_connected(iterm)) records[num_records++] = signal_of(iterm);
    }
    int count = num_records;
    for (const CDB_ATOM_ITERM* iterm : second) {
        if (!is_connected(iterm)) continue;
        const FTK_SIGNAL signal = signal_of(iterm);
        bool found = false;
        for (int i = 0; i < num_records && !found; ++i) {
            if (!records[i].matched && records[i].kind == signal.kind && records[i].driver == signal.driver) {
                records[i].matched = true;
                found = true;
            }
        }
        // A b-input that matches no free record is a new signal.
        if (!found) ++count;
    }
    return count;
}
