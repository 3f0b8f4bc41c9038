/*
 * Holds owned message pointers in the order they were added. add_msg drops null messages and
 * attaches atom locations, and combine_msgs either merges duplicates or gathers every message
 * under one group. post and take_all_messages empty the collector; clear or the destructor deletes
 * whatever is left.
 */
#include "host/fitcc/fitcc_msgr.h"

#include <algorithm>

#include "host/cdb/cdb_atom_node.h"
#include "host/msg/msg.h"

FITCC_MSGR::FITCC_MSGR(FITCC_ENV* env) : m_env(env) {}

FITCC_MSGR::~FITCC_MSGR() { clear(); }

void FITCC_MSGR::add_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom1, const CDB_ATOM_NODE* atom2) {
    // A null pointer is ignored, while a null message object is deleted here because the collector
    // owns what it is given.
    if (msg == nullptr) return;
    if (msg->is_null()) {
        delete msg;
        return;
    }
    add_atom_location_to_msg(msg, atom1);
    add_atom_location_to_msg(msg, atom2);
    m_msgs.push_back(msg);
}

void FITCC_MSGR::add_atom_location_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom) {
    if (msg == nullptr || atom == nullptr || msg->is_null()) return;
    msg->add_atom_location(atom->get_id(), atom->get_string_hpath());
}

// Two messages are duplicates when number, type and text all match; the first one is kept. For
// example, three such messages with atoms 1, 2 and 1 leave one message with atoms 1 and 2.
void FITCC_MSGR::combine_msgs() {
    FITCC_MSG_VECTOR kept;
    for (MSG_POST* msg : m_msgs) {
        MSG_POST* same = nullptr;
        for (MSG_POST* earlier : kept) {
            if (earlier->get_number() == msg->get_number() && earlier->get_type() == msg->get_type() &&
                earlier->text() == msg->text()) {
                same = earlier;
                break;
            }
        }
        if (same == nullptr) {
            kept.push_back(msg);
            continue;
        }
        const MSG_RECORD record = msg->to_record();
        for (size_t i = 0; i < record.atom_ids.size(); ++i) {
            // The list is fetched afresh on each pass, so atoms added in this loop are seen and a
            // repeated id is added only once.
            const std::vector<unsigned>& have = same->atom_ids();
            if (std::find(have.begin(), have.end(), record.atom_ids[i]) == have.end()) {
                same->add_atom_location(record.atom_ids[i], record.atom_names[i]);
            }
        }
        // Its atoms now live in the kept message, so the duplicate is deleted.
        delete msg;
    }
    m_msgs.swap(kept);
}

void FITCC_MSGR::combine_msgs(MSG_POST* group, const CDB_ATOM_NODE* atom1, const CDB_ATOM_NODE* atom2) {
    // The messages are taken out first, so on a null group they are deleted and none stay held.
    FITCC_MSG_VECTOR held = take_all_messages();
    if (group == nullptr || group->is_null()) {
        mem_stl_delete_all_pointers(held);
        delete group;
        return;
    }
    for (MSG_POST* msg : held) group->add_sub_message(msg);
    add_msg(group, atom1, atom2);
}

void FITCC_MSGR::splice(FITCC_MSGR& other) {
    // Splicing a collector into itself would insert its own range and then clear it, so it is
    // refused.
    if (&other == this) return;
    m_msgs.insert(m_msgs.end(), other.m_msgs.begin(), other.m_msgs.end());
    other.m_msgs.clear();
}

FITCC_MSG_VECTOR FITCC_MSGR::take_all_messages() {
    FITCC_MSG_VECTOR taken;
    // Swapping hands over the pointers without copying and leaves m_msgs empty.
    taken.swap(m_msgs);
    return taken;
}

void FITCC_MSGR::clear() { mem_stl_delete_all_pointers(m_msgs); }

void FITCC_MSGR::post() {
    // The messages are taken out before posting, so the collector is empty afterwards; this code
    // does not delete the posted messages.
    FITCC_MSG_VECTOR msgs = take_all_messages();
    for (MSG_POST* msg : msgs) msg->post();
}
