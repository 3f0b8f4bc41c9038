// The embedded default design of each family, as JSON text read through the same
// reader as any design file.
#pragma once

#include "host/design/design.h"

// Null for a family without a default design.
const char* design_default_json_text(DEV_FAMILY_ENUM family);
// A new design read from that text; null for a family without one. Text that does not
// read is an internal error.
DESIGN* design_create_default(DEV_FAMILY_ENUM family);
