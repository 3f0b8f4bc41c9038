// Catalogue devices a test binary builds once and shares. A device build costs more
// than most tests that read it, so fixtures whose tests leave the device alone take the
// shared one; a test that edits its device (pad or pin data, die data, routing) asks
// for a device of its own.
#pragma once

#include "host/catalogue/catalogue_families.h"
#include "host/dev/dev_enums.h"

class DEV_DEVICE;

enum class FTK_TEST_PART_DEVICE { SHARED, OWN };

// The part's device (the family's default part when `part` is null): built here on the
// first call of the binary, or, with OWN, a new one the caller owns.
DEV_DEVICE* ftk_test_part_device(DEV_FAMILY_ENUM family, const CATALOGUE_PART_DESC* part, FTK_TEST_PART_DEVICE kind);
// The shared device of the part of that name, for a whole fit, which reads its device only.
DEV_DEVICE* ftk_test_shared_part_device(const char* part_name);
// A shared device is never deleted by a fixture.
bool ftk_test_is_shared_device(const DEV_DEVICE* device);
// Deletes the shared devices; the test main calls it after the tests. False when a test
// changed one in a way its summary shows (routing added, die data unloaded).
bool ftk_test_release_shared_devices();
