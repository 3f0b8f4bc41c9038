#include <climits>
#include <map>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "host/cut/cut_ffpll_loc_info.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"
#include "host/gen/gen_profile_bins.h"

namespace {

using SYMBOL_MEMBER = FPP_SYMBOL FTK_MODULE_CLOCKS::*;

// How an input port of a block type is modelled. `modelled` of DB_MAX_INPUT_PORT_TYPE:
// the port has no symbol of its own; SAME_PORT: it is modelled as itself.
constexpr DB_INPUT_PORT_TYPE SAME_PORT = static_cast<DB_INPUT_PORT_TYPE>(-1);

struct FTK_CLOCKS_SUMMARIZED_IPORT {
    SYMBOL_MEMBER type;
    int port;
    bool summarized;
    DB_INPUT_PORT_TYPE modelled;
};

const FTK_CLOCKS_SUMMARIZED_IPORT s_summarized_iports[] = {
    {&FTK_MODULE_CLOCKS::PLL_EXTCLK_OUTPUT, DB_IPORT_CNTCLKIN, true, SAME_PORT},
    {&FTK_MODULE_CLOCKS::PLL_DLL_OUTPUT, DB_IPORT_CNTCLKIN, true, SAME_PORT},
    {&FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER, DB_IPORT_VCOPH0, true, DB_IPORT_VCOPH0},
    {&FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER, DB_IPORT_VCOPH1, true, DB_IPORT_VCOPH0},
    {&FTK_MODULE_CLOCKS::PLL_DPA_OUTPUT, DB_IPORT_DPA_VCOPH, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::IO_OUTPUT_BUFFER, 389, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::IO_OUTPUT_BUFFER, 567, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DELAY_CHAIN, DB_IPORT_DELAYCTRLIN, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DUTY_CYCLE_ADJUSTMENT, DB_IPORT_DELAYCTRLIN, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DUTY_CYCLE_ADJUSTMENT, DB_IPORT_PHASE_CLKIN, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_IN, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_IN, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_IN, 549, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_IN, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_IN, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_IN, 549, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OUT, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OUT, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OUT, 578, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OUT, 579, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OUT, 580, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OUT, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OUT, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OUT, 578, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OUT, 579, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OUT, 580, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OE, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::MP_DDIO_OE, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OE, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::DDIO_OE, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::HALF_RATE_INPUT, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::HALF_RATE_INPUT, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::FF, DB_IPORT_ALOAD, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::FF, DB_IPORT_SLOAD, false, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::FF, DB_IPORT_ACLR, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::FF, DB_IPORT_CLK, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::INPUT_PHASE_ALIGNMENT, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::OUTPUT_ALIGNMENT, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::READ_FIFO, 70, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::READ_FIFO, 3196, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::READ_FIFO, 3200, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::READ_FIFO_READ_CLOCK_SELECT, 677, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::IR_FIFO_USERDES, 4870, true, DB_MAX_INPUT_PORT_TYPE},
    {&FTK_MODULE_CLOCKS::IR_FIFO_USERDES, 4875, true, DB_MAX_INPUT_PORT_TYPE},
};

struct FTK_CLOCKS_OPORT {
    DB_OUTPUT_PORT_TYPE port;
    SYMBOL_MEMBER atom_type;
    const char* atom_type_condition;
    SYMBOL_MEMBER location_type;
    SYMBOL_MEMBER port_symbol;
};

const FTK_CLOCKS_OPORT s_oports[] = {
    {DB_OPORT_CLOCK_OUT, &FTK_MODULE_CLOCKS::CLKENA, "atom_type == CLKENA", &FTK_MODULE_CLOCKS::CLKMUX_GROUP,
     &FTK_MODULE_CLOCKS::CLKENA_OPORT_OUTCLK},
    {DB_OPORT_BUFFER_OUT, &FTK_MODULE_CLOCKS::IO_INPUT_BUFFER, "atom_type == IO_INPUT_BUFFER",
     &FTK_MODULE_CLOCKS::IO_CLUSTER, &FTK_MODULE_CLOCKS::OPORT_BUFFEROUT},
    {DB_OPORT_DIVCLK, &FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER, "atom_type == PLL_OUTPUT_COUNTER",
     &FTK_MODULE_CLOCKS::PLL_OUTPUT_COUNTER, &FTK_MODULE_CLOCKS::OPORT_DIVCLK},
    {DB_OPORT_FBCLK, &FTK_MODULE_CLOCKS::FRACTIONAL_PLL, "atom_type == FRACTIONAL_PLL",
     &FTK_MODULE_CLOCKS::FRACTIONAL_PLL, &FTK_MODULE_CLOCKS::OPORT_MCNTOUT},
    {DB_OPORT_VCOPH, &FTK_MODULE_CLOCKS::FRACTIONAL_PLL, "atom_type == FRACTIONAL_PLL",
     &FTK_MODULE_CLOCKS::F_PLL_GROUP, &FTK_MODULE_CLOCKS::OPORT_VCOPH},
    {DB_OPORT_EXTCLK, &FTK_MODULE_CLOCKS::PLL_EXTCLK_OUTPUT, "atom_type == PLL_EXTCLK_OUTPUT",
     &FTK_MODULE_CLOCKS::PLL_EXTCLK_OUTPUT, &FTK_MODULE_CLOCKS::OPORT_EXTCLK},
    {DB_OPORT_REFCLKOUT, &FTK_MODULE_CLOCKS::HSSI_REFCLK_DIVIDER, "atom_type == HSSI_REFCLK_DIVIDER",
     &FTK_MODULE_CLOCKS::HSSI_REFCLK_CLUSTER, &FTK_MODULE_CLOCKS::OPORT_REFCLKOUT},
};

// An FF's asynchronous load and load ports are found on the device as its clear ports.
struct FTK_CLOCKS_FF_PORT_REWRITE {
    DB_INPUT_PORT_TYPE from;
    DB_INPUT_PORT_TYPE to;
};

const FTK_CLOCKS_FF_PORT_REWRITE s_ff_port_rewrites[] = {
    {DB_IPORT_SLOAD, DB_IPORT_SCLR},
    {DB_IPORT_ALOAD, DB_IPORT_ACLR},
};

// The clock type a clock buffer's physical implementation gives its clock-driver group.
struct FTK_CLOCKS_CLKENA_PHYS_IMPL {
    DEV_PHYS_IMPL_ENUM impl;
    SYMBOL_MEMBER clock_type;
};

const FTK_CLOCKS_CLKENA_PHYS_IMPL s_clkena_phys_impls[] = {
    {DEV_PHYS_IMPL_CLKENA_GCLK, &FTK_MODULE_CLOCKS::GCLK},
    {DEV_PHYS_IMPL_CLKENA_QCLK, &FTK_MODULE_CLOCKS::QCLK},
    {DEV_PHYS_IMPL_CLKENA_PCLK, &FTK_MODULE_CLOCKS::PCLK},
};

// Which side PLLs are general-purpose: positions counted from the start of the side's
// list in ascending rows, from its middle (n / 2) or from its end (n).
enum FTK_CLOCKS_GPPLL_ANCHOR { FTK_CLOCKS_GPPLL_FIRST, FTK_CLOCKS_GPPLL_MIDDLE, FTK_CLOCKS_GPPLL_END };

struct FTK_CLOCKS_GPPLL_PICK {
    FTK_CLOCKS_GPPLL_ANCHOR anchor;
    int offset;
    // Taken only when the side has more than two PLLs.
    bool beyond_two;
};

struct FTK_CLOCKS_GPPLL_RULE {
    DEV_FAMILY_ENUM family;
    int min_plls[2];
    const char* min_condition;
    FTK_CLOCKS_GPPLL_PICK picks[6];
    int num_picks;
    int totals[2];
    const char* total_condition;
};

const FTK_CLOCKS_GPPLL_RULE s_gppll_rules[] = {
    {DEV_FAMILY_DRALEN,
     {4, 2},
     "iside==0 ? num_plls >= 4 : num_plls >= 2",
     {{FTK_CLOCKS_GPPLL_FIRST, 0, true},
      {FTK_CLOCKS_GPPLL_MIDDLE, -1, false},
      {FTK_CLOCKS_GPPLL_MIDDLE, 0, false},
      {FTK_CLOCKS_GPPLL_END, -1, true}},
     4,
     {10, 12},
     "gpplls.size() == 10 || gpplls.size() == 12"},
    {DEV_FAMILY_TORVIK,
     {6, 6},
     "num_plls >= 6",
     {{FTK_CLOCKS_GPPLL_FIRST, 0, false},
      {FTK_CLOCKS_GPPLL_FIRST, 1, false},
      {FTK_CLOCKS_GPPLL_MIDDLE, -1, false},
      {FTK_CLOCKS_GPPLL_MIDDLE, 0, false},
      {FTK_CLOCKS_GPPLL_END, -2, false},
      {FTK_CLOCKS_GPPLL_END, -1, false}},
     6,
     {16, 16},
     "gpplls.size() == 16"},
};

const char* const s_gppll_families_only =
    "FTK_MODULE_CLOCKS::identify_gppll_locations() only supports Mirtel, Dralen, and Torvik";

const FTK_CLOCKS_GPPLL_RULE* ftk_clocks_gppll_rule(DEV_FAMILY_ENUM family) {
    for (const FTK_CLOCKS_GPPLL_RULE& rule : s_gppll_rules) {
        if (rule.family == family) return &rule;
    }
    return nullptr;
}

// The location's first descendant of the type (itself excluded), or null.
FPP_LOCATION* ftk_clocks_first_descendant(const FPP_LOCATION* location, FPP_SYMBOL type) {
    for (FPP_LOCATION* descendant : location->descendants(type)) {
        if (descendant != location) return descendant;
    }
    return nullptr;
}

// A new exclusive location of `type` named after the child, holding it.
FPP_LOCATION* ftk_clocks_create_parent_location(FTK_MODULE_CLOCKS* module, FPP_LOCATION* child, FPP_SYMBOL type,
                                                const char* name_prefix) {
    FPP_LOCATION* parent = module->create_location(type, std::string(name_prefix) + child->name(), true);
    parent->add_child(child);
    return parent;
}

}  // namespace

FPP_SYMBOL FTK_MODULE_CLOCKS::dev_element_enum_to_symbol(DEV_ELEMENT_ENUM element) const {
    const auto it = m_dev_element_to_symbol.find(element);
    return it == m_dev_element_to_symbol.end() ? FPP_NULL : it->second;
}

DEV_ELEMENT_ENUM FTK_MODULE_CLOCKS::symbol_to_dev_element_enum(FPP_SYMBOL symbol) const {
    const auto it = m_symbol_to_dev_element.find(symbol);
    return it == m_symbol_to_dev_element.end() ? DEV_ELEMENT_INVALID : it->second;
}

DEV_ELEMENT_ENUM FTK_MODULE_CLOCKS::dev_element_enum_for_gid(DEV_GLOBAL_ID gid) const {
    const DEV_ELEMENT_DESC* desc = m_die_info->get_element_desc(gid);
    FTK_IE_UNLESS(desc != NULL);
    return desc->get_element_enum();
}

FPP_SYMBOL FTK_MODULE_CLOCKS::type_symbol_for_gid(DEV_GLOBAL_ID gid) const {
    return dev_element_enum_to_symbol(dev_element_enum_for_gid(gid));
}

bool FTK_MODULE_CLOCKS::is_preinitialized_location_type(FPP_SYMBOL type) const {
    const FTK_SYMBOL_SET& ioclk_destinations = get_ioclk_destinations();
    FTK_IE_UNLESS(!ioclk_destinations.empty());
    return ioclk_destinations.count(type) != 0;
}

bool FTK_MODULE_CLOCKS::is_summarized_iport(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port,
                                            DB_INPUT_PORT_TYPE* modelled_port) const {
    if (modelled_port != nullptr) *modelled_port = port;
    if (type == CLKSELECT) return false;
    for (const FTK_CLOCKS_SUMMARIZED_IPORT& entry : s_summarized_iports) {
        if (this->*entry.type != type || entry.port != port) continue;
        if (modelled_port != nullptr && entry.modelled != SAME_PORT) *modelled_port = entry.modelled;
        return entry.summarized;
    }
    return false;
}

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_CLOCKS::iport_enum_to_symbol(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port,
                                                                          unsigned short index) const {
    std::pair<FPP_SYMBOL, FPP_SYMBOL> result(FPP_NULL, FPP_NULL);
    if (type == ROWCLK_REGION) {
        result = {ROWCLK_REGION, IPORT_ROWCLK};
    } else if (is_preinitialized_location_type(type)) {
        if (type == FF) {
            for (const FTK_CLOCKS_FF_PORT_REWRITE& rewrite : s_ff_port_rewrites) {
                if (port == rewrite.from) {
                    port = rewrite.to;
                    break;
                }
            }
        }
        DB_INPUT_PORT_TYPE summarized_iport_type = DB_MAX_INPUT_PORT_TYPE;
        if (is_summarized_iport(type, port, &summarized_iport_type)) {
            FTK_IE_UNLESS_TEXT(summarized_iport_type == DB_MAX_INPUT_PORT_TYPE,
                               "summarized_iport_type == DB_MAX_INPUT_PORT_TYPE");
            result = {IO_CLUSTER, IPORT_IOCLK};
        } else {
            result = {type, iport_enum_to_symbol_helper(type, port, index)};
        }
    } else {
        if (m_clkmux_atom_cell_types.count(type) != 0) {
            result.first = CLKMUX_GROUP;
        } else if (type == PLL_DLL_OUTPUT && port == DB_IPORT_CLKIN) {
            result.first = type;
        } else if (m_pll_atom_cell_types.count(type) == 0) {
            FTK_IE(stl_sprintf("CLOCKS: Atom type %s is not a CLKMUX or PLL type", type.cname()).c_str());
        } else if (ftk_clocks_get_pll_refclk_select_clkin_src_enum(port, 0) == -1) {
            result.first = type;
        } else {
            result.first = type == PLL_REFCLK_SELECT ? F_PLL_GROUP : FFPLL_GROUP;
        }
        DB_INPUT_PORT_TYPE modelled = DB_MAX_INPUT_PORT_TYPE;
        const bool summarized = is_summarized_iport(type, port, &modelled);
        result.second = iport_enum_to_symbol_helper(type, modelled, summarized ? 0 : index);
    }
    if (result.first == FPP_NULL) {
        FTK_IE(stl_sprintf("Unknown dest block for iport %s.%s", type.cname(), DB_INPUT_PORT_TYPE_STRING[port]).c_str());
    }
    if (result.second == FPP_NULL) {
        FTK_IE(stl_sprintf("Unknown dest iport for iport %s.%s", type.cname(), DB_INPUT_PORT_TYPE_STRING[port]).c_str());
    }
    return result;
}

const FTK_MODULE_CLOCKS::FTK_SYMBOL_VECTOR& FTK_MODULE_CLOCKS::get_iport_bus_symbols(FPP_SYMBOL type,
                                                                                DB_INPUT_PORT_TYPE port) const {
    const auto block = IPORT_SYMBOLS.find(type);
    if (block == IPORT_SYMBOLS.end()) {
        FTK_IE(stl_sprintf("CLOCKS: Unknown atom type %s", type.cname()).c_str());
    }
    const auto bus = block->second.find(port);
    if (bus == block->second.end()) {
        FTK_IE(stl_sprintf("CLOCKS: Unknown iport type %s for atom type %s", DB_INPUT_PORT_TYPE_STRING[port],
                           type.cname())
                   .c_str());
    }
    return bus->second;
}

FPP_SYMBOL FTK_MODULE_CLOCKS::iport_enum_to_symbol_helper(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port,
                                                          unsigned short index) const {
    const FTK_SYMBOL_VECTOR& bus_symbols = get_iport_bus_symbols(type, port);
    FTK_IE_UNLESS(index < bus_symbols.size());
    return bus_symbols[index];
}

int FTK_MODULE_CLOCKS::iport_max_width(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port) const {
    return static_cast<int>(get_iport_bus_symbols(type, port).size());
}

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_CLOCKS::oport_enum_to_symbol(FPP_SYMBOL type, DB_OUTPUT_PORT_TYPE oport,
                                                                          unsigned short index) const {
    std::pair<FPP_SYMBOL, FPP_SYMBOL> result(FPP_NULL, FPP_NULL);
    bool known = false;
    for (const FTK_CLOCKS_OPORT& entry : s_oports) {
        if (entry.port != oport) continue;
        known = true;
        FTK_IE_UNLESS_TEXT(type == this->*entry.atom_type, entry.atom_type_condition);
        FTK_IE_UNLESS(index == 0);
        result = {this->*entry.location_type, this->*entry.port_symbol};
        break;
    }
    if (!known) {
        const std::string text = stl_sprintf("CLOCKS: Unknown oport type %s", DB_OUTPUT_PORT_TYPE_STRING[oport]);
        if (m_allow_unsupported_oport_types) {
            ftk_msg_debug("%s", text.c_str());
        } else {
            FTK_IE(text.c_str());
        }
    }
    FTK_IE_UNLESS(result.first != FPP_NULL);
    FTK_IE_UNLESS(result.second != FPP_NULL);
    return result;
}

bool FTK_MODULE_CLOCKS::is_input_blk_port_info(const DYGR_BLK_PORT_INFO& port) const {
    const int width = port.get_bus_width();
    if (port.get_type() != DYGR_BLK_PORT_INFO::TYPE_INPUT || !port.matches_wysiwyg_port() ||
        port.get_element_enum() == DEV_ELEMENT_INVALID || width <= 0)
        return false;
    const bool normal = port.get_route_type(0) == DEV_ROUTE_TYPE_NORMAL;
    const char* name = DB_INPUT_PORT_TYPE_STRING[port.get_port_type_index()];
    for (int i = 1; i < width; ++i) {
        const bool bit_normal = port.get_route_type(i) == DEV_ROUTE_TYPE_NORMAL;
        if (bit_normal == normal) continue;
        const std::string text =
            normal ? stl_sprintf("Inconsistent bus connectivity between %s[%d] and %s[0] (expected %s, got non-NORMAL %d)",
                                 name, i, name, dstr_get_debug_string(port.get_route_type(0)).c_str(),
                                 static_cast<int>(port.get_route_type(i)))
                   : stl_sprintf("Inconsistent bus connectivity between %s[%d] and %s[0] (expected %d, got NORMAL)", name,
                                 i, name, static_cast<int>(port.get_route_type(0)));
        ftk_msg_debug("WARNING: %s", text.c_str());
    }
    return normal;
}

bool FTK_MODULE_CLOCKS::is_output_blk_port_info(const DYGR_BLK_PORT_INFO& port) const {
    const int width = port.get_bus_width();
    if (port.get_type() != DYGR_BLK_PORT_INFO::TYPE_OUTPUT || !port.matches_wysiwyg_port() ||
        port.get_element_enum() == DEV_ELEMENT_INVALID || width <= 0)
        return false;
    const std::string element = dstr_get_debug_string(port.get_element_enum());
    for (int i = 1; i < width; ++i) {
        if (port.get_route_type(i) == port.get_route_type(0)) continue;
        const std::string text = stl_sprintf("Inconsistent bus connectivity between %s[%d] and %s[0] (%s != %s)",
                                             element.c_str(), i, element.c_str(),
                                             dstr_get_debug_string(port.get_route_type(i)).c_str(),
                                             dstr_get_debug_string(port.get_route_type(0)).c_str());
        ftk_msg_debug("WARNING: %s", text.c_str());
    }
    return port.get_route_type(0) == DEV_ROUTE_TYPE_NORMAL;
}

void FTK_MODULE_CLOCKS::load_preinitialized_locations() {
    const std::vector<FPP_LOCATION*> locations = m_fpp_device->locations(FPP_NULL);
    FTK_IE_UNLESS(!locations.empty());
    FTK_IE_UNLESS(this->m_preinitialized_location_types.empty());
    for (auto loc_iter = locations.begin(); loc_iter != locations.end(); ++loc_iter) {
        const FPP_LOCATION* loc = *loc_iter;
        if (loc->x() < 0 || loc->y() < 0 || !loc->children().empty() || loc->payload() < 0) continue;
        bool under_io_cluster = false;
        for (const FPP_LOCATION* ancestor : loc->ancestors(IO_CLUSTER)) under_io_cluster |= ancestor != loc;
        if (!under_io_cluster) continue;
        FTK_IE_UNLESS(loc->id() == static_cast<int>(loc_iter - locations.begin()));
        for (const FPP_SYMBOL& type : loc->types()) m_preinitialized_location_types.insert(type);
    }
}

void FTK_MODULE_CLOCKS::create_locations_from_blocks(FPP_SYMBOL symbol, bool exclusive,
                                                     FTK_LOCATION_CALLBACK callback) {
    const DEV_ELEMENT_ENUM dev_element_enum = symbol_to_dev_element_enum(symbol);
    FTK_IE_UNLESS(dev_element_enum != DEV_ELEMENT_INVALID);
    const int num_blocks = m_place_info->get_num_element(dev_element_enum);
    for (int i = 0; i < num_blocks; ++i) {
        const DEV_GLOBAL_ID gid = m_place_info->get_global_id(dev_element_enum, i);
        FPP_LOCATION* loc = create_location_recursively(gid, exclusive, true, true);
        if (loc == NULL) {
            FTK_IE("loc != NULL");
            continue;
        }
        if (callback != nullptr) (this->*callback)(loc, i);
    }
}

void FTK_MODULE_CLOCKS::on_create_clkena_location_callback(FPP_LOCATION* new_location, int index) {
    (void)index;
    FTK_IE_UNLESS(new_location->type() == CLKENA);
    FPP_LOCATION* clkmux_group = ftk_clocks_create_parent_location(this, new_location, CLKMUX_GROUP, "CLKMUXGROUP_");
    clkmux_group->add_resource(FPP_RESOURCE::create_consumable(UNMERGEABLE_CLKENA, FPP_NULL, 1, 1), true);

    const DEV_GLOBAL_ID clkena_gid = get_gid_from_fpp_location(new_location);
    FTK_IE_UNLESS(clkena_gid != DEV_ILLEGAL_GLOBAL_ID);
    const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(clkena_gid);
    if (block == NULL || block->get_phys_impl_info() == NULL) {
        FTK_IE("block != NULL");
        return;
    }
    const DEV_PHYS_IMPL_ENUM phys_impl = block->get_phys_impl_info()->get_phys_impl();
    if (m_enable_merging) {
        clkmux_group->add_resource(FPP_RESOURCE::create_range_option(FFPLL_MERGE_GROUP, 0, INT_MAX, 0, 1), true);
    }
    for (const FTK_CLOCKS_CLKENA_PHYS_IMPL& entry : s_clkena_phys_impls) {
        if (entry.impl != phys_impl) continue;
        add_clkmux_resources_for_clock_type(clkmux_group, this->*entry.clock_type);
        return;
    }
    ftk_msg_debug("CLOCKS: CLKENA Phys impl %s currently not supported for %s", dstr_get_debug_string(phys_impl).c_str(),
                  new_location->cname());
}

void FTK_MODULE_CLOCKS::add_clkmux_resources_for_clock_type(FPP_LOCATION* clkmux_group, FPP_SYMBOL clock_type) {
    if (clkmux_group == NULL) {
        FTK_IE("clkmux_group != NULL");
        return;
    }
    for (const FPP_SYMBOL& other : AUTO_CLOCK_PREFERENCES) {
        if (other == clock_type) continue;
        clkmux_group->add_resource(FPP_RESOURCE::create_constant(get_not_clock_type(other), FPP_NULL, 1), true);
    }
    if (m_enable_clkbuf_refclk_io_preference && clock_type == GCLK) {
        clkmux_group->add_resource(FPP_RESOURCE::create_constant(GCLK, FPP_NULL, 1), true);
    }
}

void FTK_MODULE_CLOCKS::cluster_clkmux_group_locations() {
    const int num_drivers = m_place_info->get_num_element(DEV_ELEMENT_CLOCK_DRIVER);
    for (int i = 0; i < num_drivers; ++i) {
        const DEV_GLOBAL_ID driver_gid = m_place_info->get_global_id(DEV_ELEMENT_CLOCK_DRIVER, i);
        DEV_GLOBAL_ID clkena_gid = DEV_ILLEGAL_GLOBAL_ID;
        std::vector<DEV_GLOBAL_ID> other_children;
        for (DEV_GLOBAL_ID child = m_block_hierarchy_info->get_first_child(driver_gid); child != DEV_ILLEGAL_GLOBAL_ID;
             child = m_block_hierarchy_info->get_next_sibling(child)) {
            const DEV_ELEMENT_DESC* child_dev_element_desc = m_die_info->get_element_desc(child);
            if (child_dev_element_desc == NULL) {
                FTK_IE("child_dev_element_desc");
                continue;
            }
            const DEV_ELEMENT_ENUM child_dev_element_enum = child_dev_element_desc->get_element_enum();
            FTK_IE_UNLESS(child_dev_element_enum != DEV_ELEMENT_INVALID);
            if (child_dev_element_enum == DEV_ELEMENT_CLKENA) {
                FTK_IE_UNLESS(clkena_gid == DEV_ILLEGAL_GLOBAL_ID);
                clkena_gid = child;
            } else {
                other_children.push_back(child);
            }
        }
        if (clkena_gid == DEV_ILLEGAL_GLOBAL_ID) {
            FTK_IE("clkena_gid != DEV_ILLEGAL_GLOBAL_ID");
            continue;
        }
        FPP_LOCATION* clkena_loc = m_fpp_device->location_by_payload(clkena_gid);
        if (clkena_loc == NULL) {
            FTK_IE("clkena_loc != NULL");
            continue;
        }
        FPP_LOCATION* clkmux_group_loc = clkena_loc->parents().empty() ? NULL : clkena_loc->parents().front();
        if (clkmux_group_loc == NULL) {
            FTK_IE("clkmux_group_loc != NULL");
            continue;
        }
        FTK_IE_UNLESS(clkmux_group_loc->has_type(CLKMUX_GROUP));
        for (DEV_GLOBAL_ID child : other_children) {
            FPP_LOCATION* child_loc = create_location_recursively(child, true, true);
            if (child_loc != NULL) clkmux_group_loc->add_child(child_loc);
        }
    }
}

void FTK_MODULE_CLOCKS::on_create_ffpll_location_callback(FPP_LOCATION* ffpll_location, int index) {
    (void)index;
    FTK_IE_UNLESS(ffpll_location->type() == FFPLL_GROUP);
    std::vector<FPP_LOCATION*> f_pll_groups;
    for (FPP_LOCATION* descendant : ffpll_location->descendants(F_PLL_GROUP)) {
        if (descendant != ffpll_location) f_pll_groups.push_back(descendant);
    }
    FTK_IE_UNLESS(f_pll_groups.size() == static_cast<size_t>(ftk_get_f_pll_groups_size()));
    const std::vector<FPP_LOCATION*> group_children = ffpll_location->children();
    for (FPP_LOCATION* f_pll_group : f_pll_groups) {
        FPP_LOCATION* fpll = ftk_clocks_first_descendant(f_pll_group, FRACTIONAL_PLL);
        if (fpll == NULL) {
            FTK_IE("fpll");
            continue;
        }
        const int fpll_index = CUT_FFPLL_LOC_INFO::get_fractional_pll_index(m_die_info, get_gid_from_fpp_location(fpll));
        fpll->add_resource(FPP_RESOURCE::create_range_option(SUB_LOCATION_INDEX, fpll_index, fpll_index, 0, 1), true);
        FPP_LOCATION* half_group = create_location(
            FFPLL_GROUP, stl_sprintf("%s_FPLL%u", ffpll_location->cname(), static_cast<unsigned>(fpll_index)), true);
        half_group->add_resource(FPP_RESOURCE::create_constant(HALF_FFPLL_GROUP, FPP_NULL, 1), true);
        for (FPP_LOCATION* child : group_children) {
            if (!child->has_type(F_PLL_GROUP)) half_group->add_child(child);
        }
        half_group->add_child(f_pll_group);
    }
    for (FPP_LOCATION* child : group_children) {
        if (!child->has_type(PLL_OUTPUT_COUNTER)) continue;
        const int counter_index =
            CUT_FFPLL_LOC_INFO::get_pll_output_counter_index(m_die_info, get_gid_from_fpp_location(child));
        child->add_resource(FPP_RESOURCE::create_range_option(SUB_LOCATION_INDEX, counter_index, counter_index, 0, 1),
                            true);
    }
}

void FTK_MODULE_CLOCKS::identify_gppll_locations() {
    const DEV_FAMILY_ENUM family = m_env->get_internal_family_code();
    const std::vector<FPP_LOCATION*> ffpll_groups = m_fpp_device->locations(FFPLL_GROUP);
    if (family == DEV_FAMILY_MIRTEL) {
        for (FPP_LOCATION* group : ffpll_groups) {
            if (group->has_resource(HALF_FFPLL_GROUP)) {
                group->add_resource(FPP_RESOURCE::create_constant(GPPLL, FPP_NULL, 1), true);
            }
        }
        return;
    }
    const DEV_FAMILY_ENUM base_family = m_env->get_base_family_code();
    if (base_family != DEV_FAMILY_TORVIK && base_family != DEV_FAMILY_DRALEN) FTK_IE(s_gppll_families_only);

    const int max_x = m_place_info->get_nx() - 1;
    std::vector<FPP_LOCATION*> gpplls;
    std::map<int, FPP_LOCATION*> sides[2];
    for (FPP_LOCATION* half_group : ffpll_groups) {
        if (!half_group->has_resource(HALF_FFPLL_GROUP)) continue;
        const FPP_LOCATION* fpll = ftk_clocks_first_descendant(half_group, FRACTIONAL_PLL);
        if (fpll == NULL) {
            FTK_IE("fpll");
            continue;
        }
        if (fpll->x() != 0 && fpll->x() != max_x) {
            gpplls.push_back(half_group);
        } else {
            sides[fpll->x() == 0 ? 0 : 1][fpll->y()] = half_group;
        }
    }
    FTK_IE_UNLESS(gpplls.size() == 4);

    const FTK_CLOCKS_GPPLL_RULE* rule = ftk_clocks_gppll_rule(family);
    for (int iside = 0; iside < 2; ++iside) {
        std::vector<FPP_LOCATION*> plls;
        int max_y = -1;
        for (auto it = sides[iside].begin(); it != sides[iside].end(); ++it) {
            FTK_IE_UNLESS(it->first > max_y);
            max_y = it->first;
            plls.push_back(it->second);
        }
        if (rule == nullptr) FTK_IE(s_gppll_families_only);
        const int num_plls = static_cast<int>(plls.size());
        FTK_IE_UNLESS(num_plls % 2 == 0);
        FTK_IE_UNLESS_TEXT(num_plls >= rule->min_plls[iside], rule->min_condition);
        for (int p = 0; p < rule->num_picks; ++p) {
            const FTK_CLOCKS_GPPLL_PICK& pick = rule->picks[p];
            if (pick.beyond_two && num_plls <= 2) continue;
            const int base = pick.anchor == FTK_CLOCKS_GPPLL_FIRST    ? 0
                             : pick.anchor == FTK_CLOCKS_GPPLL_MIDDLE ? num_plls / 2
                                                                      : num_plls;
            gpplls.push_back(plls[static_cast<size_t>(base + pick.offset)]);
        }
    }
    const int num_gpplls = static_cast<int>(gpplls.size());
    FTK_IE_UNLESS_TEXT(num_gpplls == rule->totals[0] || num_gpplls == rule->totals[1], rule->total_condition);

    ftk_msg_debug("Identified the following GPPLLs (t/b first, then left, then right):");
    for (FPP_LOCATION* gppll : gpplls) {
        gppll->add_resource(FPP_RESOURCE::create_constant(GPPLL, FPP_NULL, 1), true);
        ftk_msg_debug("   %s", gppll->cname());
    }
}

void FTK_MODULE_CLOCKS::on_create_hssi_refclk_divider_location_callback(FPP_LOCATION* new_location, int index) {
    (void)index;
    FTK_IE_UNLESS(new_location->type() == HSSI_REFCLK_DIVIDER);
    ftk_clocks_create_parent_location(this, new_location, HSSI_REFCLK_CLUSTER, "HSSI_REFCLK_CLUSTER_");
}

void FTK_MODULE_CLOCKS::connect_fake_clkena_fanins() {
    FTK_IE_UNLESS(this->m_core_routing_supernode != NULL);
    FTK_IE_UNLESS(this->fake_clkmux_group_exists());
    FTK_IE_UNLESS_TEXT(m_fake_clkmux_group_clkout != NULL, "m_fake_clkmux_group_clkout");
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> inclk_type_port = iport_enum_to_symbol(CLKENA, DB_IPORT_IN_CLK, 0);
    FPP_LOCATION* fake_clkmux_group_location = m_fake_clkmux_group_clkout->location();
    if (fake_clkmux_group_location == NULL) {
        FTK_IE("fake_clkmux_group_location != NULL");
        return;
    }
    FTK_IE_UNLESS(fake_clkmux_group_location->has_type(inclk_type_port.first));
    FPP_RR_NODE* inclk = FPP_RR_NODE::create(fake_clkmux_group_location, inclk_type_port.second);
    inclk->set_capacity(INT_MAX);
    inclk->set_name("CLKENA_FAKE.inclk");
    m_core_routing_supernode->add_fanout(inclk);
}

void FTK_MODULE_CLOCKS::create_resources_on_mergeable_locations() {
    static const char* const s_title = "FTK_MODULE_CLOCKS::create_resources_on_mergeable_locations";
    GEN_PROFILE_BINS::open("FTK", s_title, 0x7fffffff);
    std::vector<FPP_LOCATION*> work_list;
    for (const DEV_ELEMENT_ENUM* it = FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES;
         it != FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES_END; ++it) {
        const FPP_SYMBOL location_symbol = dev_element_enum_to_symbol(*it);
        if (location_symbol == FPP_NULL) {
            FTK_IE("location_symbol != FPP_NULL");
            continue;
        }
        const int low = *it == DEV_ELEMENT_CLKENA ? 0 : 1;
        for (FPP_LOCATION* location : m_fpp_device->locations(location_symbol)) {
            location->set_shareable(true);
            location->add_resource(FPP_RESOURCE::create_range_option(FFPLL_MERGE_GROUP, low, INT_MAX, 0, 1), true);
            work_list.insert(work_list.end(), location->parents().begin(), location->parents().end());
        }
    }
    while (!work_list.empty()) {
        std::vector<FPP_LOCATION*> next_list;
        for (FPP_LOCATION* parent : work_list) {
            if (!parent->is_shareable()) {
                for (const FPP_LOCATION* child : parent->children()) {
                    if (child->is_shareable()) {
                        parent->set_shareable(true);
                        break;
                    }
                }
            }
            if (!parent->is_shareable()) continue;
            if (!parent->has_resource(FFPLL_MERGE_GROUP)) {
                parent->add_resource(FPP_RESOURCE::create_range_option(FFPLL_MERGE_GROUP, 0, INT_MAX, 0, 1), true);
            }
            next_list.insert(next_list.end(), parent->parents().begin(), parent->parents().end());
        }
        work_list.swap(next_list);
    }
    GEN_PROFILE_BINS::close(s_title);
}
