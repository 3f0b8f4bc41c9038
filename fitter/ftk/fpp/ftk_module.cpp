/*
 * Implements the base periphery module's construction and its simpler atom, netlist and device
 * helpers. The constructor takes the process-wide fitter environment, creates a messenger the
 * module owns, then caches the host device, die, placement, routing, pad, package and design
 * databases, checking each with an internal-error check. The running family picks the
 * m_is_dralen_or_mirtel flag from a small table. Static helpers reach the current design through
 * the environment to turn atom ids, cells, terms and global IDs into atoms or debug text. Several
 * virtual slots here return null or empty results, or raise an internal error, for each module to
 * refine.
 */
#include "fitter/ftk/fpp/ftk_module.h"

#include <cstdarg>
#include <map>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/dev/dloc_translator.h"
#include "host/dev/dmgr_utility.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"

// Cached family code; get_family_code refreshes it on every call while an environment exists and
// stays 0 until the first refresh.
int FTK_MODULE::s_family_code = 0;

namespace {

// One row per supported family; its flag is copied into m_is_dralen_or_mirtel by
// cache_host_databases.
struct FTK_FAMILY_GROUP {
    DEV_FAMILY_ENUM family;
    bool is_dralen_or_mirtel;
};

// A family missing from this table makes module construction end in the "Unsupported family"
// internal error.
constexpr FTK_FAMILY_GROUP s_family_groups[] = {
    {DEV_FAMILY_TORVIK, false},
    {DEV_FAMILY_DRALEN, true},
    {DEV_FAMILY_MIRTEL, true},
};

// Static helpers have no module instance, so they reach the design through the environment; a
// missing environment is an internal error.
FITCC_DESIGN* ftk_module_current_design() {
    FITCC_ENV* env = FITCC_ENV::s_env;
    FTK_IE_UNLESS(env != NULL);
    return env->get_design();
}

}  // namespace

FTK_MODULE::FTK_MODULE()
    : m_env(nullptr),
      m_fpp_env(nullptr),
      m_fitcc_msgr(nullptr),
      m_fitcc_device(nullptr),
      m_fitcc_design(nullptr),
      m_dev_device(nullptr),
      m_dev_basic_info(nullptr),
      m_dev_die_info(nullptr),
      m_die_info(nullptr),
      m_gid_info_database(nullptr),
      m_place_info(nullptr),
      m_route_info(nullptr),
      m_chip_entry(nullptr),
      m_block_hierarchy_info(nullptr),
      m_pad_info(nullptr),
      m_pkg_info(nullptr),
      m_family_enum(DEV_FAMILY_INVALID),
      m_cut_atom_io(nullptr),
      m_loc_translator(nullptr),
      m_is_dralen_or_mirtel(false),
      m_debug(false) {
    // The environment must exist before anything else, since the messenger and every cached
    // database are read from it.
    m_env = FITCC_ENV::s_env;
    FTK_IE_UNLESS(m_env != NULL);
    FTK_IE_UNLESS(m_env != NULL);
    m_fpp_env = m_env->get_fpp_env();

    // Owned by the module and deleted in the destructor, or in the catch below when caching fails.
    m_fitcc_msgr = new FITCC_MSGR(m_env);
    FTK_IE_UNLESS(m_fitcc_msgr != NULL);
    try {
        cache_host_databases();
    } catch (...) {
        // No destructor runs for a module whose construction failed.
        delete m_fitcc_msgr;
        m_fitcc_msgr = nullptr;
        throw;
    }
}

// Order matters: device, die info, die graph, place info and hierarchy info are each read from the
// one before, so every check must pass before the next getter runs on its result.
void FTK_MODULE::cache_host_databases() {
    m_dev_device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(m_dev_device != NULL);
    m_dev_basic_info = m_dev_device->get_basic_info();
    FTK_IE_UNLESS(m_dev_basic_info != NULL);
    m_dev_die_info = m_dev_device->get_die_info();
    FTK_IE_UNLESS(m_dev_die_info != NULL);
    m_die_info = m_dev_die_info->get_dygr_die_info();
    FTK_IE_UNLESS(m_die_info != NULL);
    m_gid_info_database = m_die_info->get_gid_info_database();
    FTK_IE_UNLESS(m_gid_info_database != 0);
    m_place_info = m_die_info->get_place_info();
    FTK_IE_UNLESS(m_place_info != NULL);
    m_route_info = m_die_info->get_route_info();
    FTK_IE_UNLESS(m_route_info != NULL);
    m_block_hierarchy_info = m_place_info->get_hierarchy_info();
    FTK_IE_UNLESS(m_block_hierarchy_info != NULL);
    m_pad_info = m_dev_device->get_pad_info();
    FTK_IE_UNLESS(m_pad_info != NULL);
    m_pkg_info = m_dev_device->get_pkg_info();
    FTK_IE_UNLESS(m_pkg_info != NULL);

    m_fitcc_design = m_env->get_design();
    FTK_IE_UNLESS_TEXT(m_fitcc_design != NULL, "m_fitcc_design!= NULL");
    m_fitcc_device = m_env->get_device();
    FTK_IE_UNLESS(m_fitcc_device != NULL);

    // The range check keeps later uses of the family code inside the enum's valid span.
    m_family_enum = m_env->get_internal_family_code();
    FTK_IE_UNLESS((DEV_FAMILY_INVALID < m_family_enum) && (m_family_enum < DEV_FAMILY_MAX));

    m_cut_atom_io = m_env->get_cut_atom_io();
    FTK_IE_UNLESS(m_cut_atom_io != NULL);
    m_cut_atom_io = m_env->get_cut_atom_io();
    FTK_IE_UNLESS(m_cut_atom_io != NULL);

    // For a concrete part, reuses the part's translator or creates one and fetches it again; an
    // invalid or generic part leaves m_loc_translator null.
    m_chip_entry = m_env->get_chip_db_entry();
    FTK_IE_UNLESS(m_chip_entry != NULL);
    if (m_chip_entry) {
        const DEV_PART_ENUM part = m_chip_entry->get_part_enum();
        if (part != DEV_PART_INVALID && part != DEV_PART_GENERIC) {
            m_loc_translator = dloc_get_translator(part);
            if (!m_loc_translator) {
                dloc_create_translator(part);
                m_loc_translator = dloc_get_translator(part);
            }
        }
    }

    // Families in the table are distinct, so at most one row matches; a null group means the
    // family is unsupported.
    const FTK_FAMILY_GROUP* group = nullptr;
    for (const FTK_FAMILY_GROUP& candidate : s_family_groups)
        if (candidate.family == m_family_enum) group = &candidate;
    if (!group) FTK_IE("Unsupported family");
    m_is_dralen_or_mirtel = group->is_dralen_or_mirtel;
}

FTK_MODULE::~FTK_MODULE() {
    delete m_fitcc_msgr;
    m_fitcc_msgr = nullptr;
}

// Starts from the type name, hands it with the type to user_type_description, then appends a space
// and the cell name: a cell "a" of type "X" gives "X a" when the text is left unchanged.
std::string FTK_MODULE::user_cell_description(const FPP_CELL* cell) {
    FTK_IE_UNLESS(cell != NULL);
    std::string text = cell->type().name();
    user_type_description(cell->type(), text);
    return text + " " + cell->name();
}

std::string FTK_MODULE::user_location_description(FPP_LOCATION* location) {
    FTK_IE_UNLESS_TEXT(location != NULL, "location");
    return "device location \"" + location->name() + "\"";
}

// Base modules lock nothing and report success without touching the cell.
bool FTK_MODULE::lock_placed_cells(FPP_CELL* cell) {
    (void)cell;
    return true;
}

// Base modules model no element, so get_cell_type_symbols_from_dev_element appends nothing unless
// this is overridden.
FPP_SYMBOL FTK_MODULE::dev_element_enum_to_symbol(DEV_ELEMENT_ENUM element) const {
    (void)element;
    return FPP_NULL;
}

// Appends at most one symbol; FPP_NULL means the element is not modelled and is skipped.
void FTK_MODULE::get_cell_type_symbols_from_dev_element(DEV_ELEMENT_ENUM element, std::vector<FPP_SYMBOL>& types) {
    const FPP_SYMBOL type = dev_element_enum_to_symbol(element);
    if (type != FPP_NULL) types.push_back(type);
}

// A module that builds cells from atoms must override this; the base only raises an internal
// error.
FPP_SYMBOL FTK_MODULE::get_atom_symbol(CDB_ATOM_NODE* atom) const {
    (void)atom;
    FTK_IE("Missing get_atom_symbol virtual function");
    return FPP_NULL;
}

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE::iport_enum_to_symbol(FPP_SYMBOL loc_type, DB_INPUT_PORT_TYPE port_type,
                                                                   unsigned short index) const {
    (void)loc_type;
    (void)port_type;
    (void)index;
    FTK_IE("Missing iport_enum_to_symbol virtual function");
    return std::make_pair(FPP_NULL, FPP_NULL);
}

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE::oport_enum_to_symbol(FPP_SYMBOL loc_type, DB_OUTPUT_PORT_TYPE port_type,
                                                                   unsigned short index) const {
    (void)loc_type;
    (void)port_type;
    (void)index;
    FTK_IE("Missing oport_enum_to_symbol virtual function");
    return std::make_pair(FPP_NULL, FPP_NULL);
}

void FTK_MODULE::get_non_atom_cells(FTK_NON_ATOM_CELL_MAP* non_atom_cells) { (void)non_atom_cells; }

// With no environment the cached code is used; a code still 0 at that point is an internal error.
int FTK_MODULE::get_family_code() {
    // The running compile's family: a code kept from an earlier compile would name
    // another family's primitives in this one's messages.
    FITCC_ENV* env = FITCC_ENV::s_env;
    if (env != NULL) s_family_code = env->get_base_family_code();
    if (s_family_code == 0) FTK_IE_UNLESS(env != NULL);
    FTK_IE_UNLESS((DEV_FAMILY_INVALID < s_family_code) && (s_family_code < DEV_FAMILY_MAX));
    return s_family_code;
}

// Negative ids, such as the illegal id -1, give null without touching the design.
CDB_ATOM_NODE* FTK_MODULE::atom_node_from_id(int id) {
    if (id < 0) return nullptr;
    return ftk_module_current_design()->get_cdb_atom_node(id);
}

CDB_ATOM_NODE* FTK_MODULE::get_atom_from_fpp_cell(FPP_CELL* fpp_cell) {
    FTK_IE_UNLESS_TEXT(fpp_cell != NULL, "fpp_cell");
    // The payload holds the atom id, narrowed to int below; FPP_UNUSED_CELL_PAYLOAD marks a cell
    // without an atom.
    const int64_t payload = fpp_cell->payload();
    if (payload == FPP_UNUSED_CELL_PAYLOAD) return nullptr;
    return atom_node_from_id(static_cast<int>(payload));
}

std::string FTK_MODULE::get_atom_name(int atom_id) {
    FTK_IE_UNLESS_TEXT(atom_id != -1, "atom_id != FTK_ILLEGAL_ATOM_ID");
    return ftk_module_current_design()->get_atom_name(atom_id);
}

std::string FTK_MODULE::get_atom_name(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL);
    return get_atom_name(static_cast<int>(atom->get_id()));
}

// Formats "[id type]": atom 42 whose type name is "T" gives "[42 T]", and an unknown type gives
// "[42 ]"; snprintf truncates past 512 bytes.
std::string FTK_MODULE::atom_to_string(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != 0);
    const char* type_name =
        WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), static_cast<DEV_FAMILY_ENUM>(get_family_code()));
    char buffer[512];
    snprintf(buffer, sizeof buffer, "[%d %s]", static_cast<int>(atom->get_id()), type_name ? type_name : "");
    return buffer;
}

std::string FTK_MODULE::atom_to_string(int atom_id) {
    FTK_IE_UNLESS_TEXT(atom_id != -1, "atom_id != FTK_ILLEGAL_ATOM_ID");
    return atom_to_string(atom_node_from_id(atom_id));
}

// Block GIDs read the element and physical implementation from the place block; other GIDs read
// only the element from its descriptor, so their implementation text is empty. The result reads
// "|gid  element  impl  'name'|".
std::string FTK_MODULE::gid_to_string(DEV_GLOBAL_ID gid) {
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return "|DEV_ILLEGAL_GLOBAL_ID ? ? ?|";
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(device != NULL);
    const DYGR_DIE_INFO* die_info = device->get_die_info()->get_dygr_die_info();
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    DEV_PHYS_IMPL_ENUM impl = DEV_PHYS_IMPL_INVALID;
    if (dev_is_block_global_id(gid)) {
        const DYGR_PLACE_BLOCK* block = die_info->get_place_info()->get_place_block(gid);
        if (block) {
            element = block->get_element_enum();
            if (block->get_phys_impl_info()) impl = block->get_phys_impl_info()->get_phys_impl();
        }
    } else {
        const DEV_ELEMENT_DESC* desc = die_info->get_element_desc(gid);
        if (desc) element = desc->get_element_enum();
    }
    const std::string impl_text = impl == DEV_PHYS_IMPL_INVALID ? std::string() : dstr_get_debug_string(impl);
    return "|" + std::to_string(gid) + "  " + dstr_get_debug_string(element) + "  " + impl_text + "  '" +
           die_info->get_name(gid) + "'|";
}

std::string FTK_MODULE::get_port_str(CDB_ATOM_OTERM* oterm) {
    FTK_IE_UNLESS(oterm != 0);
    const char* name = oterm->get_my_node()->get_output_port_name(oterm->get_port_type());
    return name ? name : "";
}

std::string FTK_MODULE::get_port_str(CDB_ATOM_ITERM* iterm) {
    FTK_IE_UNLESS(iterm != 0);
    const char* name = iterm->get_my_node()->get_input_port_name(iterm->get_port_type());
    return name ? name : "";
}

CDB_ATOM_NODE* FTK_MODULE::get_db_iport_source(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port_type) {
    FTK_IE_UNLESS(atom != NULL);
    // Only bit 0 of the port is looked at; an unconnected or absent input gives null.
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port_type, 0);
    if (!iterm || !iterm->get_source()) return nullptr;
    return iterm->get_source()->get_my_node();
}

void FTK_MODULE::get_db_oport_dests(std::list<CDB_ATOM_NODE*>& dests, CDB_ATOM_NODE* atom,
                                    DB_OUTPUT_PORT_TYPE port_type, unsigned short index) {
    FTK_IE_UNLESS(atom != NULL);
    // Unlike get_db_iport_source, a missing output term is an internal error rather than an empty
    // result.
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port_type, index);
    FTK_IE_UNLESS(oterm != NULL);
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout; fanout = fanout->get_next_fanout())
        if (fanout->get_my_node()) dests.push_back(fanout->get_my_node());
}

// Prefers the element's user name and falls back to its debug string, so the result is always
// true.
bool FTK_MODULE::get_user_string(DEV_ELEMENT_ENUM element, std::string& text) const {
    const DEV_ELEMENT_DESC* desc = m_dev_basic_info->get_element_by_enum(element);
    if (desc && desc->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_USER_NAME))
        text = desc->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME);
    else
        text = dstr_get_debug_string(element);
    return true;
}

// Returns vfprintf's character count, negative on a write error.
int FTK_MODULE::my_fprintf(FILE* file, const char* format, ...) {
    if (!file) return 0;
    va_list args;
    va_start(args, format);
    const int written = vfprintf(file, format, args);
    va_end(args);
    return written;
}

// The map is static, so all modules and instances share the first fill. Each bank name maps to its
// position in the name list: with names P, Q, the name Q maps to 1. A repeated name keeps its last
// position, and an unknown name is an internal error.
int FTK_MODULE::get_io_bank_id_from_name(const std::string& name) {
    // Read from the first device asked and kept while the library is loaded.
    static std::map<std::string, int> s_bank_ids;
    if (s_bank_ids.empty()) {
        FTK_IE_UNLESS(m_pad_info->is_valid_int_enum(DEV_PAD_INFO_INT_IO_BANK_COUNT));
        const int num_banks = m_pad_info->get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT);
        FTK_IE_UNLESS(m_pad_info->is_valid_vec_string_enum(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES));
        const DEV_STRING_VECTOR& bank_names = m_pad_info->get_vec_string_data(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES);
        FTK_IE_UNLESS(bank_names.size() == static_cast<unsigned int>(num_banks));
        for (size_t i = 0; i < bank_names.size(); ++i) s_bank_ids[bank_names[i]] = static_cast<int>(i);
    }
    const int ILLEGAL_BANK_ID = -1;
    std::map<std::string, int>::const_iterator it = s_bank_ids.find(name);
    const int bank_id = it == s_bank_ids.end() ? ILLEGAL_BANK_ID : it->second;
    FTK_IE_UNLESS(bank_id != ILLEGAL_BANK_ID);
    return bank_id;
}

FPP_CELL* FTK_MODULE::get_io_cluster(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL);
    // The atom's cell is the one whose payload equals the atom id; its ancestor of type
    // "IO_CLUSTER" is the result.
    FPP_CELL* cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(atom->get_id()));
    if (!cell) return nullptr;
    return cell->ancestor(ftk_symbol("IO_CLUSTER"));
}

// Keeps scanning after a match so that a second cell of the same name is caught as an internal
// error.
FPP_CELL* ftk_cell_by_name(FPP_DESIGN* design, const std::string& name) {
    FPP_CELL* found_cell = nullptr;
    for (FPP_CELL* cell : design->get_cells(FPP_NULL)) {
        if (cell->name() != name) continue;
        FTK_IE_UNLESS_TEXT(found_cell == NULL, "found_cell==NULL");
        found_cell = cell;
    }
    return found_cell;
}
