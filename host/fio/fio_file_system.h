// Questions about files on disk. A name of the database folder ("db/...") is looked up
// in the folder the fit opened (see fio_db_folder.h).
#pragma once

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
