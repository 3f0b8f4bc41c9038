// Questions about files on disk. A name of the database folder ("db/...") is looked up
// in the folder the fit opened (see fio_db_folder.h); a name a file is staged at
// (FIO_WHOLE_FILE_STAGE) is that file to `exists` and `same_file`.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

class FIO_FILE_SYSTEM {
public:
    // Whether something, a link included, has the name.
    static bool exists(const std::string& name);
    // Whether both names reach one existing file, through links or other spellings.
    static bool same_file(const std::string& name, const std::string& other);
    // Removes what has the name (a link, not what it leads to; never a folder); false
    // when nothing was removed.
    static bool remove(const std::string& name);
};

// What stands at a name of mode `mode` instead of a regular file ("a symbolic link",
// "a FIFO", ...); null for a regular file.
const char* fio_kind_of_non_file(mode_t mode);

// A test's hook, run before each read of a file's text through the host with the name
// as given, so that a test can change a file between two reads; none by default.
void fio_set_read_hook(std::function<void(const std::string& name)> hook);
void fio_before_read(const std::string& name);
