#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/gen/gen.h"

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
