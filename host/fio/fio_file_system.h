// Questions about files on disk.
#pragma once

#include <string>

class FIO_FILE_SYSTEM {
public:
    // Whether something, a link included, has the name.
    static bool exists(const std::string& name);
};
