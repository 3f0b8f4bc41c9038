/*
 * Fills each leveling-delay-chain group on the die up to the family's number of chains. For each
 * group it counts the chain children and takes the first chain as a template. It then adds the
 * missing chains at that chain's tile, each at z equal to its kind, and feeds each new clock input
 * from the first chain's feeders.
 */
#include "host/catalogue/catalogue_mint_kinds.h"

#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"

// Torvik gets 3 kinds; every other family gets 4.
int catalogue_ldc_kinds(DEV_FAMILY_ENUM family) { return family == DEV_FAMILY_TORVIK ? 3 : 4; }

void catalogue_complete_ldc_groups(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family) {
    const DYGR_PLACE_INFO* place = builder.die()->get_place_info();
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    const DYGR_ROUTE_INFO* route = builder.die()->get_route_info();
    const int kinds = catalogue_ldc_kinds(family);
    constexpr auto IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
    const int groups = place->get_num_element(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP);
    for (int i = 0; i < groups; ++i) {
        const DEV_GLOBAL_ID group = place->get_global_id(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, i);
        DEV_GLOBAL_ID first = DEV_ILLEGAL_GLOBAL_ID;
        int chains = 0;
        for (DEV_GLOBAL_ID child = hierarchy->get_first_child(group); child != DEV_ILLEGAL_GLOBAL_ID;
             child = hierarchy->get_next_sibling(child)) {
            const DYGR_PLACE_BLOCK* block = place->get_place_block(child);
            // Children that have no place block or are not chains are skipped, so only chains
            // count toward `first` and `chains`.
            if (block == nullptr || block->get_element_enum() != DEV_ELEMENT_LEVELING_DELAY_CHAIN) continue;
            if (first == DEV_ILLEGAL_GLOBAL_ID) first = child;
            ++chains;
        }
        // A group with no chain gets nothing added, since it has no template to copy.
        if (first == DEV_ILLEGAL_GLOBAL_ID) continue;
        const DYGR_PLACE_BLOCK* first_block = place->get_place_block(first);
        const DEV_GID_VECTOR feeds =
            route->get_route_element(builder.port_route_element(first, IN, DB_IPORT_PHASE_CLKIN, 0))->get_fanins();
        // For example, a Dralen group holding 2 chains gets new chains at z 2 and 3; a group
        // already holding 4 or more gets none.
        for (int k = chains; k < kinds; ++k) {
            const DEV_GLOBAL_ID ldc = builder.add_block(first_block->get_phys_impl_info(), first_block->get_x(),
                                                        first_block->get_y(), k, group);
            const DEV_GLOBAL_ID clkin = builder.port_route_element(ldc, IN, DB_IPORT_PHASE_CLKIN, 0);
            for (DEV_GLOBAL_ID feed : feeds) builder.connect(feed, clkin);
        }
    }
}
