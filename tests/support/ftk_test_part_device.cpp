#include "tests/support/ftk_test_part_device.h"

#include <map>
#include <string>
#include <utility>

#include "host/catalogue/catalogue_default_part.h"
#include "host/dev/dev_device.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

// By family and part name ("" for the default part), so the order of deletion is fixed.
std::map<std::pair<int, std::string>, DEV_DEVICE*>& shared_part_devices() {
    static std::map<std::pair<int, std::string>, DEV_DEVICE*> s_devices;
    return s_devices;
}

DEV_DEVICE* build_part_device(DEV_FAMILY_ENUM family, const CATALOGUE_PART_DESC* part) {
    return part != nullptr ? catalogue_build_device(*part) : catalogue_build_default_device(family);
}

}  // namespace

DEV_DEVICE* ftk_test_part_device(DEV_FAMILY_ENUM family, const CATALOGUE_PART_DESC* part, FTK_TEST_PART_DEVICE kind) {
    if (kind == FTK_TEST_PART_DEVICE::OWN) return build_part_device(family, part);
    const std::pair<int, std::string> key(part != nullptr ? static_cast<int>(part->family) : static_cast<int>(family),
                                          part != nullptr ? part->name : "");
    DEV_DEVICE*& device = shared_part_devices()[key];
    if (device == nullptr) device = build_part_device(family, part);
    return device;
}

DEV_DEVICE* ftk_test_shared_part_device(const char* part_name) {
    const CATALOGUE_PART_DESC& part = ftk_test_part_named(part_name);
    return ftk_test_part_device(part.family, &part, FTK_TEST_PART_DEVICE::SHARED);
}

bool ftk_test_is_shared_device(const DEV_DEVICE* device) {
    if (device == nullptr) return false;
    for (const auto& entry : shared_part_devices())
        if (entry.second == device) return true;
    return false;
}

void ftk_test_release_shared_devices() {
    for (auto& entry : shared_part_devices()) {
        delete entry.second;
        entry.second = nullptr;
    }
    shared_part_devices().clear();
}
