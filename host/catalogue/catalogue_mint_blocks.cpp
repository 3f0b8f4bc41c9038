#include "host/catalogue/catalogue_mint_blocks.h"

#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_info.h"

namespace {

constexpr auto IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
constexpr int LDCS_PER_GROUP = 2;
constexpr int OFFSET_CTRLS_PER_DLL_GROUP = 2;

const DYGR_PHYS_IMPL_INFO* first_impl(const CATALOGUE_BUILDER& builder, DEV_ELEMENT_ENUM element) {
    const DYGR_BLK_TYPE_INFO* type = builder.die()->get_place_info()->get_block_type(element);
    CATALOGUE_IE_UNLESS(type != nullptr && !type->get_physical_implementation_list().empty());
    return type->get_physical_implementation_list().front();
}

bool has_dll_groups(DEV_FAMILY_ENUM family) { return family == DEV_FAMILY_TORVIK; }

void set_bank_row(CATALOGUE_BUILDER& builder, DEV_GLOBAL_ID gid, const DEV_INT_VECTOR& banks) {
    builder.gid_data(gid).set_2d_int(DEV_DIE_INFO_2D_INT_IO_BANK_IDS, DEV_INT_2D_VECTOR{banks});
}

}  // namespace

void catalogue_define_mint_block_types(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family) {
    builder.add_phys_impl(DEV_ELEMENT_DLL, DEV_PHYS_IMPL_DEFAULT,
                          {{IN, DB_IPORT_CLKIN, DEV_ELEMENT_DLL_CLK_IN, 0, 1, true, "clk"}});
    if (has_dll_groups(family)) {
        builder.add_phys_impl(DEV_ELEMENT_DLL_GROUP, DEV_PHYS_IMPL_DEFAULT, {});
        builder.add_phys_impl(DEV_ELEMENT_DLL_OFFSET_CTRL, DEV_PHYS_IMPL_DEFAULT, {});
    }
    builder.add_phys_impl(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, DEV_PHYS_IMPL_DEFAULT, {});
    builder.add_phys_impl(DEV_ELEMENT_LEVELING_DELAY_CHAIN, DEV_PHYS_IMPL_DEFAULT, {});
}

void catalogue_add_mint_blocks(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family,
                               const DEV_VECTOR<CATALOGUE_MINT_SIDE>& sides,
                               const DEV_VECTOR<CATALOGUE_MINT_BANK>& banks) {
    const DYGR_PLACE_INFO* place = builder.die()->get_place_info();
    DEV_VECTOR<DEV_GLOBAL_ID> dll_clock_inputs;
    for (const CATALOGUE_MINT_SIDE& side : sides) {
        DEV_GLOBAL_ID parent = DEV_ILLEGAL_GLOBAL_ID;
        if (has_dll_groups(family)) {
            parent = builder.add_block(first_impl(builder, DEV_ELEMENT_DLL_GROUP), side.x, side.y, 0);
        }
        const DEV_GLOBAL_ID dll = builder.add_block(first_impl(builder, DEV_ELEMENT_DLL), side.x, side.y, 0, parent);
        set_bank_row(builder, dll, side.banks);
        dll_clock_inputs.push_back(builder.port_route_element(dll, IN, DB_IPORT_CLKIN, 0));
        if (!has_dll_groups(family)) continue;
        // Only the first offset control drives the banks.
        for (int k = 0; k < OFFSET_CTRLS_PER_DLL_GROUP; ++k) {
            const DEV_GLOBAL_ID offset_ctrl =
                builder.add_block(first_impl(builder, DEV_ELEMENT_DLL_OFFSET_CTRL), side.x, side.y, k, parent);
            if (k == 0) set_bank_row(builder, offset_ctrl, side.banks);
        }
    }
    const int outputs = place->get_num_element(DEV_ELEMENT_PLL_DLL_OUTPUT);
    for (int i = 0; i < outputs; ++i) {
        const DEV_GLOBAL_ID clkout = builder.port_route_element(place->get_global_id(DEV_ELEMENT_PLL_DLL_OUTPUT, i),
                                                                DYGR_BLK_PORT_INFO::TYPE_OUTPUT, DB_OPORT_CLKOUT, 0);
        for (DEV_GLOBAL_ID clock_input : dll_clock_inputs) builder.connect(clkout, clock_input);
    }

    DEV_GLOBAL_ID shared_group = DEV_ILLEGAL_GLOBAL_ID;
    for (const CATALOGUE_MINT_BANK& bank : banks) {
        if (family == DEV_FAMILY_MIRTEL && bank.bank == 1 && shared_group != DEV_ILLEGAL_GLOBAL_ID) {
            set_bank_row(builder, shared_group, DEV_INT_VECTOR{0, 1});
            continue;
        }
        const DEV_GLOBAL_ID group =
            builder.add_block(first_impl(builder, DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP), bank.x, bank.y, 0);
        for (int k = 0; k < LDCS_PER_GROUP; ++k) {
            builder.add_block(first_impl(builder, DEV_ELEMENT_LEVELING_DELAY_CHAIN), bank.x, bank.y, k, group);
        }
        if (family == DEV_FAMILY_MIRTEL) {
            set_bank_row(builder, group, DEV_INT_VECTOR{bank.bank});
            if (bank.bank == 0) shared_group = group;
        } else {
            builder.gid_data(group).set_int(DEV_DIE_INFO_INT_IO_BANK_ID, bank.bank);
        }
    }
}
