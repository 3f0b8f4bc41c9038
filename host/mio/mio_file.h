// Memory-initialisation files, read and written. The text format (docs/memory-file-format.md):
// a first line with the word size and the word count, then one word per line, each
// exactly word-size characters '0' or '1', most significant bit first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/mem/mem.h"

enum MIO_FILE_TYPES : int {
    MIO_FILE_TYPE_NONE = 0,
    MIO_FILE_TYPE_MIF = 1,
};

enum MIO_RADIXES : int {
    MIO_RADIX_BIN = 0,
    MIO_RADIX_OCT = 1,
    MIO_RADIX_HEX = 2,
    MIO_RADIX_DEC = 3,
};

// Why the last read failed.
enum MIO_READ_STATUS : int {
    MIO_READ_OK = 0,
    MIO_READ_NO_NAME,        // no file name or no file type is set
    MIO_READ_MISSING,        // nothing of that name exists
    MIO_READ_NOT_A_FILE,     // the name is a folder or another non-regular file
    MIO_READ_UNREADABLE,     // the system refused to open or read it: `get_read_error` says why
    MIO_READ_TOO_LARGE,      // the file holds more than MIO_MAX_FILE_BYTES
    MIO_READ_EMPTY,          // the file holds nothing, not even a first line
    MIO_READ_BAD_HEADER,     // the first line is not a word size and a word count
    MIO_READ_BAD_WORD_LENGTH,
    MIO_READ_BAD_WORD_CHARACTER,
    MIO_READ_WRONG_WORD_COUNT,
};

// Far above any real memory file's size.
constexpr size_t MIO_MAX_FILE_BYTES = size_t{256} << 20;

// How the last write ended.
enum MIO_WRITE_STATUS : int {
    MIO_WRITE_OK = 0,
    MIO_WRITE_NOT_READY,   // no name, no file type, or words that do not match the shape
    MIO_WRITE_NAME_TAKEN,  // `write_claimed_file` found the name held by another writer
    MIO_WRITE_FAILED,      // the system refused: `get_write_error` says why
};

using MIO_WORD_VECTOR = std::vector<std::string, MEM_STL_ALLOCATOR<std::string>>;

class MIO_FILE {
public:
    MEM_CLASS_NEW_DELETE(MIO_FILE)

    // `for_fitter` only records who opened the file.
    explicit MIO_FILE(bool for_fitter);
    MIO_FILE(const MIO_FILE&) = delete;
    MIO_FILE& operator=(const MIO_FILE&) = delete;

    void set_file_type(MIO_FILE_TYPES type) { m_file_type = type; }
    // A relative name is read from the working folder; a name of the database folder
    // ("db/...") from the folder the fit opened.
    void set_file_name(const std::string& name) { m_file_name = name; }
    void set_address_radix(MIO_RADIXES radix) { m_address_radix = radix; }
    void set_memory_radix(MIO_RADIXES radix) { m_memory_radix = radix; }

    const char* get_file_name() const { return m_file_name.c_str(); }

    // A name and a file type are set.
    bool can_proceed_with_read() const;
    // Reads the whole file; the arguments, a first and a last address, are accepted for
    // the callers' sake and ignored. False, keeping nothing of the file, when it is
    // missing, unreadable or malformed.
    bool read_file(int first_address, int last_address);
    // Of the last read: why it failed, the line (from 1) at fault for a word of the
    // wrong length or characters, and for a wrong count the word lines found and the
    // count of the first line.
    MIO_READ_STATUS get_read_status() const { return m_read_status; }
    int get_read_error_line() const { return m_read_error_line; }
    int get_read_words_found() const { return m_read_words_found; }
    int get_read_words_expected() const { return m_read_words_expected; }
    // The system's reason of the last read's failure to find, open or read the file;
    // empty when the system refused nothing.
    const std::string& get_read_error() const { return m_read_error; }

    // Of the last successful read (or as set since); 0 before either.
    int get_word_size() const { return m_word_size; }
    int get_number_of_words() const { return static_cast<int>(m_words.size()); }
    // Replaces `words` with the words read; false for a null list.
    bool get_data_words(MIO_WORD_VECTOR* words) const;

    // The shape of the words to write; a read sets it to the file's.
    void set_number_of_words(int count) { m_number_of_words = count; }
    void set_word_size(int word_size) { m_word_size = word_size; }
    // False, keeping the words held, for a null list or words that do not match the
    // shape set: as many as the number of words, each word-size characters '0' or '1'.
    // Once taken they are also the words `get_data_words` gives.
    bool set_data_words(const MIO_WORD_VECTOR* words);
    // A name and a file type are set and the words held match the shape.
    bool can_proceed_with_write() const;
    // Writes the words to the name: into a temporary file created new beside it, then,
    // once it is complete, renamed over the name, so a link there is replaced, never
    // followed, and a failed write leaves what stood there as it was. The database
    // folder is created when missing; a missing folder elsewhere fails the write.
    bool write_file();
    // As `write_file`, but over an earlier file only where no other running writer holds
    // the name, and never over a folder; the name is then held by this process (see
    // FIO_CLAIM_SCOPE), so two writers never both take one name. False with
    // MIO_WRITE_NAME_TAKEN when another writer holds it. Within a claim scope the file
    // is staged (FIO_WHOLE_FILE_STAGE): reads of the name find it, but it takes the
    // name only as the words of the next `write_file` there, all at once; the scope
    // ending first removes it and leaves the earlier file.
    bool write_claimed_file();
    MIO_WRITE_STATUS get_write_status() const { return m_write_status; }
    // Why the last write failed, as the system says it; empty after a success.
    const std::string& get_write_error() const { return m_write_error; }

private:
    bool m_for_fitter;
    MIO_FILE_TYPES m_file_type = MIO_FILE_TYPE_NONE;
    std::string m_file_name;
    MIO_RADIXES m_address_radix = MIO_RADIX_HEX;
    MIO_RADIXES m_memory_radix = MIO_RADIX_BIN;
    int m_word_size = 0;
    MIO_WORD_VECTOR m_words;
    int m_number_of_words = 0;
    MIO_READ_STATUS m_read_status = MIO_READ_OK;
    int m_read_error_line = 0;
    int m_read_words_found = 0;
    int m_read_words_expected = 0;
    std::string m_read_error;
    MIO_WRITE_STATUS m_write_status = MIO_WRITE_OK;
    std::string m_write_error;

    bool read_failed(MIO_READ_STATUS status, int line = 0);
    bool write(bool claim);
};
