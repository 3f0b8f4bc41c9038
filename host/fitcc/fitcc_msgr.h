// A collector of messages that are posted together. It owns the messages it holds.
#pragma once

#include <vector>

#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class FITCC_ENV;
class MSG_POST;

using FITCC_MSG_VECTOR = std::vector<MSG_POST*, MEM_STL_ALLOCATOR<MSG_POST*>>;

class FITCC_MSGR {
public:
    MEM_CLASS_NEW_DELETE(FITCC_MSGR)

    explicit FITCC_MSGR(FITCC_ENV* env);
    // Deletes what it still holds, unposted.
    ~FITCC_MSGR();
    FITCC_MSGR(const FITCC_MSGR&) = delete;
    FITCC_MSGR& operator=(const FITCC_MSGR&) = delete;

    // Takes the message over, with the atoms (either may be null) as its locations. A
    // null message (a suppressed number) is deleted.
    void add_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom1 = nullptr, const CDB_ATOM_NODE* atom2 = nullptr);
    static void add_atom_location_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom);
    // Messages of one number and text become the first of them, with the atoms of
    // the others added.
    void combine_msgs();
    // Every held message becomes, in order, a sub-message of `group`, which is then the
    // only message held, with the atoms (either may be null) as its locations. A null
    // group (a suppressed number) drops them all.
    void combine_msgs(MSG_POST* group, const CDB_ATOM_NODE* atom1, const CDB_ATOM_NODE* atom2);
    // Moves the messages of `other` to the end of this one.
    void splice(FITCC_MSGR& other);
    // Hands the messages over, in order; the collector is empty afterwards.
    FITCC_MSG_VECTOR take_all_messages();
    void clear();
    // Posts the messages in order; the collector is empty afterwards.
    void post();

    size_t get_msg_count() const { return m_msgs.size(); }
    const FITCC_MSG_VECTOR& get_msgs() const { return m_msgs; }
    FITCC_ENV* get_env() const { return m_env; }

private:
    FITCC_ENV* m_env;
    FITCC_MSG_VECTOR m_msgs;
};
