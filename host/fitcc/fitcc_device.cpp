#include "host/fitcc/fitcc_device.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"

FITCC_DEVICE::FITCC_DEVICE(DEV_DEVICE* device) : m_device(device) {
    if (device == nullptr) MSG_INTERNAL_ERROR::report("device != NULL", "FITCC", __FILE__, __LINE__);
}

int FITCC_DEVICE::get_nx() const { return m_device->get_die_info()->get_dygr_die_info()->get_place_info()->get_nx(); }

int FITCC_DEVICE::get_ny() const { return m_device->get_die_info()->get_dygr_die_info()->get_place_info()->get_ny(); }

DEV_ELEMENT_ENUM FITCC_DEVICE::get_element_enum(DEV_GLOBAL_ID gid) const {
    return m_device->get_die_info()->get_dygr_die_info()->get_element_enum(gid);
}

DEV_GLOBAL_ID FITCC_DEVICE::get_gid_for_atom(const CDB_ATOM_NODE* atom, int x, int y, int sub_location) const {
    if (atom == nullptr || atom->get_dev_element_enum() == DEV_ELEMENT_INVALID) return DEV_ILLEGAL_GLOBAL_ID;
    return m_device->get_die_info()->get_dygr_die_info()->get_place_info()->get_global_id(atom->get_dev_element_enum(),
                                                                                          x, y, sub_location);
}
