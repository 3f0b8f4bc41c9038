/*
 * Owns the device's pads and I/O standard descriptors, which it creates and releases. It also
 * keeps a pad-to-GID index that runs both ways. add_pad gives each pad its index as its id.
 * set_pad_global_id keeps the hash map and the id-indexed vector inverse to each other and copies
 * the GID into the pad's own data.
 */
#include "host/dev/dev_pad_info.h"

DEV_PAD_INFO::~DEV_PAD_INFO() {
    mem_stl_delete_all_pointers(m_pads);
    mem_stl_delete_all_pointers(m_io_standard_descs);
}

DEV_PAD* DEV_PAD_INFO::get_pad(int index) const {
    if (index < 0 || index >= get_number_of_pads()) return nullptr;
    return m_pads[index];
}

// An unknown GID reaches get_pad as DEV_ILLEGAL_PAD_ID.
DEV_PAD* DEV_PAD_INFO::get_pad_by_global_id(DEV_GLOBAL_ID gid) const { return get_pad(get_pad_id_by_global_id(gid)); }

int DEV_PAD_INFO::get_pad_id_by_global_id(DEV_GLOBAL_ID gid) const {
    auto it = m_pad_by_gid.find(gid);
    return it == m_pad_by_gid.end() ? DEV_ILLEGAL_PAD_ID : it->second;
}

DEV_GLOBAL_ID DEV_PAD_INFO::get_global_id_of_pad(int pad_id) const {
    // The vector only grows when a GID is set, so it can be shorter than the pad list. With five
    // pads and only pad 2 given a GID, it has size 3: pads 0 and 1 read as illegal, and pad 4
    // falls outside it.
    if (pad_id < 0 || static_cast<size_t>(pad_id) >= m_gid_of_pad.size()) return DEV_ILLEGAL_GLOBAL_ID;
    return m_gid_of_pad[static_cast<size_t>(pad_id)];
}

DEV_IO_STANDARD_DESC* DEV_PAD_INFO::get_default_desc_for_io_standard(DEV_IO_STANDARD_ENUM standard) const {
    for (DEV_IO_STANDARD_DESC* desc : m_io_standard_descs) {
        if (desc->get_io_standard() == standard) return desc;
    }
    return nullptr;
}

DEV_PAD* DEV_PAD_INFO::add_pad() {
    // The id is the count taken before the push, so the third pad added gets id 2, which matches
    // its index.
    DEV_PAD* pad = new DEV_PAD(get_number_of_pads());
    m_pads.push_back(pad);
    return pad;
}

void DEV_PAD_INFO::set_pad_global_id(DEV_PAD* pad, DEV_GLOBAL_ID gid) {
    // The pad must belong to this table, must not already have a GID, and the GID must not belong
    // to another pad.
    DEV_IE_UNLESS(pad != nullptr && get_pad(pad->get_id()) == pad);
    DEV_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
    DEV_IE_UNLESS(!pad->is_valid_int_enum(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
    DEV_IE_UNLESS(m_pad_by_gid.count(gid) == 0);
    pad->edit_data().set_int(DEV_PAD_INT_ELEMENT_GLOBAL_ID, static_cast<int>(gid));
    m_pad_by_gid[gid] = pad->get_id();
    if (m_gid_of_pad.size() <= static_cast<size_t>(pad->get_id()))
        m_gid_of_pad.resize(static_cast<size_t>(pad->get_id()) + 1, DEV_ILLEGAL_GLOBAL_ID);
    m_gid_of_pad[static_cast<size_t>(pad->get_id())] = gid;
}

DEV_IO_STANDARD_DESC* DEV_PAD_INFO::add_io_standard_desc(DEV_IO_STANDARD_ENUM standard, const std::string& name) {
    DEV_IE_UNLESS(standard > DEV_IO_STANDARD_INVALID && standard < DEV_IO_STANDARD_MAX);
    // One descriptor per standard, which is why the lookup can return its first match.
    DEV_IE_UNLESS(get_default_desc_for_io_standard(standard) == nullptr);
    DEV_IO_STANDARD_DESC* desc = new DEV_IO_STANDARD_DESC(standard, name);
    m_io_standard_descs.push_back(desc);
    return desc;
}
