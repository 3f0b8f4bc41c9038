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

// The path of `file_name` (made safe) in the dump folder, which is created when
// missing. Empty when no file may be written. Names a file; never opens one.
std::string fio_dump_file_path(const std::string& file_name);

// Opens `file_name` (made safe) in the dump folder for writing ("w") or appending ("a"),
// never through a link. Null when it cannot be opened, after a warning (174000) that
// says which file and why: the fit goes on without that dump.
FILE* fio_open_dump_file(const std::string& file_name, bool append);

// Writes `text` whole to the dump file through `fio_open_dump_file`; false when the
// file could not be opened or written.
bool fio_write_dump_file(const std::string& file_name, const std::string& text, bool append);
