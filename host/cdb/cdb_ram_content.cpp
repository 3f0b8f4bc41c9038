/*
 * Reads a memory-initialisation file through MIO_FILE and copies a slice of each word's bits into
 * a flat, address-major bit vector. The function checks the vector, reads the file, takes its data
 * words as character strings, then walks the addresses and the bits within each word.
 */
#include "host/cdb/cdb_ram_content.h"

#include "h/ytl_bool_vector_sys.h"
#include "host/fio/fio_path.h"
#include "host/mio/mio_file.h"

bool cdb_set_ram_content(YTL_BOOL_VECTOR* bits, const FIO_PATH* path, const char* file_name, int first_address,
                         int last_address, int first_bit_number, int logical_depth, int logical_width,
                         const HDB_INSTANCE_NAME* instance_name, const MSG_LOCATION* location,
                         const HDB_CMP_ACTION_PT_INSTANCE* action, int data_width, int interleave_width,
                         int interleave_offset, bool for_fitter, bool quiet, std::string* error) {
    (void)logical_depth, (void)logical_width, (void)instance_name, (void)location, (void)action;
    (void)interleave_width, (void)interleave_offset, (void)quiet;
    // Every refusal goes through here, so `error` is written only on failure and only when it is
    // given.
    auto fail = [error](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (bits == nullptr) return fail("no bit vector");
    // A given path wins over `file_name`; with neither, the name is the empty string and the read
    // decides.
    const std::string name = path != nullptr ? path->fullpath() : (file_name != nullptr ? file_name : "");
    MIO_FILE file(for_fitter);
    file.set_file_type(MIO_FILE_TYPE_MIF);
    file.set_file_name(name);
    // An empty read error is treated as a file in the wrong format rather than one the system
    // refused to open.
    if (!file.read_file(0, 0))
        return fail(file.get_read_error().empty() ? "the file does not read as a memory file"
                                                  : "the file can't be read: " + file.get_read_error());
    MIO_WORD_VECTOR words;
    file.get_data_words(&words);
    const int word_size = file.get_word_size();
    // These checks come after the read, so a negative bound still costs a file read. They keep the
    // word index and bit positions non-negative.
    if (first_address < 0 || data_width < 0 || first_bit_number < 0) return fail("negative slice bounds");
    // Stops at `last_address` or at the file's last word, whichever comes first. A `last_address`
    // below `first_address` copies nothing and still succeeds.
    for (long address = first_address; address <= last_address && address < static_cast<long>(words.size());
         ++address) {
        const std::string& word = words[static_cast<size_t>(address)];
        for (int b = 0; b < data_width; ++b) {
            // For example, with data_width 8, address 3 and b 2, the index is 26.
            const long index = address * data_width + b;
            if (index >= static_cast<long>(bits->size())) return fail("address past the end of the contents");
            // A first bit near the int limit must not wrap round into the word.
            const long long position = static_cast<long long>(first_bit_number) + b;
            // Words are stored leftmost character first, so position 0 is the last character. With
            // word_size 8, position 0 reads word[7] and position 7 reads word[0].
            if (position >= word_size) continue;
            (*bits)[static_cast<int>(index)] = word[static_cast<size_t>(word_size - 1 - position)] == '1';
        }
    }
    return true;
}
