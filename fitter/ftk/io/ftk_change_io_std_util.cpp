/*
 * Switches pins to a default I/O standard through the host I/O manager and holds the resulting
 * messages until post. get_util builds one collector lazily from the host fitter environment, and
 * destroy_util frees it. Each successful change files a warning in a messenger kept for its
 * standard and marks the FPP environment as changed. A frozen pin that would need a different
 * standard files an error in the shared messenger instead. post sends the errors first, then each
 * standard's warnings, grouping a standard's warnings when it has two or more.
 */
#include "fitter/ftk/io/ftk_change_io_std_util.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cut/cut_atom_io.h"
#include "host/dev/dev_pad_info.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_env.h"

FTK_CHANGE_IO_STD_UTIL* FTK_CHANGE_IO_STD_UTIL::s_util = nullptr;

FTK_CHANGE_IO_STD_UTIL* FTK_CHANGE_IO_STD_UTIL::get_util() {
    // The first call binds the collector to FITCC_ENV::s_env as it is at that moment; later calls
    // return that same object.
    if (s_util == nullptr) s_util = new FTK_CHANGE_IO_STD_UTIL(FITCC_ENV::s_env);
    return s_util;
}

void FTK_CHANGE_IO_STD_UTIL::destroy_util() {
    delete s_util;
    s_util = nullptr;
}

// The FPP environment is taken from env, so a null env leaves m_fpp_env null and fails the check
// below. The brace initializer zeroes every per-standard slot, which post and the destructor read
// as "no messages for this standard".
FTK_CHANGE_IO_STD_UTIL::FTK_CHANGE_IO_STD_UTIL(FITCC_ENV* env)
    : m_env(env), m_fpp_env(env ? env->get_fpp_env() : nullptr), m_fitcc_msgr(env), m_io_std_msgrs{} {
    FTK_IE_UNLESS_TEXT(m_fpp_env != nullptr, "m_fpp_env");
}

FTK_CHANGE_IO_STD_UTIL::~FTK_CHANGE_IO_STD_UTIL() {
    for (FITCC_MSGR*& msgr : m_io_std_msgrs) {
        delete msgr;
        msgr = nullptr;
    }
}

bool FTK_CHANGE_IO_STD_UTIL::change_default_io_std(CDB_ATOM_NODE* atom, DEV_IO_STANDARD_ENUM io_std) {
    FIOMGR_IO_MANAGER* io_manager = FIOMGR_IO_MANAGER::get_manager();
    FTK_IE_UNLESS(io_manager != NULL);
    // Checked before anything else: a standard out of range has no collector and no
    // text, and the pin keeps the standard it has.
    if (!(io_std >= 0 && io_std < DEV_IO_STANDARD_MAX)) {
        FTK_IE("io_std >= 0 && io_std < DEV_IO_STANDARD_MAX");
        return false;
    }
    // A standard the user assigned is left alone silently, with no message.
    if (io_manager->is_io_standard_asgn_specified(atom)) return false;

    const char* name = m_env->get_design()->get_atom_name(static_cast<int>(atom->get_id()));
    if (!io_manager->atom_property_change_allowed_by_qid(atom)) {
        const DEV_IO_STANDARD_ENUM current = CUT_ATOM_IO::get_atom_io_std_using_cga(atom);
        // A frozen pin that already has the requested standard is not a conflict, so no error is
        // filed.
        if (current == io_std) return false;
        m_fitcc_msgr.add_msg(MSG_FTK::E::FTK_CANNOT_CHANGE_TO_IO_STD(name, dstr_get_user_string(current).c_str(),
                                                                      dstr_get_user_string(io_std).c_str()),
                             atom, nullptr);
        return false;
    }

    io_manager->change_io_std(atom, io_std, nullptr);
    FTK_IE_UNLESS(CUT_ATOM_IO::get_atom_io_std_using_cga(atom) == io_std);

    // Bound by reference so the messenger created on the first change to this standard stays in
    // its slot for later changes and for post.
    FITCC_MSGR*& msgr = m_io_std_msgrs[io_std];
    if (msgr == nullptr) msgr = new FITCC_MSGR(m_env);
    msgr->add_msg(MSG_FTK::W::FTK_CHANGED_TO_IO_STD(name, dstr_get_user_string(io_std).c_str()), atom, nullptr);
    m_fpp_env->m_changed = true;
    return true;
}

void FTK_CHANGE_IO_STD_UTIL::post() {
    m_fitcc_msgr.post();

    DEV_IO_STANDARD_DESC* descriptors[DEV_IO_STANDARD_MAX];
    CUT_ATOM_IO::find_default_io_std_descriptor(descriptors, nullptr);
    for (int s = 0; s < DEV_IO_STANDARD_MAX; ++s) {
        FITCC_MSGR* msgr = m_io_std_msgrs[s];
        const size_t count = msgr ? msgr->get_msg_count() : 0;
        if (count == 0) continue;
        // A single change keeps its own warning. For example, three pins moved to one differential
        // standard become one group warning with count 3 and the word differential.
        if (count > 1) {
            const DEV_IO_STANDARD_DESC* io_std_desc = descriptors[s];
            FTK_IE_UNLESS(io_std_desc != NULL);
            const bool differential = io_std_desc->is_valid_bool_enum(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL) &&
                                      io_std_desc->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL);
            msgr->combine_msgs(
                MSG_FTK::W::FTK_CHANGED_TO_IO_STD_GROUP(static_cast<int>(count),
                                                        differential ? "differential" : "single-ended",
                                                        dstr_get_user_string(static_cast<DEV_IO_STANDARD_ENUM>(s)).c_str()),
                nullptr, nullptr);
        }
        msgr->post();
    }
}
