/*
 * Implements a table-driven periphery module for tests and the fixture that installs it.
 * FTK_TEST_MODULE reads an FTK_TEST_MODULE_DESC: its device stage builds location trees for the
 * listed element blocks, its design stage makes cells and links from rows by name, and its symbol
 * and port mappings answer from the description's rows before falling back to FTK_MODULE. The
 * fixture sets up a compile with the clock, memory-interface and LVDS modules switched off, and
 * the transceiver module off or reduced depending on the part. It then creates the host I/O
 * manager and adds the test module to the periphery environment, whose refresh runs the stages.
 * Lookup helpers find cells, locations and atoms by name or GID.
 */
#include "tests/support/ftk_test_module.h"

#include <cstdio>

#include "host/cdb/cdb_atom_node.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_expert.h"
#include "host/fsac/fsac_io_manager.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"

FPP_SYMBOL ftk_test_symbol(const std::string& text) {
    const FPP_SYMBOL symbol = FPP_SYMBOL::lookup(text);
    // An existing symbol is reused; only a name not yet known creates one.
    return symbol != FPP_NULL ? symbol : FPP_SYMBOL::create(text, 0);
}

std::vector<std::string> ftk_test_type_names(const FPP_LOCATION* location) {
    std::vector<std::string> names;
    for (FPP_SYMBOL type : location->types()) names.push_back(type.name());
    return names;
}

std::vector<std::string> ftk_test_location_names(const std::vector<FPP_LOCATION*>& locations) {
    std::vector<std::string> names;
    for (const FPP_LOCATION* location : locations) names.push_back(location->name());
    return names;
}

FTK_TEST_MODULE::FTK_TEST_MODULE(const FTK_TEST_MODULE_DESC& desc) : m_desc(desc) {}

const std::string& FTK_TEST_MODULE::name() const {
    static const std::string s_name("FTK_TEST_MODULE");
    return s_name;
}

bool FTK_TEST_MODULE::create_device() {
    for (const FTK_TEST_LOCATION_TREE& tree : m_desc.trees) {
        const int count = m_place_info->get_num_element(tree.element);
        // A negative max_blocks, or one above the element's count, takes every block: with 10
        // blocks, max_blocks 4 builds 4 trees, and -1 or 12 builds 10.
        const int limit = tree.max_blocks < 0 || tree.max_blocks > count ? count : tree.max_blocks;
        for (int index = 0; index < limit; ++index) {
            create_location_recursively(m_place_info->get_global_id(tree.element, index), tree.exclusive,
                                        tree.children_exclusive, false);
        }
    }
    // The description's own device stage runs after the trees are built, so it can find their
    // locations; without one the stage succeeds.
    return m_desc.device_stage ? m_desc.device_stage(*this) : true;
}

bool FTK_TEST_MODULE::create_design() {
    // Rows are made in order, so a parent row must come before its children; a missing atom or
    // parent ends the stage with a test failure and keeps the cells made so far.
    for (const FTK_TEST_CELL& row : m_desc.cells) {
        FPP_CELL* new_cell = nullptr;
        if (row.for_atom) {
            CDB_ATOM_NODE* row_atom = atom(row.name);
            if (!row_atom) {
                ADD_FAILURE() << "no atom named " << row.name;
                return false;
            }
            new_cell = create_cell(ftk_test_symbol(row.type), row_atom);
        } else {
            new_cell = create_cell(ftk_test_symbol(row.type), row.name);
        }
        if (!row.parent.empty()) {
            FPP_CELL* parent = cell(row.parent);
            if (!parent) {
                ADD_FAILURE() << "no cell named " << row.parent;
                return false;
            }
            parent->add_child(new_cell);
        }
    }
    // Links are made after every cell, so they may name cells from any row.
    for (const FTK_TEST_LINK& row : m_desc.links) {
        FPP_CELL* src = cell(row.src);
        FPP_CELL* dst = cell(row.dst);
        if (!src || !dst) {
            ADD_FAILURE() << "no cell for the link " << row.src << " -> " << row.dst;
            return false;
        }
        FPP_LINK::create_unless_exists(src, ftk_test_symbol(row.src_port), dst, ftk_test_symbol(row.dst_port), {});
    }
    return m_desc.design_stage ? m_desc.design_stage(*this) : true;
}

FPP_SYMBOL FTK_TEST_MODULE::dev_element_enum_to_symbol(DEV_ELEMENT_ENUM element) const {
    // Only the first type of the first matching row with types is used; a row with an empty list
    // is passed over.
    for (const FTK_TEST_ELEMENT_TYPES& row : m_desc.elements)
        if (row.element == element && !row.types.empty()) return ftk_test_symbol(row.types.front());
    return FTK_MODULE::dev_element_enum_to_symbol(element);
}

void FTK_TEST_MODULE::get_cell_type_symbols_from_dev_element(DEV_ELEMENT_ENUM element,
                                                             std::vector<FPP_SYMBOL>& types) {
    // The first row for the element ends the search even when its type list is empty, which then
    // adds nothing and keeps the base module out.
    for (const FTK_TEST_ELEMENT_TYPES& row : m_desc.elements) {
        if (row.element != element) continue;
        for (const std::string& type : row.types) types.push_back(ftk_test_symbol(type));
        return;
    }
    FTK_MODULE::get_cell_type_symbols_from_dev_element(element, types);
}

FPP_SYMBOL FTK_TEST_MODULE::get_atom_symbol(CDB_ATOM_NODE* atom) const {
    // A null atom matches no row and goes to the base class.
    for (const FTK_TEST_ATOM_TYPE& row : m_desc.atom_types)
        if (atom && row.basic_type == atom->get_basic_type()) return ftk_test_symbol(row.cell_type);
    return FTK_MODULE::get_atom_symbol(atom);
}

namespace {

const FTK_TEST_PORT_MAP* ftk_test_find_port(const FTK_TEST_MODULE_DESC& desc, FPP_SYMBOL loc_type,
                                            DYGR_BLK_PORT_INFO::TYPE direction, int port_type, unsigned short index) {
    for (const FTK_TEST_PORT_MAP& row : desc.ports) {
        // The first row whose direction, port type, index and location type name all match is
        // used; a negative row index matches any index.
        if (row.direction != direction || row.port_type != port_type) continue;
        if (row.index >= 0 && row.index != index) continue;
        if (loc_type.name() != row.loc_type) continue;
        return &row;
    }
    return nullptr;
}

std::pair<FPP_SYMBOL, FPP_SYMBOL> ftk_test_port_symbols(const FTK_TEST_PORT_MAP& row, unsigned short index) {
    std::string port = row.port;
    // A row with a negative index stands for a whole port bus: port DQ asked for at index 3
    // becomes DQ_3.
    if (row.index < 0) port += "_" + std::to_string(index);
    return std::make_pair(ftk_test_symbol(row.carrier_type), ftk_test_symbol(port));
}

}  // namespace

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_TEST_MODULE::iport_enum_to_symbol(FPP_SYMBOL loc_type,
                                                                        DB_INPUT_PORT_TYPE port_type,
                                                                        unsigned short index) const {
    const FTK_TEST_PORT_MAP* row = ftk_test_find_port(m_desc, loc_type, DYGR_BLK_PORT_INFO::TYPE_INPUT, port_type, index);
    return row ? ftk_test_port_symbols(*row, index) : FTK_MODULE::iport_enum_to_symbol(loc_type, port_type, index);
}

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_TEST_MODULE::oport_enum_to_symbol(FPP_SYMBOL loc_type,
                                                                        DB_OUTPUT_PORT_TYPE port_type,
                                                                        unsigned short index) const {
    const FTK_TEST_PORT_MAP* row =
        ftk_test_find_port(m_desc, loc_type, DYGR_BLK_PORT_INFO::TYPE_OUTPUT, port_type, index);
    return row ? ftk_test_port_symbols(*row, index) : FTK_MODULE::oport_enum_to_symbol(loc_type, port_type, index);
}

FPP_CELL* FTK_TEST_MODULE::cell(const std::string& name) const {
    // Null until a design exists; otherwise every cell is scanned and the first of any equal names
    // wins.
    if (!m_fpp_design) return nullptr;
    for (FPP_CELL* candidate : m_fpp_design->get_cells())
        if (candidate->name() == name) return candidate;
    return nullptr;
}

FPP_LOCATION* FTK_TEST_MODULE::location_of(DEV_GLOBAL_ID gid) const {
    return m_fpp_device ? m_fpp_device->location_by_payload(static_cast<int64_t>(gid)) : nullptr;
}

CDB_ATOM_NODE* FTK_TEST_MODULE::atom(const std::string& name) const {
    // Every atom id up to the maximum is scanned, and the first atom with the name wins.
    for (int id = 0; id <= m_fitcc_design->get_max_atom_id(); ++id)
        if (name == m_fitcc_design->get_atom_name(id)) return m_fitcc_design->get_cdb_atom_node(id);
    return nullptr;
}

FTK_TEST_MODULE_FIXTURE::FTK_TEST_MODULE_FIXTURE(DEV_FAMILY_ENUM family, const FTK_TEST_MODULE_DESC& desc,
                                                 DESIGN* design) {
    m_compile = design ? std::make_unique<FTK_TEST_COMPILE>(family, design) : std::make_unique<FTK_TEST_COMPILE>(family);
    // The clock module's stages need a full periphery operation; tests of it make their own.
    // The memory-interface, LVDS and (on a part with reference-clock dividers) transceiver
    // modules' device stages need the clock module's locations.
    m_compile->set_off("ftk_periphery_placement_module_clocks_enable");
    m_compile->set_off("ftk_periphery_placement_module_mint_enable");
    m_compile->set_off("ftk_periphery_placement_module_lvds_enable");
    m_compile->set_off("ftk_periphery_placement_module_hssi_enable");
    m_env = m_compile->setup();
    // The I/O manager is made from the environment that setup returns; the destructor destroys it
    // before the compile is released.
    FSAC_IO_MANAGER::create_manager(m_env);
    add_module(desc);
}

FTK_TEST_MODULE_FIXTURE::FTK_TEST_MODULE_FIXTURE(DEV_FAMILY_ENUM family, const FTK_TEST_MODULE_DESC& desc,
                                                 DEV_DEVICE* device, DESIGN* design, bool with_module) {
    // Without a design, an empty one is built for the family.
    if (!design) design = DESIGN_BUILDER("empty", family).take();
    m_compile = std::make_unique<FTK_TEST_COMPILE>(family, design, device);
    m_compile->set_off("ftk_periphery_placement_module_clocks_enable");
    m_compile->set_off("ftk_periphery_placement_module_mint_enable");
    m_compile->set_off("ftk_periphery_placement_module_lvds_enable");
    // A part with transceiver reference-clock dividers has the transceiver module switched off
    // like the others; on any other part only its GPIO-resource mode is switched on.
    if (device->get_die_info()->get_dygr_die_info()->get_place_info()->get_num_element(
            DEV_ELEMENT_HSSI_REFCLK_DIVIDER) > 0)
        m_compile->set_off("ftk_periphery_placement_module_hssi_enable");
    else  // its design model's clustering reads the clock module; the pin marking does not
        m_compile->set_on("ftk_periphery_placement_module_hssi_enable_gpio_resource_only");
    m_env = m_compile->setup();
    FSAC_IO_MANAGER::create_manager(m_env);
    // With with_module false the test module is left out, so a test can add it later through
    // add_module.
    if (with_module) add_module(desc);
}

void FTK_TEST_MODULE_FIXTURE::add_module(const FTK_TEST_MODULE_DESC& desc) {
    // The module is handed to the periphery environment, and the fixture keeps the pointer to
    // reach it.
    m_module = new FTK_TEST_MODULE(desc);
    m_env->get_fpp_env()->add_module(m_module);
}

FTK_TEST_MODULE_FIXTURE::~FTK_TEST_MODULE_FIXTURE() {
    // The I/O manager goes before the compile it was created from.
    FSAC_IO_MANAGER::destroy_manager();
    m_compile.reset();
}

FPP_ENV* FTK_TEST_MODULE_FIXTURE::fpp_env() const { return m_env->get_fpp_env(); }

bool ftk_test_refresh_as_operation(FPP_ENV* fpp_env) {
    // The placement utility's singleton is made on first use and stays alive afterwards.
    if (!FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
    FTK_PERIPHERY_PLACEMENT_UTIL* util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    // The refresh runs with the environment marked changed and the atom-modification utility set
    // up around it, the way a periphery operation runs; the utility is torn down whatever the
    // result.
    fpp_env->m_changed = true;
    util->setup_atom_mod_util();
    const bool refreshed = fpp_env->refresh_fpp_env();
    util->destroy_atom_mod_util();
    return refreshed;
}

// Unlike ftk_test_refresh_as_operation, this refresh neither marks the environment changed nor
// lends the atom-modification utility.
bool FTK_TEST_MODULE_FIXTURE::refresh() { return fpp_env()->refresh_fpp_env(); }

FPP_DEVICE* FTK_TEST_MODULE_FIXTURE::device() const { return fpp_env()->get_device(); }

FPP_DESIGN* FTK_TEST_MODULE_FIXTURE::design() const { return fpp_env()->get_design(); }
