// Designs as JSON text (docs/design-format.md). The writer's text is canonical: reading
// it and writing again gives the same bytes.
#pragma once

#include <cstddef>
#include <string>

#include "host/design/design.h"

// What a read asks of the atoms beyond the format: a netlist holds the pairs every
// synthesized netlist holds (design_netlist_check.h); a fragment of primitives, as the
// format's own tests read them one by one, need not.
enum DESIGN_READ_SCOPE { DESIGN_READ_NETLIST, DESIGN_READ_FRAGMENT };

// The design, or null with `error` naming the source, the atom and the field at
// fault; nothing of a rejected design survives. `source_name` is the file name (or
// any label) used in errors.
DESIGN* design_read_json_text(const std::string& text, const std::string& source_name, std::string* error,
                              DESIGN_READ_SCOPE scope = DESIGN_READ_NETLIST);
// The text of the design file `path` names, read whole (a FIFO or /dev/stdin until
// its writer closes it); false with `error` naming the file and why: a folder, a read
// the system refused (with its reason), or more text than DESIGN_JSON_MAX_FILE_BYTES.
bool design_read_json_source(const std::string& path, std::string* text, std::string* error);
DESIGN* design_read_json_file(const std::string& path, std::string* error);

// Far above the largest design's file (x64 parts).
constexpr size_t DESIGN_JSON_MAX_FILE_BYTES = size_t{256} << 20;

// False with `error` when the design cannot be written: an atom without a name, two
// atoms of one name, or a source outside the design.
bool design_write_json_text(const DESIGN& design, std::string* text, std::string* error);
bool design_write_json_file(const DESIGN& design, const std::string& path, std::string* error);
