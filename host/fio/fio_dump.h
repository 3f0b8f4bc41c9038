// The dump folder: the only place debug files are written, and the one writer that
// writes them.
#pragma once

#include <cstdio>
#include <string>

// The folder is the setting "dump_dir" (ftk-fit --dump-dir), default "ftk_dumps".
std::string fio_get_dump_dir();

// `name` reduced to letters, digits, '.', '-' and '_', without leading points; empty
// when nothing is left.
std::string fio_safe_file_name(const std::string& name);

// The path of `file_name` (made safe) in the dump folder. Empty when no file may be
// written. Names a file; never opens or makes one.
std::string fio_dump_file_path(const std::string& file_name);

// Opens `file_name` (made safe) in the dump folder for writing ("w") or appending ("a").
// A file written whole is a new file under a temporary name, renamed over the name when
// it is closed complete, so a link, a FIFO or any other file standing there is replaced
// and never opened, and the name never holds half a dump. An appended file must be a
// regular file with one link, and is looked at before it is opened. Null when it cannot
// be opened, after a warning (174000) that says which file and why: the fit goes on
// without that dump. A write that fails (a full disk, a size limit), or a close while an
// internal error stops the fit, leaves the name as it was (the appended file as it was
// before the open) and posts the warning once, at the close.
FILE* fio_open_dump_file(const std::string& file_name, bool append);

// Writes `text` whole to the dump file through `fio_open_dump_file`; false when the
// file could not be opened or written.
bool fio_write_dump_file(const std::string& file_name, const std::string& text, bool append);

// Removes the temporary files that fits no longer running left in the dump folder.
void fio_remove_leftover_dumps();

// While one is alive, the dump folder is opened once, at the first dump, and every
// later dump is made in that folder, whatever stands at its path by then; a folder that
// is itself a link is followed that once. Without one, each dump opens the folder anew.
// A scope inside another leaves the folder to the outer one. The host's fitter run
// holds one, so nothing stays open after a fit.
class FIO_DUMP_FOLDER_SCOPE {
public:
    FIO_DUMP_FOLDER_SCOPE();
    ~FIO_DUMP_FOLDER_SCOPE();
    FIO_DUMP_FOLDER_SCOPE(const FIO_DUMP_FOLDER_SCOPE&) = delete;
    FIO_DUMP_FOLDER_SCOPE& operator=(const FIO_DUMP_FOLDER_SCOPE&) = delete;
};
