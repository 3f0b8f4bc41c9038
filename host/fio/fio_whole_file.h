// Files written whole or not at all: the text goes into a new file under a hidden
// temporary name beside the target, which takes the target's name only once it is
// complete. A failed or interrupted write leaves the target as it was.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// How a finished file takes its name.
enum FIO_WHOLE_FILE_PLACING {
    // Over whatever stands there; a link there is replaced, never followed.
    FIO_WHOLE_FILE_REPLACE,
    // Over an earlier file that no running writer holds, never over a folder; a link or
    // the like there is replaced. The name is then held (see FIO_CLAIM_SCOPE), so two
    // running writers never both take one name.
    FIO_WHOLE_FILE_CLAIM,
    // Within a claim scope, the name is claimed as above but the file is staged: it
    // stays under its temporary name, what stands at the name stays, and the host's
    // reads of the name (FIO_FILE_AT::see_staged) find the staged file. A file committed
    // at a staged name, however placed, is staged in its stead, as the words to place;
    // one that fails to be written there removes the staged file. The fit's end places
    // the staged files, each at once (fio_place_staged_files); those it does not place
    // are removed and their names keep what they held, as every staged file's does when
    // the scope ends first. Without a scope, as FIO_WHOLE_FILE_CLAIM.
    FIO_WHOLE_FILE_STAGE,
};

// The temporaries of the driver's outputs, of memory files and of dumps begin with these.
extern const char* const FIO_OUTPUT_TEMP_PREFIX;
extern const char* const FIO_MEMORY_FILE_TEMP_PREFIX;
extern const char* const FIO_DUMP_TEMP_PREFIX;

class FIO_WHOLE_FILE {
public:
    FIO_WHOLE_FILE() = default;
    // An unfinished file is abandoned.
    ~FIO_WHOLE_FILE();
    FIO_WHOLE_FILE(const FIO_WHOLE_FILE&) = delete;
    FIO_WHOLE_FILE& operator=(const FIO_WHOLE_FILE&) = delete;

    // Starts `name` (one name, no folder) in the folder `folder`, a descriptor the
    // caller keeps (AT_FDCWD for the working folder): the temporary is named
    // `temp_prefix`, the process id, '_' and a number, and made with `mode`.
    bool open(int folder, const std::string& name, const char* temp_prefix, mode_t mode);
    bool write(const char* data, size_t size);
    // Flushes to disk when `durable`, closes and names the file; false with the
    // reason when any of it fails, the temporary removed. A name this process holds
    // stays held by the new file, whatever the placing.
    bool commit(FIO_WHOLE_FILE_PLACING placing, bool durable);
    // Removes the temporary; the target stays as it was.
    void abandon();

    bool is_open() const { return m_fd >= 0; }
    // The system's error of the failure, 0 for none.
    int error() const { return m_error; }
    std::string reason() const;
    // A commit with FIO_WHOLE_FILE_CLAIM or _STAGE found the name held by another running
    // writer.
    bool name_taken() const { return m_name_taken; }
    // The file's mode, as a replaced file had it.
    void set_mode(mode_t mode);

private:
    bool fail(int error);

    int m_folder = -1;
    int m_fd = -1;
    std::string m_name;
    std::string m_temp;
    int m_error = 0;
    // The folder could not be opened: the reason says so.
    bool m_folder_failed = false;
    bool m_name_taken = false;
    // Begun at a name a file is staged at.
    bool m_at_staged = false;
};

// The system's text for an error number.
std::string fio_error_text(int error);

// Writes `text` whole to the file `path` names, relative to the working folder. Where
// the path names a symbolic link, the file it leads to is replaced (the link is
// resolved once, and the new file is written beside its target), so the link keeps
// working; a hard link to the old file keeps the old text. A file replaced keeps its
// permissions. The text is on disk before it takes the name. A character device (a
// terminal, /dev/null), a FIFO, or a name of the process's own open files (/dev/stdout,
// /dev/stderr, /dev/fd/N) is written into as it is, after what the process wrote to its
// standard streams; a block device or a socket is refused. False with the reason.
bool fio_write_user_file(const std::string& path, const std::string& text, std::string* reason);

// Removes the temporaries killed writers left in `folder` (AT_FDCWD for the working
// folder): regular files named with one of the prefixes above (`only_prefix` alone when
// given), a process id, '_' and a number, of a process that no longer runs. A running
// process's stay. Before this process has begun a file of its own, one with its own id
// is a dead process's that had the same id (a fit in another pid namespace, say).
void fio_remove_dead_temporaries(int folder, const char* only_prefix = nullptr);

// A staged file that could not take its name: its path and the system's reason.
struct FIO_UNPLACED_FILE {
    std::string path;
    std::string reason;
};

// Renames every staged file written again since it was staged over its name, as
// FIO_WHOLE_FILE_CLAIM does (the name stays held while the scope lives), and, with
// `first_writes_too`, the others too (the fit's copies that nothing wrote again); what
// is not placed is removed. The ones that failed, whose names keep what they held. A
// name where nothing stood when it was staged is held from here on only: taken meanwhile
// by another running writer, it fails (EEXIST).
std::vector<FIO_UNPLACED_FILE> fio_place_staged_files(bool first_writes_too);

// Where the file staged at `name` (relative to `folder`, AT_FDCWD for the working
// folder) is: `*staged` is its temporary's name, relative to `folder` as `name` is.
// False when nothing is staged there, or with the system's error in `*error` when the
// folder of the name cannot be looked at (0 otherwise).
bool fio_staged_temporary(int folder, const std::string& name, std::string* staged, int* error);

// While one is alive, a name claimed (FIO_WHOLE_FILE_CLAIM) stays held by this process:
// its file is kept open with an exclusive lock, which a new file at the name takes over
// before it is renamed there. The system drops the locks when the process dies, so a
// killed writer holds nothing. Without a scope a name is held only while it is claimed.
// A scope inside another leaves the names to the outer one; the last one to end removes
// the files still staged (FIO_WHOLE_FILE_STAGE). The database folder's scope holds one.
class FIO_CLAIM_SCOPE {
public:
    FIO_CLAIM_SCOPE();
    ~FIO_CLAIM_SCOPE();
    FIO_CLAIM_SCOPE(const FIO_CLAIM_SCOPE&) = delete;
    FIO_CLAIM_SCOPE& operator=(const FIO_CLAIM_SCOPE&) = delete;
};
