// The channel-map memory file of a reconfiguration controller: its word formats, the
// value tables the words carry and the names of its copies.
#pragma once

#include <string>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_records.h"
#include "host/cut/cut_torvik_hssi_clk_sel_to_input_port_mapper.h"

// "db/reconfig_map_" with the host's database folder.
const std::string& ftk_hssi_reconfig_mem_map_file_postfix();

// Puts '0' in front of the word up to `word_size` characters.
void pad_to_word_size(int word_size, std::string* word_str);
// Puts `index` in base 2, padded to the field width, in front of the word: despite its
// name it prepends, so the field added last comes first.
void append_index_to_str(int index, int mem_bits_used_for_index, std::string* word_str);
// A location word: the interface id in all but the last three bits, the channel id (one
// more in fake-location mode) in those.
void fill_channel_info_into_mem_word(int word_size, unsigned interface_id, unsigned channel_id,
                                     std::string* word_str);

int get_physical_index_num_for_refclk_sel_enum(CDB_CDR_REFCLK_SELECT_ENUM value);
int get_physical_index_num_for_x1_clock_sel_enum(CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_ENUM value);
unsigned get_location_tag_for_special_snmm_cell_group_type(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_TYPE type);

// Moves the extension (without its point) out of `file_name` into `extension`.
void split_file_name_into_extension(std::string* file_name, std::string* extension);

// Why the file's last read failed, for the user.
std::string ftk_hssi_reconfig_read_failure_reason(const MIO_FILE& mem_file);
// The copies written so far belong to one compile: the next numbers its copies from 0
// again and replaces what an earlier compile left under their names.
void ftk_hssi_reconfig_forget_copies();
