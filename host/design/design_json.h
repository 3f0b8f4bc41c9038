// Designs as JSON text (docs/design-format.md). The writer's text is canonical: reading
// it and writing again gives the same bytes.
#pragma once

#include <string>

#include "host/design/design.h"

// The design, or null with `error` naming the source, the atom and the field at
// fault; nothing of a rejected design survives. `source_name` is the file name (or
// any label) used in errors.
DESIGN* design_read_json_text(const std::string& text, const std::string& source_name, std::string* error);
DESIGN* design_read_json_file(const std::string& path, std::string* error);

// False with `error` when the design cannot be written: an atom without a name, two
// atoms of one name, or a source outside the design.
bool design_write_json_text(const DESIGN& design, std::string* text, std::string* error);
bool design_write_json_file(const DESIGN& design, const std::string& path, std::string* error);
