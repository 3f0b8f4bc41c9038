#include "host/fio/fio_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "host/cfg/cfg.h"

std::string fio_get_dump_dir() {
    const char* folder = cfg_get_value("dump_dir");
    return folder && *folder ? folder : "ftk_dumps";
}

std::string fio_safe_file_name(const std::string& name) {
    std::string safe;
    for (char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        safe += keep ? c : '_';
    }
    while (!safe.empty() && safe[0] == '.') safe.erase(0, 1);
    return safe;
}

std::string fio_dump_file_path(const std::string& file_name) {
    const std::string safe = fio_safe_file_name(file_name);
    if (safe.empty()) return std::string();
    const std::filesystem::path dir(fio_get_dump_dir());
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return std::string();
    return (dir / safe).string();
}

FILE* fio_open_dump_file(const std::string& file_name, bool append) {
    const std::string path = fio_dump_file_path(file_name);
    if (path.empty()) return nullptr;
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return nullptr;
    FILE* file = ::fdopen(fd, append ? "a" : "w");
    if (file == nullptr) ::close(fd);
    return file;
}
