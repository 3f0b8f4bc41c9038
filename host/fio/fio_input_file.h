// Files the user names as input (a design, a settings file), read whole before the fit
// with a bound far above any real one's, so that /dev/zero or a runaway writer is
// refused instead of filling the memory. A FIFO, a terminal or /dev/stdin is read until
// its writer closes it, as a file.
#pragma once

#include <cstddef>
#include <string>

enum FIO_INPUT_STATUS {
    FIO_INPUT_OK,
    FIO_INPUT_FOLDER,         // the name is a folder
    FIO_INPUT_NOT_OPENED,     // the system refused to open it: `error`
    FIO_INPUT_NOT_READ,       // the system refused a read: `error`
    FIO_INPUT_TOO_LARGE,      // more than the file bound
    FIO_INPUT_LINE_TOO_LONG,  // line `line` is longer than the line bound
};

struct FIO_INPUT_LIMITS {
    size_t file;
    // 0: no bound but the file's (a design may be one line).
    size_t line;
};

struct FIO_INPUT_RESULT {
    FIO_INPUT_STATUS status = FIO_INPUT_OK;
    int error = 0;
    // Lines read whole before the failure; the line at fault is the next one.
    size_t lines = 0;
};

// Reads the file `path` names (links followed) into `*text`; what went wrong in the
// result, `*text` then holding what was read.
FIO_INPUT_RESULT fio_read_input_file(const std::string& path, const FIO_INPUT_LIMITS& limits, std::string* text);

// Why a read failed, for a line "<path>: <why>": "cannot open the file: <system's
// reason>", "cannot read the file[ after line N]: <system's reason>", "is larger than N
// bytes", "line N is longer than N bytes"; "is a folder", which callers say better.
std::string fio_input_failure_text(const FIO_INPUT_RESULT& result, const FIO_INPUT_LIMITS& limits);
