/*
 * Builds the on-chip termination part of the periphery placer's device and design models. At
 * device time each calibration block location is paired with the nearest free RZQ-capable I/O
 * cluster through a routing edge from the cluster's OCT_ZQ_OUT node to the block's
 * OCT_CAL_BLOCK_IN node. Each logic block location is then made a child of the single-ended
 * clusters it serves, and those clusters share a constant resource that lists calibration ids
 * 1..N. At design time termination atoms become calibration-block cells numbered in atom-id order,
 * and termination-logic atoms become logic cells under the I/O cluster of their output buffer,
 * each requiring its calibration cell's number. After legal placement, cells that share one logic
 * block are merged.
 */
#include "fitter/ftk/io/ftk_module_oct.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/io/ftk_module_oct_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_basic_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen_profile_bins.h"

namespace {

// The one live module. ftk_create_oct_module sets it and only that module's destructor clears it;
// the free functions below reach the module through it.
FTK_MODULE_OCT* s_ftk_oct_module = nullptr;

// The largest int value, passed as the level of each profile bin opened below.
const int FTK_OCT_PROFILE_LEVEL = 0x7fffffff;
const char* const FTK_OCT_CREATE_DEVICE_TITLE = "FTK_MODULE_OCT::create_device";
const char* const FTK_OCT_CREATE_DESIGN_TITLE = "FTK_MODULE_OCT::create_design";
const char* const FTK_OCT_POST_PROCESS_TITLE = "FTK_MODULE_OCT::post_process_legal_placement";

// Farther than any RZQ cluster of a real die.
const int FTK_OCT_NO_DISTANCE = 1000000;

// How a family's logic blocks find the clusters they serve: by the bank the device gives
// each block, or by the block's own coordinates.
struct FTK_OCT_FAMILY {
    DEV_FAMILY_ENUM family;
    // True: the bank id comes from die info and only that bank's clusters are candidates. False:
    // candidates are clusters at the block's exact x,y, and the bank is taken from the first of
    // them.
    bool serves_by_bank;
};

// create_logic_block_locations scans every entry and keeps the last match. A family missing from
// this table is an internal error there.
const FTK_OCT_FAMILY s_oct_families[] = {
    {DEV_FAMILY_TORVIK, false},
    {DEV_FAMILY_DRALEN, true},
    {DEV_FAMILY_MIRTEL, true},
};

struct FTK_OCT_NAMED_SYMBOL {
    // A pointer to member, so the constructor can fill every symbol field from its text in one
    // loop. Adding a symbol needs a header field and a row here.
    FPP_SYMBOL FTK_MODULE_OCT::*member;
    const char* text;
};

// Interned in this order.
const FTK_OCT_NAMED_SYMBOL s_oct_symbols[] = {
    {&FTK_MODULE_OCT::TYPE, "TYPE"},
    {&FTK_MODULE_OCT::OCT_CAL_BLOCK, "OCT_CAL_BLOCK"},
    {&FTK_MODULE_OCT::OCT_LOGIC_BLOCK, "OCT_LOGIC_BLOCK"},
    {&FTK_MODULE_OCT::IO_CLUSTER, "IO_CLUSTER"},
    {&FTK_MODULE_OCT::IO_BANK, "IO_BANK"},
    {&FTK_MODULE_OCT::SER_DATA, "SER_DATA"},
    {&FTK_MODULE_OCT::USRMODE, "USRMODE"},
    {&FTK_MODULE_OCT::S2PLOAD, "S2PLOAD"},
    {&FTK_MODULE_OCT::OCT_ZQ_OUT, "OCT_ZQ_OUT"},
    {&FTK_MODULE_OCT::OCT_CAL_BLOCK_IN, "OCT_CAL_BLOCK_IN"},
    {&FTK_MODULE_OCT::OCT_CAL_BLOCK_ID, "OCT_CAL_BLOCK_ID"},
    {&FTK_MODULE_OCT::SE_IO, "SE_IO"},
    {&FTK_MODULE_OCT::BONDED_IO_PAD, "BONDED_IO_PAD"},
    {&FTK_MODULE_OCT::IO_OUTPUT_BUFFER, "IO_OUTPUT_BUFFER"},
    {&FTK_MODULE_OCT::OCT_RZQ_PAD, "OCT_RZQ_PAD"},
};

}  // namespace

FTK_MODULE_OCT* ftk_create_oct_module() {
    // Only the destructor clears the pointer, so a second create while the first module lives
    // fails here.
    FTK_IE_UNLESS(s_ftk_oct_module == NULL);
    s_ftk_oct_module = new FTK_MODULE_OCT();
    return s_ftk_oct_module;
}

void ftk_module_oct_set_skip_create_design(FPP_ENV* env, bool skip) {
    // Without a module the environment is left unmarked. With one, m_changed is set even when skip
    // already had that value.
    if (s_ftk_oct_module == nullptr) return;
    s_ftk_oct_module->set_skip_create_design(skip);
    if (env != nullptr) env->m_changed = true;
}

FPP_CELL* ftk_get_oct_cal_block_for_io(FPP_CELL* io_cluster) {
    // Internal error if ftk_create_oct_module has not run.
    FTK_IE_UNLESS(s_ftk_oct_module);
    return s_ftk_oct_module->get_oct_cal_block_for_io(io_cluster);
}

// Every symbol starts as FPP_NULL and the loop overwrites it. Symbols are interned in the table's
// order, not this list's; for example, OCT_CAL_BLOCK_ID is interned tenth.
FTK_MODULE_OCT::FTK_MODULE_OCT()
    : TYPE(FPP_NULL),
      OCT_CAL_BLOCK(FPP_NULL),
      OCT_LOGIC_BLOCK(FPP_NULL),
      OCT_CAL_BLOCK_ID(FPP_NULL),
      IO_CLUSTER(FPP_NULL),
      IO_BANK(FPP_NULL),
      SER_DATA(FPP_NULL),
      USRMODE(FPP_NULL),
      S2PLOAD(FPP_NULL),
      OCT_ZQ_OUT(FPP_NULL),
      OCT_CAL_BLOCK_IN(FPP_NULL),
      SE_IO(FPP_NULL),
      BONDED_IO_PAD(FPP_NULL),
      IO_OUTPUT_BUFFER(FPP_NULL),
      OCT_RZQ_PAD(FPP_NULL),
      m_num_cal_block_locations(0),
      m_num_cal_block_cells(0),
      m_skip_create_design(false) {
    for (const FTK_OCT_NAMED_SYMBOL& named : s_oct_symbols)
        this->*named.member = ftk_symbol(named.text);
}

FTK_MODULE_OCT::~FTK_MODULE_OCT() {
    // The next compile in this process builds its own module.
    if (s_ftk_oct_module == this) s_ftk_oct_module = nullptr;
}

const std::string& FTK_MODULE_OCT::name() const {
    // A function-local static, so the returned reference stays valid after the call.
    static const std::string s_name("FTK_MODULE_OCT");
    return s_name;
}

// Compares against freshly looked-up symbols rather than the member fields. For any other type,
// text is left unchanged and false is returned.
bool FTK_MODULE_OCT::user_type_description(FPP_SYMBOL type, std::string& text) {
    if (type == ftk_symbol("OCT_CAL_BLOCK")) {
        text = "OCT calibration block";
        return true;
    }
    if (type == ftk_symbol("OCT_LOGIC_BLOCK")) {
        text = "OCT logic block";
        return true;
    }
    return false;
}

std::string FTK_MODULE_OCT::user_cell_description(const FPP_CELL* cell) {
    if (cell->type() == OCT_CAL_BLOCK) return "OCT calibration block " + cell->name();
    if (cell->type() == OCT_LOGIC_BLOCK) return "OCT logic block " + cell->name();
    // Cells of any other type get the base module's description.
    return FTK_MODULE::user_cell_description(cell);
}

void FTK_MODULE_OCT::get_cell_type_symbols_from_dev_element(DEV_ELEMENT_ENUM element,
                                                            std::vector<FPP_SYMBOL>& symbols) {
    // Precondition: symbols is empty. Each accepted element yields exactly one symbol; any other
    // element is logged and is an internal error.
    FTK_IE_UNLESS(symbols.empty());
    if (element == DEV_ELEMENT_OCT_CAL_BLOCK) {
        symbols.push_back(OCT_CAL_BLOCK);
    } else if (element == DEV_ELEMENT_OCT_LOGIC_BLOCK) {
        symbols.push_back(OCT_LOGIC_BLOCK);
    } else {
        ftk_msg_debug("Unknown dev_element element %d", static_cast<int>(element));
        FTK_IE("unknown dev_element element");
    }
}

bool FTK_MODULE_OCT::create_device() {
    GEN_PROFILE_BINS::open("FTK", FTK_OCT_CREATE_DEVICE_TITLE, FTK_OCT_PROFILE_LEVEL);
    // Calibration locations must come first: their pass sets m_num_cal_block_locations and builds
    // m_cal_block_ids, which the logic-block resources and the design stage both read.
    create_calibration_block_locations();
    create_logic_block_locations();
    GEN_PROFILE_BINS::close(FTK_OCT_CREATE_DEVICE_TITLE);
    return true;
}

// Only the module's own device state is reset; resources and nodes already added to locations are
// left alone.
bool FTK_MODULE_OCT::cleanup_device() {
    m_num_cal_block_locations = 0;
    m_oct_logic_block_locations.clear();
    m_cal_block_ids.clear();
    return true;
}

void FTK_MODULE_OCT::create_calibration_block_locations() {
    m_num_cal_block_locations = 0;
    const int num_cal_blocks = m_place_info->get_num_element(DEV_ELEMENT_OCT_CAL_BLOCK);
    for (int i = 0; i < num_cal_blocks; ++i) {
        const DEV_GLOBAL_ID cal_gid = m_place_info->get_global_id(DEV_ELEMENT_OCT_CAL_BLOCK, i);
        FTK_IE_UNLESS(cal_gid != DEV_ILLEGAL_GLOBAL_ID);
        FPP_LOCATION* cal_loc = create_location(cal_gid, true, false);
        FTK_IE_UNLESS(cal_loc);

        // Greedy in block order: a paired cluster holds OCT_CAL_BLOCK and drops out.
        FPP_LOCATION* best = nullptr;
        // A cluster wins only with a distance strictly below this value, so best stays null when
        // no cluster qualifies.
        int best_distance = FTK_OCT_NO_DISTANCE;
        for (FPP_LOCATION* cluster : m_fpp_device->locations(IO_CLUSTER)) {
            // Skips clusters with no RZQ pad and clusters already paired; a cluster becomes paired
            // when the OCT_CAL_BLOCK resource is added below.
            if (!cluster->has_resource(OCT_RZQ_PAD) || cluster->has_resource(OCT_CAL_BLOCK)) continue;
            if (get_gid_from_fpp_location(cluster) == DEV_ILLEGAL_GLOBAL_ID) continue;
            // Manhattan distance. For example, a cluster at (3,10) and a block at (5,4) give 2 + 6
            // = 8.
            const int distance = std::abs(cluster->x() - cal_loc->x()) + std::abs(cluster->y() - cal_loc->y());
            // Ties keep the earlier cluster in device order, because an equal distance is
            // rejected.
            if (distance >= best_distance) continue;
            best_distance = distance;
            best = cluster;
        }
        // An unpaired block keeps its location but is not counted. For example, 4 blocks and 3 RZQ
        // clusters give a count of 3 and ids 1..3.
        if (best == nullptr) {
            ftk_msg_debug("Could not find Rzq for calibration block %i", i);
            continue;
        }
        // This resource is what the requirement added in create_calibration_block_cells asks for,
        // and it also takes the cluster out of later searches.
        best->add_resource(FPP_RESOURCE::create_consumable(OCT_CAL_BLOCK, FPP_NULL, 1, 1), true);
        FPP_RR_NODE* zq_out = FPP_RR_NODE::create(best, OCT_ZQ_OUT);
        FPP_RR_NODE* cal_in = FPP_RR_NODE::create(cal_loc, OCT_CAL_BLOCK_IN);
        // This edge is what create_link_unless_exists later connects a calibration cell through,
        // so a cell can reach only its paired cluster.
        zq_out->add_fanout(cal_in);
        ++m_num_cal_block_locations;
    }
    m_cal_block_ids.clear();
    // Ids are symbols built from 1..count; a count of 3 gives FPP_SYMBOL(1), (2) and (3), the same
    // numbers stored in m_cal_block_cell_to_id.
    for (int id = 1; id <= m_num_cal_block_locations; ++id) m_cal_block_ids.push_back(FPP_SYMBOL(id));
}

FPP_LOCATION* FTK_MODULE_OCT::bank_of_logic_block(DEV_GLOBAL_ID block_gid) const {
    int bank_id = -1;
    // Die info must hold a bank id for the block; otherwise this is an internal error.
    const bool has_bank_id = m_die_info->get_int_data(block_gid, DEV_DIE_INFO_INT_IO_BANK_ID, bank_id);
    FTK_IE_UNLESS(has_bank_id);
    // The I/O module's own list, not the device's location ids: other modules may have
    // made locations before the banks.
    const FTK_MODULE_IO* io_module = ftk_get_io_module();
    FPP_LOCATION* bank_for_oct_block = io_module != nullptr ? io_module->get_io_bank_location(bank_id) : nullptr;
    // Internal error when the I/O module is absent or has no location for that bank id.
    FTK_IE_UNLESS(bank_for_oct_block);
    return bank_for_oct_block;
}

// The clusters a logic block may serve (single-ended I/O, no logic block of their own), in
// device order, also by bank and by coordinates, so that each block reads only its own.
struct FTK_OCT_SERVABLE_CLUSTERS {
    using LIST = std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*> >;
    using XY = std::pair<int, int>;
    LIST all;
    std::map<int, LIST, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, LIST> > > by_bank;
    std::map<XY, LIST, std::less<XY>, MEM_STL_ALLOCATOR<std::pair<const XY, LIST> > > by_xy;
};

void FTK_MODULE_OCT::collect_served_clusters(const FTK_OCT_SERVABLE_CLUSTERS& servable, FPP_LOCATION* logic_loc,
                                             bool by_coordinates, FPP_LOCATION** bank,
                                             std::vector<FPP_LOCATION*>& served) const {
    // Cluster ids already taken, so a partner found under another cluster and then met again as a
    // candidate is added only once.
    std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int> > served_ids;
    auto add_once = [&served, &served_ids](FPP_LOCATION* cluster) {
        if (served_ids.insert(cluster->id()).second) served.push_back(cluster);
    };
    const FTK_OCT_SERVABLE_CLUSTERS::LIST none;
    // Serving by bank with no bank yet falls back to every servable cluster.
    const FTK_OCT_SERVABLE_CLUSTERS::LIST* candidates = &servable.all;
    if (by_coordinates) {
        const auto found = servable.by_xy.find({logic_loc->x(), logic_loc->y()});
        // No cluster at the block's exact coordinates yields the empty list, so nothing is served.
        candidates = found == servable.by_xy.end() ? &none : &found->second;
    } else if (*bank != nullptr) {
        const auto found = servable.by_bank.find((*bank)->id());
        candidates = found == servable.by_bank.end() ? &none : &found->second;
    }
    for (FPP_LOCATION* cluster : *candidates) {
        FPP_LOCATION* cluster_bank = get_ancestor_with_type(cluster, IO_BANK);
        // Once a bank is known, clusters of any other bank are skipped.
        if (*bank != nullptr && cluster_bank != *bank) continue;
        // The first accepted candidate fixes the bank. For example, with clusters at (7,2) in bank
        // A and then bank B, only bank A's cluster is served.
        if (*bank == nullptr) {
            FPP_LOCATION* bank_for_oct_block = cluster_bank;
            FTK_IE_UNLESS(bank_for_oct_block);
            *bank = bank_for_oct_block;
        }
        add_once(cluster);
        // Clusters built over the same output buffer, such as a differential pair's.
        for (FPP_LOCATION* below : cluster->descendants(FPP_NULL)) {
            if (!below->has_type(IO_OUTPUT_BUFFER)) continue;
            for (FPP_LOCATION* partner : below->ancestors(IO_CLUSTER))
                if (partner != cluster) add_once(partner);
        }
    }
}

void FTK_MODULE_OCT::create_logic_block_locations() {
    const DEV_FAMILY_ENUM user_family = m_dev_basic_info->get_family_enum();
    const FTK_OCT_FAMILY* family = nullptr;
    for (const FTK_OCT_FAMILY& candidate : s_oct_families)
        if (candidate.family == user_family) family = &candidate;
    FTK_IE_UNLESS_TEXT(family != nullptr,
                       "(user_family == DEV_FAMILY_TORVIK) || (user_family == DEV_FAMILY_DRALEN) || "
                       "(user_family == DEV_FAMILY_MIRTEL)");

    // Serving adds no logic block resource to a cluster, so the lists hold throughout.
    FTK_OCT_SERVABLE_CLUSTERS servable;
    for (FPP_LOCATION* cluster : m_fpp_device->locations(IO_CLUSTER)) {
        // Only single-ended clusters that do not already hold a logic block resource can be
        // served.
        if (!cluster->has_resource(SE_IO) || cluster->has_resource(OCT_LOGIC_BLOCK)) continue;
        servable.all.push_back(cluster);
        servable.by_xy[{cluster->x(), cluster->y()}].push_back(cluster);
        FPP_LOCATION* cluster_bank = get_ancestor_with_type(cluster, IO_BANK);
        // A cluster with no bank ancestor appears only in all and by_xy, so a bank lookup never
        // finds it.
        if (cluster_bank != nullptr) servable.by_bank[cluster_bank->id()].push_back(cluster);
    }
    const int num_logic_blocks = m_place_info->get_num_element(DEV_ELEMENT_OCT_LOGIC_BLOCK);
    for (int j = 0; j < num_logic_blocks; ++j) {
        const DEV_GLOBAL_ID block_gid = m_place_info->get_global_id(DEV_ELEMENT_OCT_LOGIC_BLOCK, j);
        FTK_IE_UNLESS(block_gid != DEV_ILLEGAL_GLOBAL_ID);
        FPP_LOCATION* oct_logic_loc = create_location(block_gid, false, false);
        FTK_IE_UNLESS(oct_logic_loc);
        // Serving by bank fixes the bank up front; serving by coordinates starts with null and
        // collect_served_clusters fills it in.
        FPP_LOCATION* bank_for_oct_block = family->serves_by_bank ? bank_of_logic_block(block_gid) : nullptr;
        // Recorded even when the block serves nothing, so post_process_legal_placement visits
        // every logic location.
        m_oct_logic_block_locations.push_back(oct_logic_loc);

        std::vector<FPP_LOCATION*> served;
        collect_served_clusters(servable, oct_logic_loc, !family->serves_by_bank, &bank_for_oct_block, served);
        // A block that serves nothing gets no OCT_CAL_BLOCK_ID resource and no parents.
        if (served.empty()) continue;
        FTK_IE_UNLESS(bank_for_oct_block);
        FTK_IE_UNLESS(oct_logic_loc);
        const std::vector<FPP_RESOURCE*> logic_rscs = oct_logic_loc->resources(OCT_CAL_BLOCK_ID);
        // At most one id resource may exist; it is created on the first use that finds none.
        FTK_IE_UNLESS(logic_rscs.size() <= 1);
        FPP_RESOURCE* cal_block_ids = nullptr;
        if (logic_rscs.empty()) {
            const std::vector<FPP_SYMBOL> values(m_cal_block_ids.begin(), m_cal_block_ids.end());
            // A constant resource that offers every calibration id, so a served cluster can meet
            // any cell's OCT_CAL_BLOCK_ID requirement.
            cal_block_ids = FPP_RESOURCE::create_constant(OCT_CAL_BLOCK_ID, values, 1);
            oct_logic_loc->add_resource(cal_block_ids, true);
        } else {
            cal_block_ids = logic_rscs.front();
        }
        for (FPP_LOCATION* cluster : served) {
            // The same resource object is added to the logic location and to each served cluster.
            cluster->add_resource(cal_block_ids, false);
            // The logic location becomes a child of each served cluster, so it may have several
            // parents.
            cluster->add_child(oct_logic_loc);
        }
    }
}

bool FTK_MODULE_OCT::create_design() {
    GEN_PROFILE_BINS::open("FTK", FTK_OCT_CREATE_DESIGN_TITLE, FTK_OCT_PROFILE_LEVEL);
    bool result = true;
    // When skipping, the stage creates nothing but is still profiled and returns true.
    if (!m_skip_create_design) {
        result = create_calibration_block_cells();
        // Logic cells look up calibration ids, so they are built only after every calibration cell
        // was made.
        if (result) result = create_logic_block_cells();
    }
    GEN_PROFILE_BINS::close(FTK_OCT_CREATE_DESIGN_TITLE);
    return result;
}

bool FTK_MODULE_OCT::cleanup_design() {
    m_num_cal_block_cells = 0;
    // Swapping with an empty map frees its storage as well as emptying it.
    FTK_CELL_ID_MAP().swap(m_cal_block_cell_to_id);
    return true;
}

bool FTK_MODULE_OCT::create_calibration_block_cells() {
    m_num_cal_block_cells = 0;
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    // Atom ids run from 0 to the maximum inclusive; missing ids come back null and are skipped.
    for (int id = 0; id <= max_atom_id; ++id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(id);
        if (atom == nullptr || !atom->is_termination()) continue;
        ++m_num_cal_block_cells;
        // The counter rises before the check. With 2 locations, the third termination atom gives 3
        // > 2, posts the error with (3, 2) and stops; cells already made are kept.
        if (m_num_cal_block_cells > m_num_cal_block_locations) {
            MSG_FTK_MODULE_OCT::E::OCT_CAL_BLOCK_LOCATIONS_EXCEEDED(m_num_cal_block_cells, m_num_cal_block_locations)
                ->post();
            return false;
        }
        FPP_CELL* cal_cell = create_cell(OCT_CAL_BLOCK, atom);
        // A 1-based number in atom-id order, matching the symbols in m_cal_block_ids.
        m_cal_block_cell_to_id[cal_cell->id()] = m_num_cal_block_cells;

        CDB_ATOM_NODE* zq_ibuf_atom = get_atom_via_atom_iterm(atom, DB_IPORT_RZQIN);
        // The atom reached through the RZQIN input must be an I/O input buffer; its cell's
        // enclosing IO_CLUSTER is the RZQ pin's cluster.
        FTK_IE_UNLESS(zq_ibuf_atom && zq_ibuf_atom->is_io_ibuf());
        FPP_CELL* zq_ibuf = m_fpp_design->get_cell_by_payload(zq_ibuf_atom->get_id());
        FTK_IE_UNLESS(zq_ibuf);
        FPP_CELL* zq_io = zq_ibuf->ancestor(IO_CLUSTER);
        FTK_IE_UNLESS(zq_io);
        // Only a cluster paired with a calibration block offers OCT_CAL_BLOCK, and its
        // calibration block is the only one its routing reaches.
        zq_io->add_requirement(FPP_REQUIREMENT(OCT_CAL_BLOCK, FPP_NULL, 1, 0));
        create_link_unless_exists(zq_io, OCT_ZQ_OUT, cal_cell, OCT_CAL_BLOCK_IN);
    }
    return true;
}

bool FTK_MODULE_OCT::create_logic_block_cells() {
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    for (int id = 0; id <= max_atom_id; ++id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(id);
        if (atom == nullptr || !atom->is_termination_logic()) continue;
        FPP_CELL* logic_cell = create_cell(OCT_LOGIC_BLOCK, atom);

        // The atom reached through the SERDATAIN input must be a termination atom whose
        // calibration cell was already numbered; a number of 0 means it was not found.
        CDB_ATOM_NODE* cal_atom = get_atom_via_atom_iterm(atom, DB_IPORT_SERDATAIN);
        FTK_IE_UNLESS(cal_atom && cal_atom->is_termination());
        FPP_CELL* cal_block = m_fpp_design->get_cell_by_payload(cal_atom->get_id());
        FTK_IE_UNLESS(cal_block);
        const FTK_CELL_ID_MAP::const_iterator found = m_cal_block_cell_to_id.find(cal_block->id());
        const int cal_id = found == m_cal_block_cell_to_id.end() ? 0 : found->second;
        FTK_IE_UNLESS(cal_id > 0);

        // The output buffer is the atom reached through the series-termination-control output; it
        // must have a cell inside an IO_CLUSTER.
        CDB_ATOM_NODE* obuf_atom = get_atom_via_atom_oterm(atom, DB_OPORT_SERIESTERMINATIONCONTROL);
        FPP_CELL* obuf = obuf_atom != nullptr ? m_fpp_design->get_cell_by_payload(obuf_atom->get_id()) : nullptr;
        FTK_IE_UNLESS(obuf);
        FPP_CELL* io = obuf->ancestor(IO_CLUSTER);
        FTK_IE_UNLESS(io);
        // Only clusters that a logic block serves offer OCT_CAL_BLOCK_ID; the logic cell
        // then goes to that logic block below the cluster.
        io->add_requirement(FPP_REQUIREMENT(OCT_CAL_BLOCK_ID, FPP_SYMBOL(cal_id), 1, 0));
        io->add_child(logic_cell);
    }
    return true;
}

bool FTK_MODULE_OCT::post_process_legal_placement() {
    GEN_PROFILE_BINS::open("FTK", FTK_OCT_POST_PROCESS_TITLE, FTK_OCT_PROFILE_LEVEL);
    for (FPP_LOCATION* loc : m_oct_logic_block_locations) {
        FTK_IE_UNLESS(loc && loc->type() == OCT_LOGIC_BLOCK);
        const std::vector<FPP_CELL*> cells = loc->get_cells();
        // Zero or one cell is left alone; two or more cells on one logic block are merged.
        if (cells.size() >= 2) merge_atoms(cells, nullptr);
    }
    GEN_PROFILE_BINS::close(FTK_OCT_POST_PROCESS_TITLE);
    return true;
}

FPP_CELL* FTK_MODULE_OCT::get_oct_cal_block_for_io(FPP_CELL* io_cluster) {
    FTK_IE_UNLESS(io_cluster && io_cluster->type() == IO_CLUSTER);
    // Null for a cluster cell without an OCT_CAL_BLOCK_ID requirement.
    if (!io_cluster->has_requirement(OCT_CAL_BLOCK_ID)) return nullptr;
    // The required value's integer is the calibration number given in create_logic_block_cells.
    const int64_t cal_id = io_cluster->requirement(OCT_CAL_BLOCK_ID).value().value().i;
    // The map is keyed by cell id, so finding a cell by its number scans every entry.
    for (const auto& entry : m_cal_block_cell_to_id) {
        if (entry.second != cal_id) continue;
        const std::vector<FPP_CELL*> cells = m_fpp_design->get_cells(FPP_NULL);
        // The binary search assumes get_cells returns cells in ascending id order.
        const auto at = std::lower_bound(cells.begin(), cells.end(), entry.first,
                                         [](const FPP_CELL* cell, int id) { return cell->id() < id; });
        FPP_CELL* oct_cal_block = at != cells.end() && (*at)->id() == entry.first ? *at : nullptr;
        // A matched number must lead to an existing OCT_CAL_BLOCK cell, or this is an internal
        // error.
        FTK_IE_UNLESS(oct_cal_block && oct_cal_block->type() == OCT_CAL_BLOCK);
        return oct_cal_block;
    }
    // Null when no calibration cell holds the number, for example after cleanup_design emptied the
    // map.
    return nullptr;
}
