/*
 * Builds and checks U2B configuration records for the fitted atom netlist, then builds the BCM
 * netlist from them. work first updates LAB records, then creates simple records for DSP, hard IP
 * and EMIF atoms, optionally for IO-register DQS groups, and block-RAM records.
 * FTK_U2B_M10K_CFG_BUILDER fills in the input port types of each block-RAM record by tracing each
 * RAM input's routing back to a LEIM or row clock select. Except on Mirtel, each record is then
 * translated once as a check and the BCM netlist is generated. Atoms are walked in netlist order
 * with per-id visited flags, so a record spanning several atoms is handled only once.
 */
#include "fitter/ftk/expert/ftk_u2b_postfit.h"

#include <map>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "h/ytl_hash_lite_sys.h"
#include "host/astr/astr_enum_strings.h"
#include "host/b2t/b2t_generic_translator_manager.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_re_node.h"
#include "host/cfg/cfg.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/cut/cut_ram_util.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/mem/mem.h"
#include "host/tinfo/tinfo_bcm_atom_manager.h"
#include "host/u2b/u2b_bcm_netlist.h"
#include "host/u2b/u2b_cfg_tk_lab_attribute_util.h"
#include "host/u2b/u2b_config_tk_lab.h"
#include "host/u2b/u2b_translator.h"

namespace {

using M10K_TYPE = U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_TYPE;
using FTK_VISITED_FLAGS = std::vector<unsigned char, MEM_STL_ALLOCATOR<unsigned char>>;
using FTK_GROUP_TABLE = YTL_HASH_LITE<YTL_STL_STRING, U2B_ATOM_LIST*, YTL_STL_STRING_OPS>;

// A grouping table whose lists are freed with it, also when a check fails on the way.
class FTK_GROUP_TABLE_OWNER {
public:
    FTK_GROUP_TABLE_OWNER() : m_table(48) {}
    ~FTK_GROUP_TABLE_OWNER() {
        // Entries left at nullptr, as the DQS grouping seeds them, cause no trouble here, since
        // deleting a null pointer does nothing.
        for (auto it = m_table.begin(); it != m_table.end(); ++it) delete it.value();
    }
    FTK_GROUP_TABLE_OWNER(const FTK_GROUP_TABLE_OWNER&) = delete;
    FTK_GROUP_TABLE_OWNER& operator=(const FTK_GROUP_TABLE_OWNER&) = delete;

    FTK_GROUP_TABLE& table() { return m_table; }
    void append(const YTL_STL_STRING& name, CDB_ATOM_NODE* atom) {
        // The first append for a name fills its empty slot with a new list; later appends for that
        // name extend the same list in call order.
        U2B_ATOM_LIST*& list = m_table[name];
        if (list == nullptr) list = new U2B_ATOM_LIST;
        list->push_back(atom);
    }

private:
    FTK_GROUP_TABLE m_table;
};

// One visited flag per atom id of the netlist; empty when the netlist has no atom.
FTK_VISITED_FLAGS ftk_size_visited_flags(const CDB_ATOM_NETLIST* netlist) {
    bool any_atom = false;
    unsigned largest_id = 0;
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const CDB_ATOM_NODE* atom = *it;
        FTK_IE_UNLESS_TEXT(atom != nullptr, "atom != NULL");
        any_atom = true;
        if (atom->get_id() > largest_id) largest_id = atom->get_id();
    }
    // any_atom tells an empty netlist apart from one whose only atom has id 0, since both leave
    // largest_id at 0. Example: ids 0, 3 and 7 give eight flags, so the flags can be indexed by id
    // directly.
    return any_atom ? FTK_VISITED_FLAGS(size_t(largest_id) + 1, 0) : FTK_VISITED_FLAGS();
}

void ftk_mark_visited(FTK_VISITED_FLAGS& visited, const U2B_ATOM_LIST& atoms) {
    for (const CDB_ATOM_NODE* atom : atoms) {
        // Ids at or past the end of the flags are ignored, so a collected atom outside the sized
        // range cannot index past the vector.
        if (atom->get_id() < visited.size()) visited[atom->get_id()] = 1;
    }
}

bool ftk_is_lab_lut_or_ff(const CDB_ATOM_NODE* atom) {
    // Matches combinational cells, LUT RAM cells and registers in LAB mode;
    // check_u2b_configs_for_conflicts requires every such atom to belong to a record.
    return atom->is_lcell_comb() || atom->is_lutram() || (atom->is_ff() && atom->get_mode() == DEV_PHYS_IMPL_LAB);
}

// The host has no PCIe hard IP or hard memory-controller primitive yet; until it
// has, no atom is one.
template <class NODE>
bool ftk_is_hd_bxlpe2_hip_top(const NODE* atom) {
    // The requires expression is checked at compile time, so the member call is only compiled for
    // node types that declare it.
    if constexpr (requires { atom->is_hd_bxlpe2_hip_top(); }) {
        return atom->is_hd_bxlpe2_hip_top();
    } else {
        return false;
    }
}

template <class NODE>
bool ftk_is_hmc(const NODE* atom) {
    if constexpr (requires { atom->is_hmc(); }) {
        return atom->is_hmc();
    } else {
        return false;
    }
}

// Bytes the host allocator holds for every segment.
uint64_t ftk_current_total_memory() {
    // Sums live bytes over the allocation sites of the default segment. It is only used to report
    // growth, so what matters is the difference between two calls.
    uint64_t total = 0;
    for (const MEM_SITE_USAGE& site : MEM_MANAGER::get_default_segment().usage()) total += site.live_bytes;
    return total;
}

void ftk_delete_bcm_content(U2B_BCM_CONTENT* bcm_content) {
    // Null is accepted, so a failed translation can be passed straight in. The hash tables go
    // first, then each released node (which must be non-null), and the content object last.
    if (bcm_content == nullptr) return;
    bcm_content->delete_hash_tables();
    for (CDB_ATOM_NODE* bcm_node : bcm_content->release_bcm_nodes()) {
        FTK_IE_UNLESS(bcm_node);
        delete bcm_node;
    }
    delete bcm_content;
}

void ftk_add_simple_config(U2B_CONFIG_DB* config_db, const U2B_ATOM_LIST& atoms) {
    // The record is filled with the atoms in list order and then registered in the database under
    // that same list.
    U2B_CONFIG_SIMPLE* config = new U2B_CONFIG_SIMPLE;
    for (CDB_ATOM_NODE* atom : atoms) config->add_atom(atom);
    config_db->add_config(atoms, config);
}

// Carries the schematic attributes of a Torvik LAB's content into override attributes
// of its record, then translates the record again with them.
U2B_BCM_CONTENT* ftk_override_lab_attributes(U2B_CONFIG_TK_LAB* lab, const U2B_TRANSLATOR* translator,
                                             const U2B_ATOM_CONTENT& content, U2B_BCM_CONTENT* bcm_content,
                                             const B2T_GENERIC_TRANSLATOR_MANAGER* translator_manager,
                                             const TINFO_BCM_ATOM_MANAGER& atom_manager, bool debug_mode) {
    U2B_CFG_TK_LAB_ATTRIBUTE_UTIL attribute_util(lab);
    int ip_type = translator_manager->get_bcm_ip_type(content, bcm_content);
    // A LAB record's IP type is replaced by the LAB-attributes type, so the atom language and
    // translator for attributes are the ones used.
    if (ip_type == U2B_CONFIG_TYPE_LAB) ip_type = TINFO_BCM_IP_TYPE_LAB_ATTRIBUTES;
    const TINFO_BCM_ATOM_LANGUAGE* atom_language = atom_manager.get_bcm_atom_language(ip_type);
    const TINFO_BCM_ATOM_TRANSLATOR* atom_translator = atom_manager.get_atom_translator(ip_type);
    FTK_IE_UNLESS_TEXT(atom_translator != nullptr, "atom_translator != 0");
    TINFO_ATTRIBUTE_ID_LIST attribute_ids;
    // This first translation only serves to learn which attribute ids the content sets, and it
    // must succeed.
    const bool translation_valid = atom_translator->translate(content, bcm_content, attribute_ids);
    FTK_IE_UNLESS(translation_valid);

    for (int attribute_id : attribute_ids) {
        if (debug_mode) ftk_msg_debug("Attribute ID %d", attribute_id);
        // Without an atom language all three names are null, so every attribute id is skipped.
        const char* instance = atom_language ? atom_language->get_schematic_instance(attribute_id) : nullptr;
        const char* attribute_name = atom_language ? atom_language->get_attribute_name(attribute_id) : nullptr;
        const char* setting_name = atom_language ? atom_language->get_setting_name(attribute_id) : nullptr;
        if (instance == nullptr || attribute_name == nullptr || setting_name == nullptr) continue;
        // Example: instance "inst" and attribute "attr" give the path "inst/attr", which the
        // attribute utility then maps to the enum lookup string.
        const std::string path = std::string(instance) + "/" + attribute_name;
        const std::string lookup = attribute_util.schematic_to_attribute(path);
        if (debug_mode) {
            ftk_msg_debug("  schemetic instanct %s", instance);
            ftk_msg_debug("  attribute_name %s", attribute_name);
            ftk_msg_debug("  schem path lookup string %s", path.c_str());
            ftk_msg_debug("  setting_name %s", setting_name);
            ftk_msg_debug("  lookup string %s", lookup.c_str());
        }
        const int key = astr_get_cga_enum_data_enum_by_string(lookup.c_str());
        int value = -1;
        // A lookup string with no enum key is not dropped. It is tracked for the sub-hierarchy
        // pass, whose implied attributes are dumped after the loop.
        if (key == -1) {
            attribute_util.track_for_possible_sub_hierarchy(lookup, setting_name);
        } else {
            // A known key gets the setting's enum value as an override on the record, which the
            // final translation then uses.
            value = astr_get_enum_data_by_string(key, setting_name);
            lab->add_override_attribute(key, value);
        }
        if (debug_mode) {
            ftk_msg_debug("  enum lookup was %d value %d", key, value);
            if (key == -1) ftk_msg_debug("  NOT FOUND enum lookup");
        }
    }
    attribute_util.dump_attributes_implied_from_subhierarchy();
    // The passed-in content is freed before translating again, so the caller must use the returned
    // pointer; an empty second result is an internal error.
    ftk_delete_bcm_content(bcm_content);
    bcm_content = translator->translate(content, lab);
    FTK_IE_UNLESS(bcm_content);
    return bcm_content;
}

}  // namespace

FTK_U2B_POSTFIT::FTK_U2B_POSTFIT(FITCC_ENV* env)
    : m_env(env), m_u2b_config_db(nullptr), m_die_info(nullptr), m_basic_info(nullptr) {
    // The configuration database of the chip entry is required. Die info and basic info stay null
    // when there is no current device.
    const CDB_CHIP_DB_ENTRY* chip_entry = env != nullptr ? env->get_chip_db_entry() : nullptr;
    m_u2b_config_db = chip_entry != nullptr ? chip_entry->get_u2b_config_db() : nullptr;
    FTK_IE_UNLESS_TEXT(m_u2b_config_db != nullptr, "m_u2b_config_db != NULL");
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device != nullptr) {
        m_die_info = device->get_die_info();
        m_basic_info = device->get_basic_info();
    }
}

void FTK_U2B_POSTFIT::work() {
    FTK_PROFILE_BIN profile("U2B Postfit operations");
    // LAB records are updated before the new records are added, and checking and BCM generation
    // come last, so they see every record created here.
    update_lab_configs_for_pulse_width_and_delay_chain_propertes();
    create_u2b_config_for_dsp();
    create_u2b_config_for_bxlpe2_hip();
    create_u2b_config_for_m10k();
    create_u2b_config_for_emif();
    if (cfg_is_on("ftk_ioregdqs_u2b_proto", false)) create_u2b_config_for_ioregdqs();
    // On Mirtel the records are created but are neither checked nor turned into a BCM netlist.
    if (m_env->get_base_family_code() != DEV_FAMILY_MIRTEL) {
        check_u2b_configs_for_conflicts();
        make_u2b_bcm_netlist(false);
    }
}

template <class PROCESS>
void FTK_U2B_POSTFIT::for_each_config_once(PROCESS process) {
    U2B_CONFIG_DB* config_db = m_u2b_config_db;
    FTK_IE_UNLESS(config_db);
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    // The database is synchronised with the netlist before any lookup, and the flags are sized
    // from the same netlist.
    config_db->synch_database_to_atom_netlist(netlist);
    FTK_VISITED_FLAGS visited = ftk_size_visited_flags(netlist);
    // An empty netlist has nothing to walk and no flags to index.
    if (visited.empty()) return;
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        if (visited[atom->get_id()]) continue;
        U2B_CONFIG* config = config_db->lookup_config(atom);
        if (config == nullptr) continue;
        U2B_ATOM_LIST atoms;
        // Atoms without a record, or whose record cannot collect its atoms, are skipped and left
        // unmarked. Otherwise every collected atom is marked, so process runs once per record.
        if (!config->collect_atoms(atoms)) continue;
        ftk_mark_visited(visited, atoms);
        process(config);
    }
}

void FTK_U2B_POSTFIT::update_lab_configs_for_pulse_width_and_delay_chain_propertes() {
    for_each_config_once([](U2B_CONFIG* config) { config->update_pulse_width_and_delay_chain_properties(); });
}

void FTK_U2B_POSTFIT::check_u2b_configs_for_conflicts() {
    // Both options are off by default. In debug mode, translators are verbose and each translated
    // content is written to debug_stream.
    const bool debug_mode = cfg_is_on("ftk_u2b_enable_debug_mode", false);
    const bool lutram_translator_on = cfg_is_on("enable_u2b_lutram_translator_in_ftk", false);
    U2B_STREAM_DEBUG debug_stream(debug_mode);
    const DEV_FAMILY_ENUM family = m_env->get_base_family_code();
    const TINFO_BCM_ATOM_MANAGER atom_manager(family);
    const B2T_GENERIC_TRANSLATOR_MANAGER* translator_manager = B2T_GENERIC_TRANSLATOR_MANAGER::get_translator_manager();

    U2B_CONFIG_DB* config_db = m_u2b_config_db;
    FTK_IE_UNLESS(config_db);
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    config_db->synch_database_to_atom_netlist(netlist);
    FTK_VISITED_FLAGS visited = ftk_size_visited_flags(netlist);
    if (visited.empty()) return;
    const CDB_CHIP_DB_ENTRY* chip_entry = m_env->get_chip_db_entry();
    // Without a chip entry or a BCM netlist, no atom is skipped as already present in the BCM
    // netlist.
    const U2B_BCM_NETLIST* bcm_netlist = chip_entry != nullptr ? chip_entry->get_bcm_netlist() : nullptr;

    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        if (visited[atom->get_id()]) continue;
        if (bcm_netlist != nullptr) {
            const int index = bcm_netlist->get_index(atom->get_id());
            // An atom already held by the BCM netlist is marked and skipped. The index is -1 only
            // for atoms the netlist does not hold, and any other index must address an existing
            // BCM info entry.
            if (index != -1) {
                FTK_IE_UNLESS_TEXT(index >= 0 && size_t(index) < bcm_netlist->get_bcm_info().size(),
                                   "invalid vector<T> subscript");
                visited[atom->get_id()] = 1;
                continue;
            }
        }
        U2B_CONFIG* config = config_db->lookup_config(atom);
        if (config == nullptr) {
            // A missing record is tolerated for other atoms, but a LAB LUT or register without one
            // is an internal error, after a debug message names its id.
            if (ftk_is_lab_lut_or_ff(atom)) {
                ftk_msg_debug("Atom %d appears to be a LAB LUT or FF, but was not found in a configuration",
                              static_cast<int>(atom->get_id()));
                FTK_IE("Atom not found in configuration - see debug messages");
            }
            continue;
        }
        U2B_ATOM_LIST atoms;
        if (!config->collect_atoms(atoms)) continue;
        U2B_CONFIG_TK_LAB* lab = config->get_type() == U2B_CONFIG_TYPE_LAB ? config->get_tk_lab_config() : nullptr;
        // LAB records take configuration data from routing, and every record refreshes its atom
        // locations before translation, so the check sees post-fit data.
        if (lab != nullptr) lab->set_configuration_data_from_routing(m_die_info);
        config->update_atom_locations();
        // Marking comes before translation, so the continue statements below still leave the
        // record's atoms visited.
        ftk_mark_visited(visited, atoms);
        const U2B_ATOM_CONTENT content(atoms.begin(), atoms.end());

        U2B_TRANSLATOR* translator = U2B_TRANSLATOR_FACTORY::get_translator(content, config);
        if (translator == nullptr) continue;
        if (debug_mode) translator->set_verbose(true);
        // LUT RAM records are not translated unless enable_u2b_lutram_translator_in_ftk is on, but
        // the translator is still released.
        if (config->get_type() == U2B_CONFIG_TYPE_LUTRAM && !lutram_translator_on) {
            translator->release();
            continue;
        }
        U2B_BCM_CONTENT* bcm_content = translator->translate(content, config);
        debug_stream << bcm_content;
        // A failed translation is repeated with verbose output so the reason is reported; in debug
        // mode the translator was already verbose.
        if (bcm_content == nullptr) {
            translator->set_verbose(true);
            bcm_content = translator->translate(content, config);
        }
        // A missing translation is an internal error only on Torvik. On other families the null
        // content reaches ftk_delete_bcm_content, which ignores it.
        if (family == DEV_FAMILY_TORVIK) {
            FTK_IE_UNLESS(bcm_content);
            if (lab != nullptr) {
                bcm_content = ftk_override_lab_attributes(lab, translator, content, bcm_content, translator_manager,
                                                          atom_manager, debug_mode);
            }
        }
        // The translated content is never kept, because translation here serves only as a conflict
        // check. Content and translator are released at the end of each iteration that gets this
        // far.
        ftk_delete_bcm_content(bcm_content);
        translator->release();
    }
}

void FTK_U2B_POSTFIT::make_u2b_bcm_netlist(bool flag) {
    // On by default. Memory is sampled before and after generation, so the debug message reports
    // how many bytes the BCM netlist added. The utility is deleted before ok is checked.
    if (cfg_is_on("ftk_enable_u2b_bcm_netlist", true)) {
        FTK_PROFILE_BIN profile("make_u2b_bcm_netlist");
        const uint64_t memory_before = ftk_current_total_memory();
        CDB_CHIP_DB_ENTRY* cdb_chip_db_entry = m_env->get_chip_db_entry();
        FTK_IE_UNLESS(cdb_chip_db_entry);
        ftk_msg_debug("Creating BCM netlist...");
        U2B_DB_UTIL* db_util = new U2B_DB_UTIL(cdb_chip_db_entry, flag);
        const bool ok = db_util->generate_bcm_netlist();
        delete db_util;
        FTK_IE_UNLESS(ok);
        const U2B_BCM_NETLIST* bcm_netlist = cdb_chip_db_entry->get_bcm_netlist();
        FTK_IE_UNLESS(bcm_netlist);
        const int64_t growth = static_cast<int64_t>(ftk_current_total_memory()) - static_cast<int64_t>(memory_before);
        ftk_msg_debug("make_u2b_bcm_netlist: BCM netlist requires %d bytes", static_cast<int>(growth));
    }
    // Off by default. It gathers the nodes of every BCM info entry into one list and dumps it to
    // ftk_u2b_bcm_netlist.dump; nothing is written when there is no BCM netlist or it has no
    // entries.
    if (cfg_is_on("ftk_u2b_bcm_netlist_debug", false)) {
        CDB_CHIP_DB_ENTRY* cdb_chip_db_entry = m_env->get_chip_db_entry();
        FTK_IE_UNLESS(cdb_chip_db_entry);
        const U2B_BCM_NETLIST* bcm_netlist = cdb_chip_db_entry->get_bcm_netlist();
        if (bcm_netlist != nullptr && !bcm_netlist->get_bcm_info().empty()) {
            U2B_BCM_NODE_VECTOR bcm_nodes;
            for (const U2B_BCM_INFO* info : bcm_netlist->get_bcm_info()) {
                for (CDB_ATOM_NODE* bcm_node : info->bcm_nodes) {
                    FTK_IE_UNLESS(bcm_node);
                    bcm_nodes.push_back(bcm_node);
                }
            }
            CUT_ATOM_DUMPER(cdb_chip_db_entry).dump_atom_list(bcm_nodes, "ftk_u2b_bcm_netlist.dump", true);
        }
    }
}

void FTK_U2B_POSTFIT::create_u2b_config_for_dsp() {
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        // Each MAC atom gets a record of its own.
        if ((*it)->is_mac()) ftk_add_simple_config(m_u2b_config_db, U2B_ATOM_LIST{*it});
    }
}

void FTK_U2B_POSTFIT::create_u2b_config_for_bxlpe2_hip() {
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        // When the node type lacks the member, ftk_is_hd_bxlpe2_hip_top is false for every atom,
        // so no record is added.
        if (ftk_is_hd_bxlpe2_hip_top(*it)) ftk_add_simple_config(m_u2b_config_db, U2B_ATOM_LIST{*it});
    }
}

void FTK_U2B_POSTFIT::create_u2b_config_for_emif() {
    FTK_GROUP_TABLE_OWNER groups;
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        // Memory PHY and HMC atoms are grouped by the name of the parent block of their placed
        // location, so atoms under one parent share a record. Each such atom must be placed, and
        // its location must have a parent.
        if (!atom->is_mem_phy() && !ftk_is_hmc(atom)) continue;
        const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(atom->get_location_index());
        FTK_IE_UNLESS_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
        const DYGR_PLACE_INFO* place_info = m_die_info->get_dygr_die_info()->get_place_info();
        FTK_IE_UNLESS_TEXT(place_info != nullptr, "m_place_info != NULL");
        const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place_info->get_hierarchy_info();
        FTK_IE_UNLESS_TEXT(hierarchy != nullptr, "m_block_hierarchy_info != NULL");
        const DEV_GLOBAL_ID parent_gid = hierarchy->get_parent(gid);
        FTK_IE_UNLESS_TEXT(parent_gid != DEV_ILLEGAL_GLOBAL_ID, "parent_gid != DEV_ILLEGAL_GLOBAL_ID");
        groups.append(YTL_STL_STRING(m_die_info->get_name(parent_gid).c_str()), atom);
    }
    // One record is made per parent block, in the hash table's iteration order; the lists are
    // freed when groups is destroyed at return.
    for (auto it = groups.table().begin(); it != groups.table().end(); ++it) {
        if (it.value() != nullptr) ftk_add_simple_config(m_u2b_config_db, *it.value());
    }
}

void FTK_U2B_POSTFIT::create_u2b_config_for_ioregdqs() {
    const DYGR_PLACE_INFO* place_info = m_die_info->get_dygr_die_info()->get_place_info();
    FTK_IE_UNLESS_TEXT(place_info != nullptr, "m_place_info != NULL");
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place_info->get_hierarchy_info();
    FTK_IE_UNLESS_TEXT(hierarchy != nullptr, "m_block_hierarchy_info != NULL");

    FTK_GROUP_TABLE_OWNER groups;
    // Every DQS logic block name is entered first with no list. A matched group name is therefore
    // always one of them, and a group that receives no atoms stays null and gets no record.
    FTK_GROUP_TABLE& dqs_group_string_to_cluster = groups.table();
    const int num_dqs_logic = place_info->get_num_element(DEV_ELEMENT_DQS_LOGIC_BLOCK);
    for (int i = 0; i < num_dqs_logic; ++i) {
        const DEV_GLOBAL_ID dqs_logic_gid = place_info->get_global_id(DEV_ELEMENT_DQS_LOGIC_BLOCK, i);
        FTK_IE_UNLESS_TEXT(dqs_logic_gid != DEV_ILLEGAL_GLOBAL_ID, "dqs_logic_gid != DEV_ILLEGAL_GLOBAL_ID");
        dqs_group_string_to_cluster.insert(YTL_STL_STRING(m_die_info->get_name(dqs_logic_gid).c_str()), nullptr);
    }

    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        const DEV_GLOBAL_ID atom_gid = static_cast<DEV_GLOBAL_ID>(atom->get_location_index());
        FTK_IE_UNLESS_TEXT(atom_gid != DEV_ILLEGAL_GLOBAL_ID, "atom_gid != DEV_ILLEGAL_GLOBAL_ID");
        const DEV_GLOBAL_ID parent = hierarchy->get_parent(atom_gid);
        // The climb starts at the atom's parent, or at the atom itself when it has none, and ends
        // at the topmost ancestor, whose element type decides the group.
        DEV_GLOBAL_ID root = parent != DEV_ILLEGAL_GLOBAL_ID ? parent : atom_gid;
        for (DEV_GLOBAL_ID up = hierarchy->get_parent(root); up != DEV_ILLEGAL_GLOBAL_ID;
             up = hierarchy->get_parent(root)) {
            root = up;
        }
        const DEV_ELEMENT_DESC* desc = m_die_info->get_element_desc(root);
        const DEV_ELEMENT_ENUM element_enum = desc != nullptr ? desc->get_element_enum() : DEV_ELEMENT_INVALID;
        FTK_IE_UNLESS(element_enum != DEV_ELEMENT_INVALID);

        YTL_STL_STRING dqs_group_icd_name;
        if (element_enum == DEV_ELEMENT_DQS_LOGIC_BLOCK) {
            dqs_group_icd_name = m_die_info->get_name(root).c_str();
        } else if (element_enum == DEV_ELEMENT_IO) {
            // An IO root is matched by its name minus the first three characters, against the
            // first DQS group name that contains it in hash iteration order. Example: the root
            // name "ioXabc" gives the search "abc". An IO with no match is logged and left out.
            const std::string root_name = m_die_info->get_name(root);
            const std::string search = root_name.size() > 3 ? root_name.substr(3) : std::string();
            bool found = false;
            for (auto group = dqs_group_string_to_cluster.begin(); !found && group != dqs_group_string_to_cluster.end();
                 ++group) {
                if (group.key().find(search.c_str(), 0, search.size()) != YTL_STL_STRING::npos) {
                    dqs_group_icd_name = group.key();
                    found = true;
                }
            }
            if (!found) {
                ftk_msg_debug("Could not find DQS group for %s", search.c_str());
                continue;
            }
        } else {
            // Atoms under roots of any other element type are not grouped.
            continue;
        }
        // This holds by construction for IO matches; for a DQS logic root, it requires that block
        // to be one of the enumerated DQS logic blocks.
        FTK_IE_UNLESS(dqs_group_string_to_cluster.find(dqs_group_icd_name) != dqs_group_string_to_cluster.end());
        groups.append(dqs_group_icd_name, atom);
    }

    CUT_ATOM_DUMPER dumper(m_env->get_chip_db_entry());
    // Each group that received atoms gets a record, and its atoms are dumped to
    // ftk_u2b_ioregdqs_group_ followed by the group name and .dump.
    for (auto it = dqs_group_string_to_cluster.begin(); it != dqs_group_string_to_cluster.end(); ++it) {
        const U2B_ATOM_LIST* atoms = it.value();
        if (atoms == nullptr) continue;
        ftk_add_simple_config(m_u2b_config_db, *atoms);
        dumper.dump_atom_list(*atoms, std::string("ftk_u2b_ioregdqs_group_") + it.key().c_str() + ".dump", true);
    }
}

void FTK_U2B_POSTFIT::create_u2b_config_for_m10k() {
    // Runs only for the Dralen family and only while ftk_dr_m10k_create_config is on, which is its
    // default.
    if (m_env->get_base_family_code() != DEV_FAMILY_DRALEN || !cfg_is_on("ftk_dr_m10k_create_config", true)) return;
    const bool packed_mode = cfg_is_on("ftk_dr_m10k_u2b_supports_packed_mode", true);
    const DEV_ELEMENT_DESC* m10k_desc = m_basic_info->get_element_by_enum(DEV_ELEMENT_M10K);
    FTK_IE_UNLESS_TEXT(m10k_desc != nullptr, "m10k_desc != NULL");
    const DYGR_PLACE_INFO* place_info = m_die_info->get_dygr_die_info()->get_place_info();

    // Owns the records until the database takes them.
    struct RECORDS {
        std::map<unsigned, U2B_CONFIG_DR_M10K*, std::less<unsigned>,
                 MEM_STL_ALLOCATOR<std::pair<const unsigned, U2B_CONFIG_DR_M10K*>>>
            by_key;
        ~RECORDS() {
            // Records still in the map when the function leaves are deleted here; entries already
            // handed to the database were set to null first.
            for (auto& entry : by_key) delete entry.second;
        }
    } records;

    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        if (!atom->is_ram()) continue;
        DEV_LOCATION location;
        if (atom->get_location_index() >= 0) {
            m_die_info->get_location(static_cast<DEV_GLOBAL_ID>(atom->get_location_index()), location);
        }
        // Without packed mode, the sub-location is forced to 0, so every RAM resolves to the M10K
        // at sub-location 0 of its X and Y.
        if (!packed_mode) location.set(DEV_LOCATION_SUB_LOCATION, 0);
        const DEV_GLOBAL_ID m10k_gid =
            place_info->get_global_id(DEV_ELEMENT_M10K, location[DEV_LOCATION_X], location[DEV_LOCATION_Y],
                                      location[DEV_LOCATION_SUB_LOCATION]);
        FTK_IE_UNLESS_TEXT(m10k_gid != DEV_ILLEGAL_GLOBAL_ID, "m10k_gid != DEV_ILLEGAL_GLOBAL_ID");
        // In packed mode, records are keyed by this block id, so RAMs placed in one M10K share a
        // record.
        const unsigned block_key = m10k_gid;

        U2B_CONFIG_DR_M10K* record = nullptr;
        int slice = 0;
        if (packed_mode) {
            auto found = records.by_key.find(block_key);
            if (found != records.by_key.end()) {
                record = found->second;
                const CDB_RAM_PORT_ENUM ram_atom_phys_port = CUT_RAM_UTIL::get_physical_port(atom);
                // A later RAM in a block already seen takes slice 1 only when it is single-port on
                // port A but physically on port B; any other physical port there is an internal
                // error. All other RAMs keep slice 0.
                if (CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_FLAG_SINGLE_PORT) &&
                    ram_atom_phys_port != CDB_RAM_PORT_A) {
                    FTK_IE_UNLESS(ram_atom_phys_port == CDB_RAM_PORT_B);
                    slice = 1;
                }
            } else {
                record = new U2B_CONFIG_DR_M10K;
                records.by_key[block_key] = record;
            }
        } else {
            // Without packed mode, each RAM gets its own record keyed by its atom id.
            record = new U2B_CONFIG_DR_M10K;
            records.by_key[atom->get_id()] = record;
        }
        // Two RAMs the placement put into one slice cannot both be configured.
        FTK_IE_UNLESS(record->add_atom_to_config(atom, slice));
    }

    FTK_U2B_M10K_CFG_BUILDER builder(m_die_info);
    // The map is ordered by key, so records are filled and handed to the database in ascending key
    // order. Each entry is cleared before the hand-over, so the RECORDS destructor no longer
    // deletes it.
    for (auto& entry : records.by_key) {
        U2B_CONFIG_DR_M10K* record = entry.second;
        builder.fill_in_config_data(record);
        U2B_ATOM_LIST atoms;
        record->collect_atoms(atoms);
        entry.second = nullptr;
        m_u2b_config_db->add_config(atoms, record);
    }
}

namespace {

// The clock, clear and enable inputs a block-RAM record describes, in lookup order.
constexpr DB_INPUT_PORT_TYPE s_lookup_order[] = {
    DB_IPORT_CLK0, DB_IPORT_CLK1, DB_IPORT_ENA0,    DB_IPORT_ENA1,    DB_IPORT_ENA2,     DB_IPORT_ENA3,
    DB_IPORT_CLR0, DB_IPORT_CLR1, DB_IPORT_PORTARE, DB_IPORT_PORTAWE, DB_IPORT_PORTBRE, DB_IPORT_PORTBWE,
};
// These are the grouped inputs whose constant value is settled in the second pass; clocks and
// clears are left out because they belong to no group.
constexpr DB_INPUT_PORT_TYPE s_resolve_order[] = {
    DB_IPORT_ENA0,    DB_IPORT_ENA1,    DB_IPORT_ENA2,     DB_IPORT_ENA3,
    DB_IPORT_PORTARE, DB_IPORT_PORTAWE, DB_IPORT_PORTBRE, DB_IPORT_PORTBWE,
};

// The coupled inputs whose non-constant type decides a constant input's type.
int ftk_m10k_input_group(DB_INPUT_PORT_TYPE input) {
    // Groups pair the matching inputs of the two ports, for example ENA0 with ENA1 and PORTARE
    // with PORTBRE. The result indexes the four-entry summary, and -1 marks an ungrouped input.
    switch (input) {
        case DB_IPORT_ENA0:
        case DB_IPORT_ENA1:
            return 0;
        case DB_IPORT_ENA2:
        case DB_IPORT_ENA3:
            return 1;
        case DB_IPORT_PORTARE:
        case DB_IPORT_PORTBRE:
            return 2;
        case DB_IPORT_PORTAWE:
        case DB_IPORT_PORTBWE:
            return 3;
        default:
            return -1;
    }
}

bool ftk_m10k_is_constant_type(M10K_TYPE type) {
    // GND and VCC are the placeholders that lookup_m10k_input_type returns for constant enables
    // and read or write enables until they are settled.
    return type == U2B_CFG_DR_M10K_SLICE_PORT_INFO::GND || type == U2B_CFG_DR_M10K_SLICE_PORT_INFO::VCC;
}

// Selects which branch of lookup_m10k_input_type interprets a row.
enum FTK_M10K_ROW_KIND { FTK_M10K_ROW_CLOCK, FTK_M10K_ROW_CLEAR, FTK_M10K_ROW_ENABLE, FTK_M10K_ROW_READ_WRITE };

// A type given as (inverted, not inverted).
struct FTK_M10K_TYPE_PAIR {
    // ftk_m10k_pick returns inverted when its flag is true and not_inverted otherwise. The
    // coupling table reuses the pair, with the flag meaning VCC.
    int inverted;
    int not_inverted;
};

// One row of the lookup: a clock or clear through a LEIM (or constant) or a row clock;
// an enable through the LEIM of one of two indexes; a read or write enable through the
// LEIM of one of two indexes behind a LEIM select, or through a row clock.
struct FTK_M10K_LOOKUP_ROW {
    DB_INPUT_PORT_TYPE input;
    FTK_M10K_ROW_KIND kind;
    // For enables and read or write enables, the LEIM index that selects the first pair, while
    // second_index selects the second. Clock and clear rows use -1 and leave the second pair
    // empty.
    int first_index;
    FTK_M10K_TYPE_PAIR first;
    int second_index;
    FTK_M10K_TYPE_PAIR second;
    // Used when the input comes through a row clock select; it is empty for enables.
    FTK_M10K_TYPE_PAIR row_clock;
    // The text reported when a read or write enable's LEIM index matches neither index; null where
    // no such check applies.
    const char* unexpected_index;
};

// Each input appears in exactly one row, so the search in lookup_m10k_input_type finds a single
// match.
constexpr FTK_M10K_LOOKUP_ROW s_lookup_rows[] = {
    {DB_IPORT_CLK0, FTK_M10K_ROW_CLOCK, -1, {26, 24}, -1, {}, {27, 25}, nullptr},
    {DB_IPORT_CLK1, FTK_M10K_ROW_CLOCK, -1, {54, 52}, -1, {}, {55, 53}, nullptr},
    // A clear through a LEIM or constant: the first type when constant and inverted differ.
    {DB_IPORT_CLR0, FTK_M10K_ROW_CLEAR, -1, {2, 0}, -1, {}, {3, 1}, nullptr},
    {DB_IPORT_CLR1, FTK_M10K_ROW_CLEAR, -1, {30, 28}, -1, {}, {31, 29}, nullptr},
    {DB_IPORT_ENA0, FTK_M10K_ROW_ENABLE, 18, {18, 16}, 19, {19, 17}, {}, nullptr},
    {DB_IPORT_ENA1, FTK_M10K_ROW_ENABLE, 18, {46, 44}, 19, {47, 45}, {}, nullptr},
    {DB_IPORT_ENA2, FTK_M10K_ROW_ENABLE, 40, {22, 20}, 39, {23, 21}, {}, nullptr},
    {DB_IPORT_ENA3, FTK_M10K_ROW_ENABLE, 40, {50, 48}, 39, {51, 49}, {}, nullptr},
    {DB_IPORT_PORTAWE, FTK_M10K_ROW_READ_WRITE, 17, {13, 10}, 38, {14, 11}, {15, 12}, "re_index == 38"},
    {DB_IPORT_PORTARE, FTK_M10K_ROW_READ_WRITE, 20, {7, 4}, 41, {8, 5}, {9, 6}, "re_index == 41"},
    {DB_IPORT_PORTBWE, FTK_M10K_ROW_READ_WRITE, 38, {41, 38}, 17, {42, 39}, {43, 40}, "re_index == 17"},
    {DB_IPORT_PORTBRE, FTK_M10K_ROW_READ_WRITE, 41, {35, 32}, 20, {36, 33}, {37, 34}, "re_index == 20"},
};

// A constant input's type from its coupled input's: the first result when the coupled
// type is one of `first_coupled`, else the second when it is one of `second_coupled`.
// Results are given as (VCC, GND).
struct FTK_M10K_COUPLING_ROW {
    DB_INPUT_PORT_TYPE input;
    int first_coupled[5];
    FTK_M10K_TYPE_PAIR first;
    int second_coupled[5];
    FTK_M10K_TYPE_PAIR second;
    const char* unexpected_coupled;
};

// Padding in the coupled-type arrays; ftk_m10k_one_of never matches it.
constexpr int s_no = -1;
// Listed in a set when an unused coupled input is to select that set's result.
constexpr int s_unused = U2B_CFG_DR_M10K_SLICE_PORT_INFO::UNUSED;

// An unused coupled input selects the second result for the enables and the first result for the
// read and write enables. Each row's text is reported when the coupled type is in neither set.
constexpr FTK_M10K_COUPLING_ROW s_coupling_rows[] = {
    {DB_IPORT_ENA0, {44, 46, s_no, s_no, s_no}, {17, 19}, {45, 47, s_unused, s_no, s_no}, {16, 18},
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::B_CE0_LEIMCE01 || "
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::B_CE0_LEIMCE01_INV || coupled_port_unused"},
    {DB_IPORT_ENA1, {16, 18, s_no, s_no, s_no}, {45, 47}, {17, 19, s_unused, s_no, s_no}, {44, 46},
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::A_CE0_LEIMCE01 || "
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::A_CE0_LEIMCE01_INV || coupled_port_unused"},
    {DB_IPORT_ENA2, {48, 50, s_no, s_no, s_no}, {21, 23}, {49, 51, s_unused, s_no, s_no}, {20, 22},
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::B_CE1_LEIMCE11 || "
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::B_CE1_LEIMCE11_INV || coupled_port_unused"},
    {DB_IPORT_ENA3, {20, 22, s_no, s_no, s_no}, {49, 51}, {21, 23, s_unused, s_no, s_no}, {48, 50},
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::A_CE1_LEIMCE11 || "
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::A_CE1_LEIMCE11_INV || coupled_port_unused"},
    {DB_IPORT_PORTAWE, {38, 40, 41, 43, s_unused}, {10, 13}, {39, 42, s_no, s_no, s_no}, {11, 14},
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::B_WE_LEIMWE1_INV || "
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::B_WE_LEIMWE1"},
    {DB_IPORT_PORTARE, {32, 34, 35, 37, s_unused}, {4, 7}, {33, 36, s_no, s_no, s_no}, {5, 8},
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::B_RE_LEIMRE1_INV || "
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::B_RE_LEIMRE1"},
    {DB_IPORT_PORTBWE, {10, 12, 13, 15, s_unused}, {38, 41}, {11, 14, s_no, s_no, s_no}, {39, 42},
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::A_WE_LEIMWE1_INV || "
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::A_WE_LEIMWE1"},
    {DB_IPORT_PORTBRE, {4, 6, 7, 9, s_unused}, {32, 35}, {5, 8, s_no, s_no, s_no}, {33, 36},
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::A_RE_LEIMRE1_INV || "
     "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::A_RE_LEIMRE1"},
};

bool ftk_m10k_one_of(const int (&types)[5], M10K_TYPE type) {
    for (int candidate : types) {
        if (candidate != s_no && candidate == type) return true;
    }
    return false;
}

M10K_TYPE ftk_m10k_pick(const FTK_M10K_TYPE_PAIR& pair, bool first) {
    return static_cast<M10K_TYPE>(first ? pair.inverted : pair.not_inverted);
}

// The row of the lookup table for a used input of a single-port RAM, which its
// placement and its swapped clocks or clears may move to another input.
DB_INPUT_PORT_TYPE ftk_m10k_remap_single_port_input(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE input) {
    // Called only for single-port RAMs. The two mode flags are tested on port A, and the physical
    // port decides whether port A enables use the port B rows.
    const bool clock_swapped = CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, static_cast<CDB_RAM_FLAG_ENUM>(52));
    const bool clear_swapped = CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, static_cast<CDB_RAM_FLAG_ENUM>(53));
    const bool on_port_b = CUT_RAM_UTIL::get_physical_port(atom) == CDB_RAM_PORT_B;
    switch (input) {
        case DB_IPORT_CLK0:
        case DB_IPORT_ENA0:
        case DB_IPORT_ENA2:
            // With clock_swapped, CLK0, ENA0 and ENA2 move to CLK1, ENA1 and ENA3; seeing CLK1,
            // ENA1 or ENA3 while swapped is an internal error.
            if (!clock_swapped) return input;
            return input == DB_IPORT_CLK0 ? DB_IPORT_CLK1 : input == DB_IPORT_ENA0 ? DB_IPORT_ENA1 : DB_IPORT_ENA3;
        case DB_IPORT_CLK1:
        case DB_IPORT_ENA1:
        case DB_IPORT_ENA3:
            if (clock_swapped) FTK_IE("clock1 should not be flipped");
            return input;
        case DB_IPORT_CLR0:
            return clear_swapped ? DB_IPORT_CLR1 : input;
        case DB_IPORT_CLR1:
            return clear_swapped ? DB_IPORT_CLR0 : input;
        // The port A write and read enables of a RAM that is physically on port B use the port B
        // rows.
        case DB_IPORT_PORTAWE:
            return on_port_b ? DB_IPORT_PORTBWE : input;
        case DB_IPORT_PORTARE:
            return on_port_b ? DB_IPORT_PORTBRE : input;
        // Port B enables and any other input are unexpected for a single-port RAM.
        default:
            FTK_IE("unexpected port type");
            return input;
    }
}

// The index of a LEIM: the location of its routing element.
int ftk_m10k_leim_index(const DEV_DIE_INFO* die_info, const CDB_RE_NODE* node) {
    DEV_GLOBAL_ID gid = node->get_global_id();
    // A node with no global id of its own falls back to its routing element's id.
    if (gid == DEV_ILLEGAL_GLOBAL_ID && node->get_route_element() != nullptr) {
        gid = node->get_route_element()->get_global_id();
    }
    DEV_LOCATION location;
    // The value -1 matches no index in the lookup rows, so the caller's checks decide what
    // happens.
    if (gid == DEV_ILLEGAL_GLOBAL_ID || die_info == nullptr || !die_info->get_location(gid, location)) return -1;
    return location[DEV_LOCATION_INDEX];
}

}  // namespace

void FTK_U2B_M10K_CFG_BUILDER::fill_in_config_data(U2B_CONFIG_DR_M10K* config) {
    fill_m10k_input_port_info_for_config(config);
}

void FTK_U2B_M10K_CFG_BUILDER::fill_m10k_input_port_info_for_config(U2B_CONFIG_DR_M10K* config) {
    M10K_TYPE summary[4];
    // Holds one summary per input group: UNUSED until a routed type is seen, that type after the
    // first, and M10K_INPUT_PORT_INVALID after a second one, even an equal one. Example: a routed
    // ENA0 in slice 0 and a routed ENA1 in slice 1 make summary[0] invalid.
    for (M10K_TYPE& type : summary) type = U2B_CFG_DR_M10K_SLICE_PORT_INFO::UNUSED;

    for (int slice = 0; slice < U2B_CONFIG_DR_M10K::NUM_SLICES; ++slice) {
        CDB_ATOM_NODE* atom = config->get_slice_atom(slice);
        // Empty slices are skipped in both passes.
        if (atom == nullptr) continue;
        U2B_CFG_DR_M10K_SLICE_PORT_INFO* info = config->get_slice_port_info(slice);
        for (DB_INPUT_PORT_TYPE input : s_lookup_order) {
            const M10K_TYPE type = lookup_m10k_input_type(atom, input);
            info->set_input_port(input, type);
            const int group = ftk_m10k_input_group(input);
            // An unused input drives nothing, so it leaves its group's summary alone.
            if (group < 0 || ftk_m10k_is_constant_type(type) || type == U2B_CFG_DR_M10K_SLICE_PORT_INFO::UNUSED) {
                continue;
            }
            summary[group] = summary[group] == U2B_CFG_DR_M10K_SLICE_PORT_INFO::UNUSED
                                 ? type
                                 : U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_INVALID;
        }
    }

    // The second pass needs the first pass finished, because each group's summary collects routed
    // types from every slice of the record.
    for (int slice = 0; slice < U2B_CONFIG_DR_M10K::NUM_SLICES; ++slice) {
        if (config->get_slice_atom(slice) == nullptr) continue;
        U2B_CFG_DR_M10K_SLICE_PORT_INFO* info = config->get_slice_port_info(slice);
        // Only GND and VCC entries are rewritten, into the type implied by the group's summary. A
        // summary still UNUSED, because no input of the group is routed, is passed on unchanged.
        for (DB_INPUT_PORT_TYPE input : s_resolve_order) {
            const M10K_TYPE type = info->get_input_port(input);
            if (ftk_m10k_is_constant_type(type)) {
                fill_port_info_based_on_coupled_port(info, type, input, summary[ftk_m10k_input_group(input)]);
            }
        }
    }
}

M10K_TYPE FTK_U2B_M10K_CFG_BUILDER::lookup_m10k_input_type(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE input) {
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(input, 0);
    // A missing or unconnected input is UNUSED; an input without a source is treated as constant.
    if (iterm == nullptr || !iterm->is_marked_connected()) return U2B_CFG_DR_M10K_SLICE_PORT_INFO::UNUSED;
    const bool iterm_is_constant = iterm->get_source() == nullptr;
    const bool inv = iterm->is_inverted();

    DB_INPUT_PORT_TYPE row_input = input;
    // A single-port RAM chooses its row through the remapping, but the caller stores the result
    // under the original input.
    if (CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_FLAG_SINGLE_PORT)) {
        row_input = ftk_m10k_remap_single_port_input(atom, input);
    }
    const FTK_M10K_LOOKUP_ROW* row = nullptr;
    for (const FTK_M10K_LOOKUP_ROW& candidate : s_lookup_rows) {
        if (candidate.input == row_input) row = &candidate;
    }
    FTK_IE_UNLESS_TEXT(row != nullptr, "unexpected port type");

    // Constant enables and read or write enables become GND when inverted and VCC otherwise; the
    // second pass of fill_m10k_input_port_info_for_config settles these placeholders.
    if (iterm_is_constant && (row->kind == FTK_M10K_ROW_ENABLE || row->kind == FTK_M10K_ROW_READ_WRITE)) {
        return inv ? U2B_CFG_DR_M10K_SLICE_PORT_INFO::GND : U2B_CFG_DR_M10K_SLICE_PORT_INFO::VCC;
    }

    const CDB_RE_NODE* previous_node3 = nullptr;
    CDB_RE_TYPE previous_re_type1 = CDB_RE_UNROUTED;
    CDB_RE_TYPE previous_re_type2 = CDB_RE_UNROUTED;
    CDB_RE_TYPE previous_re_type3 = CDB_RE_UNROUTED;
    // A routed input is traced three routing nodes back from its M10K input. Enables must come
    // through a LEIM select from a LEIM; clocks, clears and read or write enables must come
    // through a global or local select. Constant clocks and clears skip the trace and keep the
    // unrouted types.
    if (!iterm_is_constant) {
        const CDB_RE_ITERM* re_iterm = cdb_get_equivalent_re_iterm(iterm);
        FTK_IE_UNLESS_TEXT(re_iterm != nullptr, "re_iterm != NULL");
        const CDB_RE_NODE* previous_node1 = re_iterm->get_source();
        FTK_IE_UNLESS_TEXT(previous_node1 != nullptr, "previous_node1 != NULL");
        const CDB_RE_NODE* previous_node2 = previous_node1->get_single_iterm()->get_source();
        FTK_IE_UNLESS_TEXT(previous_node2 != nullptr, "previous_node2 != NULL");
        previous_node3 = previous_node2->get_single_iterm()->get_source();
        FTK_IE_UNLESS_TEXT(previous_node3 != nullptr, "previous_node3 != NULL");
        previous_re_type1 = previous_node1->get_re_type();
        previous_re_type2 = previous_node2->get_re_type();
        previous_re_type3 = previous_node3->get_re_type();
        FTK_IE_UNLESS(previous_re_type1 == CDB_RE_M10K_INPUT);
        if (row->kind == FTK_M10K_ROW_ENABLE) {
            FTK_IE_UNLESS(previous_re_type2 == CDB_RE_LEIMSEL);
            FTK_IE_UNLESS(previous_re_type3 == CDB_RE_LEIM_ENUM);
        } else {
            FTK_IE_UNLESS(previous_re_type2 == CDB_RE_GLOBAL_LOCAL_SEL);
        }
    }

    switch (row->kind) {
        case FTK_M10K_ROW_CLOCK:
        case FTK_M10K_ROW_CLEAR:
            // Example for a clear row: constant and not inverted, or routed and inverted, both
            // pick the inverted field. For a clock, the choice simply follows inv.
            if (iterm_is_constant || previous_re_type3 == CDB_RE_LEIM_ENUM) {
                const bool first = row->kind == FTK_M10K_ROW_CLOCK ? inv : iterm_is_constant != inv;
                return ftk_m10k_pick(row->first, first);
            }
            // Otherwise the input must come from a row clock select, which uses the row_clock
            // pair.
            FTK_IE_UNLESS(previous_re_type3 == CDB_RE_ROWCLKSEL);
            return ftk_m10k_pick(row->row_clock, inv);
        case FTK_M10K_ROW_ENABLE: {
            // The LEIM feeding the select gives the index. Reaching the end of this case with a
            // routed input is an internal error, since constant enables already returned above.
            const int re_index = ftk_m10k_leim_index(m_die_info, previous_node3);
            if (re_index == row->first_index) return ftk_m10k_pick(row->first, inv);
            if (re_index == row->second_index) return ftk_m10k_pick(row->second, inv);
            FTK_IE_UNLESS(iterm_is_constant);
            return U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_INVALID;
        }
        case FTK_M10K_ROW_READ_WRITE:
            // A read or write enable through a LEIM select is traced one node further, to the
            // LEIM, whose index must equal one of the row's two indexes.
            if (previous_re_type3 == CDB_RE_LEIMSEL) {
                const CDB_RE_NODE* previous_node4 = previous_node3->get_single_iterm()->get_source();
                FTK_IE_UNLESS_TEXT(previous_node4 != nullptr, "previous_node4 != NULL");
                const CDB_RE_TYPE previous_re_type4 = previous_node4->get_re_type();
                FTK_IE_UNLESS(previous_re_type4 == CDB_RE_LEIM_ENUM);
                const int re_index = ftk_m10k_leim_index(m_die_info, previous_node4);
                if (re_index == row->first_index) return ftk_m10k_pick(row->first, inv);
                FTK_IE_UNLESS_TEXT(re_index == row->second_index, row->unexpected_index);
                return ftk_m10k_pick(row->second, inv);
            }
            // Through a row clock select the row_clock pair applies; any other source ends in an
            // internal error, since constants already returned above.
            if (previous_re_type3 == CDB_RE_ROWCLKSEL) return ftk_m10k_pick(row->row_clock, inv);
            FTK_IE_UNLESS(iterm_is_constant);
            return U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_INVALID;
    }
    return U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_INVALID;
}

void FTK_U2B_M10K_CFG_BUILDER::fill_port_info_based_on_coupled_port(U2B_CFG_DR_M10K_SLICE_PORT_INFO* info,
                                                                    M10K_TYPE current_port_info,
                                                                    DB_INPUT_PORT_TYPE input,
                                                                    M10K_TYPE coupled_port_info) {
    // Only constant entries are resolved, and the group's summary must not be invalid, which it
    // becomes when two routed inputs share the group.
    FTK_IE_UNLESS((current_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::GND) ||
                  (current_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::VCC));
    FTK_IE_UNLESS(coupled_port_info != U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_INVALID);
    const bool is_vcc = current_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::VCC;
    // The row for the input decides the result: the coupled type must be in its first or its
    // second set. Example: a VCC ENA0 whose coupled type is unused falls into the second set and
    // takes that pair's VCC field.
    for (const FTK_M10K_COUPLING_ROW& row : s_coupling_rows) {
        if (row.input != input) continue;
        if (ftk_m10k_one_of(row.first_coupled, coupled_port_info)) {
            info->set_input_port(input, ftk_m10k_pick(row.first, is_vcc));
        } else {
            FTK_IE_UNLESS_TEXT(ftk_m10k_one_of(row.second_coupled, coupled_port_info), row.unexpected_coupled);
            info->set_input_port(input, ftk_m10k_pick(row.second, is_vcc));
        }
        return;
    }
}
