#include "host/fio/fio_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "host/cfg/cfg.h"
#include "host/fio/fio_msgs.h"

namespace {

void fio_warn_not_written(const std::string& name, const std::string& reason) {
    fio_msg_dump_not_written(name.c_str(), reason.c_str())->post();
}

std::string fio_open_failure_reason(int error) {
    // O_NOFOLLOW answers a link in the last component with ELOOP.
    if (error == ELOOP) return "a symbolic link stands at its path in the dump folder";
    return std::error_code(error, std::generic_category()).message();
}

}  // namespace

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
    const std::string safe = fio_safe_file_name(file_name);
    if (safe.empty()) {
        fio_warn_not_written(file_name, "its name keeps no character a file name may hold");
        return nullptr;
    }
    const std::string path = fio_dump_file_path(safe);
    if (path.empty()) {
        fio_warn_not_written(safe, "the dump folder " + fio_get_dump_dir() + " cannot be created");
        return nullptr;
    }
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        fio_warn_not_written(path, fio_open_failure_reason(errno));
        return nullptr;
    }
    FILE* file = ::fdopen(fd, append ? "a" : "w");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        fio_warn_not_written(path, fio_open_failure_reason(error));
    }
    return file;
}

bool fio_write_dump_file(const std::string& file_name, const std::string& text, bool append) {
    FILE* file = fio_open_dump_file(file_name, append);
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}
