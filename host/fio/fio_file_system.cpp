#include "host/fio/fio_file_system.h"

#include <sys/stat.h>

bool FIO_FILE_SYSTEM::exists(const std::string& name) {
    struct stat info;
    return !name.empty() && ::lstat(name.c_str(), &info) == 0;
}
