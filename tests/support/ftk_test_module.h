// A periphery module for tests, described as data: which device elements become
// locations of which types, which atoms become cells of which types, how block ports
// map to location ports, which block trees to build, and which cells and links to
// make. A test puts it into a compile's periphery placer environment with
// FTK_TEST_MODULE_FIXTURE and lets the host run its stages.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "host/cdb/cdb_atom_types.h"
#include "tests/support/ftk_test_compile.h"

class CMP_FACADE;
class DESIGN;
class DEV_DEVICE;
class FITCC_EXPERT;

class FTK_TEST_MODULE;

// Locations of blocks of `element` get `types`, the first being the element's symbol.
struct FTK_TEST_ELEMENT_TYPES {
    DEV_ELEMENT_ENUM element;
    std::vector<std::string> types;
};

// Atoms of `basic_type` become cells of `cell_type`.
struct FTK_TEST_ATOM_TYPE {
    CDB_ATOM_BASIC_TYPE basic_type;
    std::string cell_type;
};

// Bit `index` (-1: every bit) of port `port_type` of a block whose location has type
// `loc_type` is the port `port` of its ancestor of type `carrier_type`; for every bit,
// the port's name is `port` followed by "_" and the bit.
struct FTK_TEST_PORT_MAP {
    std::string loc_type;
    DYGR_BLK_PORT_INFO::TYPE direction;
    int port_type;
    int index;
    std::string carrier_type;
    std::string port;
};

// Each block of `element` (at most `max_blocks` of them, -1 all, by index) gets its
// location tree.
struct FTK_TEST_LOCATION_TREE {
    DEV_ELEMENT_ENUM element;
    bool exclusive;
    bool children_exclusive;
    int max_blocks;
};

// A cell of `type`: with `for_atom`, the cell of the atom named `name` (and so named
// after it), else a named cell without an atom. A child of the cell named `parent`
// unless that is empty.
struct FTK_TEST_CELL {
    std::string name;
    std::string type;
    bool for_atom;
    std::string parent;
};

struct FTK_TEST_LINK {
    std::string src;
    std::string src_port;
    std::string dst;
    std::string dst_port;
};

using FTK_TEST_STAGE_FN = std::function<bool(FTK_TEST_MODULE& module)>;

struct FTK_TEST_MODULE_DESC {
    std::vector<FTK_TEST_ELEMENT_TYPES> elements;
    std::vector<FTK_TEST_ATOM_TYPE> atom_types;
    std::vector<FTK_TEST_PORT_MAP> ports;
    std::vector<FTK_TEST_LOCATION_TREE> trees;
    std::vector<FTK_TEST_CELL> cells;
    std::vector<FTK_TEST_LINK> links;
    // Run at the end of the device and design stages, with the periphery device (and
    // design) set; their result is the stage's.
    FTK_TEST_STAGE_FN device_stage;
    FTK_TEST_STAGE_FN design_stage;
};

// An element, atom or port the description does not name falls back on FTK_MODULE's
// own slot.
class FTK_TEST_MODULE : public FTK_MODULE {
public:
    explicit FTK_TEST_MODULE(const FTK_TEST_MODULE_DESC& desc);

    const std::string& name() const override;
    bool create_device() override;
    bool create_design() override;
    FPP_SYMBOL dev_element_enum_to_symbol(DEV_ELEMENT_ENUM element) const override;
    void get_cell_type_symbols_from_dev_element(DEV_ELEMENT_ENUM element, std::vector<FPP_SYMBOL>& types) override;
    FPP_SYMBOL get_atom_symbol(CDB_ATOM_NODE* atom) const override;
    std::pair<FPP_SYMBOL, FPP_SYMBOL> iport_enum_to_symbol(FPP_SYMBOL loc_type, DB_INPUT_PORT_TYPE port_type,
                                                           unsigned short index) const override;
    std::pair<FPP_SYMBOL, FPP_SYMBOL> oport_enum_to_symbol(FPP_SYMBOL loc_type, DB_OUTPUT_PORT_TYPE port_type,
                                                           unsigned short index) const override;

    // The cached host state, for tests to read and to feed to the helpers.
    using FTK_MODULE::m_block_hierarchy_info;
    using FTK_MODULE::m_chip_entry;
    using FTK_MODULE::m_cut_atom_io;
    using FTK_MODULE::m_debug;
    using FTK_MODULE::m_design;
    using FTK_MODULE::m_dev_basic_info;
    using FTK_MODULE::m_dev_device;
    using FTK_MODULE::m_dev_die_info;
    using FTK_MODULE::m_device;
    using FTK_MODULE::m_die_info;
    using FTK_MODULE::m_env;
    using FTK_MODULE::m_family_enum;
    using FTK_MODULE::m_fitcc_design;
    using FTK_MODULE::m_fitcc_device;
    using FTK_MODULE::m_fitcc_msgr;
    using FTK_MODULE::m_fpp_design;
    using FTK_MODULE::m_fpp_device;
    using FTK_MODULE::m_fpp_env;
    using FTK_MODULE::m_gid_info_database;
    using FTK_MODULE::m_is_dralen_or_mirtel;
    using FTK_MODULE::m_loc_translator;
    using FTK_MODULE::m_pad_info;
    using FTK_MODULE::m_pkg_info;
    using FTK_MODULE::m_place_info;
    using FTK_MODULE::m_route_info;

    const FTK_TEST_MODULE_DESC& desc() const { return m_desc; }
    // The cell of that name made by the design stage; null when there is none.
    FPP_CELL* cell(const std::string& name) const;
    // The periphery device's location of a block; null when there is none.
    FPP_LOCATION* location_of(DEV_GLOBAL_ID gid) const;
    // The atom of that name in the compile's design; null when there is none.
    CDB_ATOM_NODE* atom(const std::string& name) const;

private:
    FTK_TEST_MODULE_DESC m_desc;
};

// The symbol of a text, created when missing.
FPP_SYMBOL ftk_test_symbol(const std::string& text);
// The names of a location's types, in its order.
std::vector<std::string> ftk_test_type_names(const FPP_LOCATION* location);
// The locations' names, in the list's order.
std::vector<std::string> ftk_test_location_names(const std::vector<FPP_LOCATION*>& locations);

// A compile with the test module in its periphery placer environment and the host's
// I/O manager, which the expert creates before the periphery placement utility. The
// host owns the module; the fixture only runs the environment.
// Rebuilds the periphery model as a periphery operation does, with the placement
// utility's atom-modification utility lent for the design stages (which edit the
// netlist); the utility is made when missing.
bool ftk_test_refresh_as_operation(FPP_ENV* fpp_env);

class FTK_TEST_MODULE_FIXTURE {
public:
    // The family's catalogue device, and `design` (taken over; the family's default
    // design when null).
    FTK_TEST_MODULE_FIXTURE(DEV_FAMILY_ENUM family, const FTK_TEST_MODULE_DESC& desc, DESIGN* design = nullptr);
    // `device` (taken over unless shared, made with CATALOGUE_BUILDER) instead of the
    // catalogue's default part, and `design` (an empty one when null). Without
    // `with_module` the environment gets no module, for tests of the construction itself.
    FTK_TEST_MODULE_FIXTURE(DEV_FAMILY_ENUM family, const FTK_TEST_MODULE_DESC& desc, DEV_DEVICE* device,
                            DESIGN* design, bool with_module = true);
    ~FTK_TEST_MODULE_FIXTURE();
    FTK_TEST_MODULE_FIXTURE(const FTK_TEST_MODULE_FIXTURE&) = delete;
    FTK_TEST_MODULE_FIXTURE& operator=(const FTK_TEST_MODULE_FIXTURE&) = delete;

    FTK_TEST_COMPILE& compile() { return *m_compile; }
    FTK_TEST_CAPTURE& capture() { return m_compile->capture(); }
    FITCC_ENV* env() const { return m_env; }
    FPP_ENV* fpp_env() const;
    FTK_TEST_MODULE* module() const { return m_module; }

    // Runs the module's device and design stages; the device and design stay set on
    // the module afterwards.
    bool refresh();
    FPP_DEVICE* device() const;
    FPP_DESIGN* design() const;

private:
    void add_module(const FTK_TEST_MODULE_DESC& desc);

    std::unique_ptr<FTK_TEST_COMPILE> m_compile;
    FITCC_ENV* m_env = nullptr;
    FTK_TEST_MODULE* m_module = nullptr;
};
