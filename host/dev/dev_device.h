// A device of the database: what it is, its die, its pads and its package.
#pragma once

#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_pkg_info.h"

class DEV_DEVICE {
public:
    MEM_CLASS_NEW_DELETE(DEV_DEVICE)

    // Takes ownership of the four parts.
    DEV_DEVICE(DEV_BASIC_INFO* basic_info, DEV_DIE_INFO* die_info, DEV_PAD_INFO* pad_info, DEV_PKG_INFO* pkg_info);
    ~DEV_DEVICE();
    DEV_DEVICE(const DEV_DEVICE&) = delete;
    DEV_DEVICE& operator=(const DEV_DEVICE&) = delete;

    DEV_BASIC_INFO* get_basic_info() const { return m_basic_info; }
    DEV_DIE_INFO* get_die_info() const { return m_die_info; }
    DEV_PAD_INFO* get_pad_info() const { return m_pad_info; }
    DEV_PKG_INFO* get_pkg_info() const { return m_pkg_info; }
    const std::string& get_name() const { return m_basic_info->get_device_name(); }

private:
    DEV_BASIC_INFO* m_basic_info;
    DEV_DIE_INFO* m_die_info;
    DEV_PAD_INFO* m_pad_info;
    DEV_PKG_INFO* m_pkg_info;
};
