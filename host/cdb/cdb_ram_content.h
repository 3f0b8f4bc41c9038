// A RAM slice's initial contents from a memory-initialisation file.
#pragma once

#include <string>

class FIO_PATH;
class HDB_INSTANCE_NAME;
class HDB_CMP_ACTION_PT_INSTANCE;
class MSG_LOCATION;
class YTL_BOOL_VECTOR;

// Fills `bits` (address-major, `data_width` bits per address) from the file `path`
// names, else `file_name`: bit b of address a, for a from `first_address` to
// `last_address` and b below `data_width`, is bit (`first_bit_number` + b) of word a,
// counted from the word's right end; bits past a word's left end or past the file's
// last word stay as they are. The depth, logical width, names, location, action,
// interleaving and the two switches are accepted for the callers' sake. False, with
// `error` (when given) saying why, for a null vector, a file that cannot be read (the
// system's reason when it refused), or an address whose bits lie past the vector's
// end; the bits filled before stay.
bool cdb_set_ram_content(YTL_BOOL_VECTOR* bits, const FIO_PATH* path, const char* file_name, int first_address,
                         int last_address, int first_bit_number, int logical_depth, int logical_width,
                         const HDB_INSTANCE_NAME* instance_name, const MSG_LOCATION* location,
                         const HDB_CMP_ACTION_PT_INSTANCE* action, int data_width, int interleave_width,
                         int interleave_offset, bool for_fitter, bool quiet, std::string* error);
