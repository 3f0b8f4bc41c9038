#include "host/dev/dev_device.h"

DEV_DEVICE::DEV_DEVICE(DEV_BASIC_INFO* basic_info, DEV_DIE_INFO* die_info, DEV_PAD_INFO* pad_info,
                       DEV_PKG_INFO* pkg_info)
    : m_basic_info(basic_info), m_die_info(die_info), m_pad_info(pad_info), m_pkg_info(pkg_info) {
    DEV_IE_UNLESS(m_basic_info != nullptr && m_die_info != nullptr && m_pad_info != nullptr && m_pkg_info != nullptr);
}

DEV_DEVICE::~DEV_DEVICE() {
    // The die refers to the element descriptions of the basic information.
    delete m_die_info;
    delete m_pad_info;
    delete m_pkg_info;
    delete m_basic_info;
}
