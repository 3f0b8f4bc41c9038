/*
 * Builds catalogue devices for tests. A device is either new on each call, for the caller to own,
 * or kept in a process-wide map keyed by family and part and handed out again on later calls. The
 * summary of each shared device is recorded when it is built. At release it is compared again,
 * every shared device is deleted, and the result tells whether any summary changed.
 */
#include "tests/support/ftk_test_part_device.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_summary.h"
#include "host/dev/dev_device.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

struct SHARED_PART_DEVICE {
    DEV_DEVICE* device = nullptr;
    // What it held when built: a test that added routing or unloaded a part of the die
    // shows at the end of the binary.
    std::string summary;
};

// By family and part name ("" for the default part), so the order of deletion is fixed.
std::map<std::pair<int, std::string>, SHARED_PART_DEVICE>& shared_part_devices() {
    static std::map<std::pair<int, std::string>, SHARED_PART_DEVICE> s_devices;
    return s_devices;
}

DEV_DEVICE* build_part_device(DEV_FAMILY_ENUM family, const CATALOGUE_PART_DESC* part) {
    return part != nullptr ? catalogue_build_device(*part) : catalogue_build_default_device(family);
}

std::string summary_of_part_device(const DEV_DEVICE& device) {
    return catalogue_format_summary(catalogue_summarize(device));
}

}  // namespace

DEV_DEVICE* ftk_test_part_device(DEV_FAMILY_ENUM family, const CATALOGUE_PART_DESC* part, FTK_TEST_PART_DEVICE kind) {
    if (kind == FTK_TEST_PART_DEVICE::OWN) return build_part_device(family, part);
    // A part's own family goes into the key, so the family argument only counts for the default
    // part, which is keyed with an empty name.
    const std::pair<int, std::string> key(part != nullptr ? static_cast<int>(part->family) : static_cast<int>(family),
                                          part != nullptr ? part->name : "");
    // operator[] inserts an empty entry on the first request for a key, and the null device in
    // that entry triggers the single build below.
    SHARED_PART_DEVICE& shared = shared_part_devices()[key];
    if (shared.device == nullptr) {
        shared.device = build_part_device(family, part);
        shared.summary = summary_of_part_device(*shared.device);
    }
    return shared.device;
}

DEV_DEVICE* ftk_test_shared_part_device(const char* part_name) {
    const CATALOGUE_PART_DESC& part = ftk_test_part_named(part_name);
    return ftk_test_part_device(part.family, &part, FTK_TEST_PART_DEVICE::SHARED);
}

// Null is answered at once; any other pointer is found by a linear scan of the map's entries.
bool ftk_test_is_shared_device(const DEV_DEVICE* device) {
    if (device == nullptr) return false;
    for (const auto& entry : shared_part_devices())
        if (entry.second.device == device) return true;
    return false;
}

bool ftk_test_release_shared_devices() {
    bool unchanged = true;
    for (auto& [key, shared] : shared_part_devices()) {
        // A changed summary is reported, but the device is still deleted, so every entry is freed
        // either way.
        if (summary_of_part_device(*shared.device) != shared.summary) {
            std::fprintf(stderr, "a test changed the shared device of %s; it needs a device of its own\n",
                         shared.device->get_name().c_str());
            unchanged = false;
        }
        delete shared.device;
    }
    // Clearing the map drops the pointers just deleted, so a later request builds a device again.
    shared_part_devices().clear();
    return unchanged;
}
