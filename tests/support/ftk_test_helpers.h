// Small helpers tests of several folders share: devices and designs.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/design/design.h"
#include "host/design/design_json.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"

// The family's default part from the catalogue, owned by the caller.
inline std::unique_ptr<DEV_DEVICE> ftk_test_default_device(DEV_FAMILY_ENUM family, int size = 1) {
    return std::unique_ptr<DEV_DEVICE>(catalogue_build_default_device(family, size));
}

// The design as JSON text; a failed write fails the test.
inline std::string ftk_test_design_json(const DESIGN& design) {
    std::string text;
    std::string error;
    EXPECT_TRUE(design_write_json_text(design, &text, &error)) << error;
    return text;
}

// A device with nothing on it, selected while the object lives.
class FTK_TEST_SCOPED_DEVICE {
public:
    explicit FTK_TEST_SCOPED_DEVICE(DEV_FAMILY_ENUM family, DEV_PART_ENUM part = DEV_PART_INVALID,
                                    DEV_DEVICE_ENUM device = 0) {
        CATALOGUE_PART desc;
        desc.family = family;
        desc.part = part;
        desc.device = device;
        desc.name = "UTILS";
        desc.nx = 1;
        desc.ny = 1;
        CATALOGUE_BUILDER builder(desc);
        m_device = builder.finish();
        DMGR_UTILITY::set_current_device(m_device);
    }
    ~FTK_TEST_SCOPED_DEVICE() {
        DMGR_UTILITY::set_current_device(nullptr);
        delete m_device;
    }
    FTK_TEST_SCOPED_DEVICE(const FTK_TEST_SCOPED_DEVICE&) = delete;
    FTK_TEST_SCOPED_DEVICE& operator=(const FTK_TEST_SCOPED_DEVICE&) = delete;

private:
    DEV_DEVICE* m_device = nullptr;
};

inline constexpr DEV_FAMILY_ENUM FTK_TEST_FAMILIES[] = {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL};

// The catalogue part of that name; an unknown name fails the test.
inline const CATALOGUE_PART_DESC& ftk_test_part_named(const char* name) {
    const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name(name);
    EXPECT_NE(part, nullptr) << name;
    return *part;
}
