// The Dralen and Mirtel transceiver module's routing networks on DRL8H, the searches over
// the placer's graph and the supply helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/fpp/fpp_cell.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/cut/cut_enums.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"
#include "host/fpp/fpp_env.h"

namespace {

using DRRT_NODES = std::vector<FPP_RR_NODE*>;

// Tests for the transceiver module's routing graph, searches and helpers, each run on a fresh
// compile of a catalogue part. DRRT_FIXTURE builds the device and test compile and applies
// settings in its constructor, all before build() runs. build() lazily creates the periphery
// placement singleton and lent utility, refreshes the placer environment and caches its device and
// transceiver module. Every query helper (loc, node, input_node, reached, reached_ports,
// feeds_clock_buffer_from) reads that cached state, so it is valid only after a build() that did
// not return null. The destructor tears down the singleton, so each fixture starts clean; drrt_sym
// interns a text as a placer symbol for hand-made graphs.
FPP_SYMBOL drrt_sym(const char* text) { return FPP_SYMBOL::get_or_create(text); }

// DRL8H in a compile's periphery placer environment: the I/O, clock and transceiver
// modules' device stages run as inside a periphery operation; `settings` first.
struct DRRT_FIXTURE {
    // The initialisers use each other: f is built on device and compile binds to f's compile. This
    // works only because the members are declared in the order device, f, compile. The part name
    // must exist in the catalogue, since the lookup's result is dereferenced twice.
    explicit DRRT_FIXTURE(std::vector<std::pair<const char*, bool>> settings = {},
                          std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips = {}, const char* part = "DRL8H")
        : device(catalogue_build_device(*catalogue_find_part_by_name(part), 1, {}, strips)),
          f(catalogue_find_part_by_name(part)->family, FTK_TEST_MODULE_DESC{}, device, nullptr, false),
          compile(f.compile()) {
        // Both periphery modules are switched on before `settings` is applied, so a setting with
        // one of these keys overrides them.
        compile.set_on("ftk_periphery_placement_module_clocks_enable");
        compile.set_on("ftk_periphery_placement_module_hssi_enable");
        // Settings are applied in order, so if a key appears twice the later pair decides whether
        // it ends on or off.
        for (const auto& [key, on] : settings) {
            if (on)
                compile.set_on(key);
            else
                compile.set_off(key);
        }
    }
    // Releases the lent utility before destroying the singleton, the reverse of the order in which
    // build() creates them.
    ~DRRT_FIXTURE() {
        lent.reset();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    // A copy would run the destructor twice and destroy the shared placement singleton under the
    // other fixture.
    DRRT_FIXTURE(const DRRT_FIXTURE&) = delete;
    DRRT_FIXTURE& operator=(const DRRT_FIXTURE&) = delete;

    // The transceiver module after the device and design stages; null when they fail.
    FTK_MODULE_HSSI_DR* build() {
        // Created only when absent, so calling build() again on the same fixture reuses the
        // existing singleton and lent utility.
        if (!FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        if (!lent) lent = std::make_unique<FTK_TEST_LENT_ATOM_MOD_UTIL>();
        FPP_ENV* fpp_env = f.fpp_env();
        // The changed flag is set before every refresh, including repeated build() calls; a failed
        // refresh returns null before fpp_device or module is touched.
        fpp_env->m_changed = true;
        if (!fpp_env->refresh_fpp_env()) return nullptr;
        fpp_device = fpp_env->get_device();
        // If several modules cast to the transceiver type, the last one wins; if none do, module
        // keeps its previous value, which is null on a first build.
        for (FPP_MODULE* candidate : fpp_env->modules())
            if (FTK_MODULE_HSSI_DR* hssi = dynamic_cast<FTK_MODULE_HSSI_DR*>(candidate)) module = hssi;
        return module;
    }
    const DYGR_DIE_INFO* die() const { return device->get_die_info()->get_dygr_die_info(); }
    // Placeable blocks of one element kind, in index order from the die's placement info; res
    // below does the same over the die's routing elements.
    std::vector<DEV_GLOBAL_ID> blocks(DEV_ELEMENT_ENUM element) const {
        std::vector<DEV_GLOBAL_ID> gids;
        for (int i = 0; i < die()->get_place_info()->get_num_element(element); ++i)
            gids.push_back(die()->get_place_info()->get_global_id(element, i));
        return gids;
    }
    std::vector<DEV_GLOBAL_ID> res(DEV_ELEMENT_ENUM element) const {
        std::vector<DEV_GLOBAL_ID> gids;
        for (int i = 0; i < die()->get_route_info()->get_num_element(element); ++i)
            gids.push_back(die()->get_route_info()->get_global_id(element, i));
        return gids;
    }
    // Both look up by the global id reinterpreted as a 64-bit payload and may return null; callers
    // in this file check for that before use.
    FPP_LOCATION* loc(DEV_GLOBAL_ID gid) const { return fpp_device->location_by_payload(static_cast<int64_t>(gid)); }
    FPP_RR_NODE* node(DEV_GLOBAL_ID re) const { return fpp_device->rr_node_by_payload(static_cast<int64_t>(re)); }
    // The node of an input as the module names it, on the block's carrier.
    FPP_RR_NODE* input_node(DEV_GLOBAL_ID block, int port) const {
        // The location must exist, because its type is read right away; reached() skips blocks
        // without a location for this reason.
        FPP_LOCATION* location = loc(block);
        // The module maps the port to a pair: first the carrier location type that holds the node,
        // then the port symbol on that carrier, for index 0.
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port =
            module->iport_enum_to_symbol(location->type(), static_cast<DB_INPUT_PORT_TYPE>(port), 0);
        // The nearest ancestor of the carrier type is taken (front of the list); a block with no
        // such ancestor yields null, not an error.
        const std::vector<FPP_LOCATION*> carriers = location->ancestors(carrier_port.first);
        return carriers.empty() ? nullptr : carriers.front()->rr_node(carrier_port.second);
    }
    // Blocks of the kind whose location's input node has a fan-in.
    size_t reached(DEV_ELEMENT_ENUM element, int port) const {
        // Each block adds a bool, so it counts 0 or 1. For example, 18 transmit interfaces whose
        // input nodes all have at least one driver give 18.
        size_t count = 0;
        for (DEV_GLOBAL_ID gid : blocks(element)) {
            if (loc(gid) == nullptr) continue;
            FPP_RR_NODE* input = input_node(gid, port);
            count += input != nullptr && !input->fanin().empty();
        }
        return count;
    }
    // The port nodes of locations that the nodes reach, by "type.port".
    std::vector<std::string> reached_ports(std::vector<FPP_RR_NODE*> todo) const {
        // Depth-first walk over fan-outs with a linear seen list, so each node is expanded once
        // even when the graph has cycles or joins.
        std::vector<FPP_RR_NODE*> seen;
        std::vector<std::string> ports;
        while (!todo.empty()) {
            FPP_RR_NODE* n = todo.back();
            todo.pop_back();
            if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
            seen.push_back(n);
            // A node with a location and payload -1 is taken as a location's port node. Its
            // "type.port" text is recorded and its branch stops, so ports behind it are not
            // listed. Wires and nodes carrying a payload are expanded further.
            if (n->location() != nullptr && n->payload() == -1) {
                ports.push_back(n->location()->type().name() + "." + n->port().name());
                continue;
            }
            for (FPP_RR_NODE* f : n->fanout()) todo.push_back(f);
        }
        // Sorted and deduplicated, so two paths into one port give one entry and results can be
        // compared with a sorted expected list.
        std::sort(ports.begin(), ports.end());
        ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
        return ports;
    }
    // Whether the output's routing element reaches a clock buffer's input.
    bool feeds_clock_buffer_from(DEV_ELEMENT_ENUM element, int port) const {
        // Targets are every clock buffer's input routing elements for one fixed input port; ids
        // without a node in the placer graph are skipped.
        std::vector<FPP_RR_NODE*> targets;
        for (DEV_GLOBAL_ID buffer : blocks(DEV_ELEMENT_CLKENA)) {
            std::vector<unsigned> gids;
            module->get_blk_input_re_gids(buffer, static_cast<DB_INPUT_PORT_TYPE>(68), &gids);
            for (unsigned gid : gids)
                if (FPP_RR_NODE* n = node(static_cast<DEV_GLOBAL_ID>(gid))) targets.push_back(n);
        }
        // Each source block gets its own seen list and search. The first source whose walk meets a
        // target node, or any node located on a CLKENA location, makes the answer true. Unlike
        // reached_ports, this walk does not stop at port nodes.
        for (DEV_GLOBAL_ID source : blocks(element)) {
            std::vector<unsigned> gids;
            module->get_blk_output_re_gids(source, static_cast<DB_OUTPUT_PORT_TYPE>(port), &gids);
            std::vector<FPP_RR_NODE*> todo;
            for (unsigned gid : gids)
                if (FPP_RR_NODE* n = node(static_cast<DEV_GLOBAL_ID>(gid))) todo.push_back(n);
            std::vector<FPP_RR_NODE*> seen;
            while (!todo.empty()) {
                FPP_RR_NODE* n = todo.back();
                todo.pop_back();
                if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
                seen.push_back(n);
                if (std::find(targets.begin(), targets.end(), n) != targets.end()) return true;
                if (n->location() != nullptr && n->location()->type() == module->CLKENA) return true;
                for (FPP_RR_NODE* f : n->fanout()) todo.push_back(f);
            }
        }
        return false;
    }

    // Built from the catalogue part in the constructor, before f, which receives it.
    DEV_DEVICE* device;  // the fixture's
    FTK_TEST_MODULE_FIXTURE f;
    // A reference into f's compile; valid for the fixture's life because f is a member.
    FTK_TEST_COMPILE& compile;
    std::unique_ptr<FTK_TEST_LENT_ATOM_MOD_UTIL> lent;
    // Both stay null until build() succeeds; every graph helper dereferences them.
    FPP_DEVICE* fpp_device = nullptr;
    FTK_MODULE_HSSI_DR* module = nullptr;
};

}  // namespace

// Debug output is turned on before build() so the device stage's trace lines are captured for the
// order checks below.
TEST(FtkModuleHssiDrRouting, DeviceStageBuildsTheRoutingNetworks) {
    DRRT_FIXTURE t;
    t.compile.set_on("ftk_module_hssi_debug");
    FTK_MODULE_HSSI_DR* m = t.build();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(t.compile.capture().internal_errors().empty());
    const std::vector<std::string> lines = t.compile.capture().debug_texts("FTK");
    const auto at = [&](const char* line) { return ftk_trace_index_of(lines, line); };
    EXPECT_LT(at("FTK_MODULE_HSSI :: create_routing_networks"), at("creating mcf routing RXDATA -> EMSIPRXOUT"));
    EXPECT_LT(at("creating mcf routing RXDATA -> EMSIPRXOUT"), at("creating mcf routing TXDATA -> EMSIPIN"));
    EXPECT_LT(at("creating mcf routing TXDATA -> EMSIPIN"),
              at("FTK_MODULE_HSSI :: create_routing_for_control_plane_bonding"));
    EXPECT_LT(at("FTK_MODULE_HSSI :: create_routing_for_control_plane_bonding .. DONE"),
              at("FTK_MODULE_HSSI :: create_routing_networks .. DONE"));
    EXPECT_EQ(at("create_routing_networks not available: skipped"), -1);

    // Duplex edges both ways in every channel.
    const std::vector<FPP_LOCATION*> tx_channels = t.fpp_device->locations(m->HSSI_TX_CHANNEL_CLUSTER);
    const std::vector<FPP_LOCATION*> rx_channels = t.fpp_device->locations(m->HSSI_RX_CHANNEL_CLUSTER);
    // The default part has 18 transmit and 18 receive channel clusters.
    ASSERT_EQ(tx_channels.size(), 18u);
    ASSERT_EQ(rx_channels.size(), 18u);
    for (FPP_LOCATION* tx : tx_channels) {
        std::vector<FPP_LOCATION*> partners;
        // Depth 1 means the partner must be a direct fan-out of the duplex output. The reverse
        // search then checks that the pairing is mutual: the receive partner leads back to exactly
        // this transmit channel.
        m->find_dst_locs(tx, m->OPORT_TX_DUPLEX_OUT, m->HSSI_RX_CHANNEL_CLUSTER, m->IPORT_RX_DUPLEX_IN, partners, 1);
        ASSERT_EQ(partners.size(), 1u) << tx->name();
        std::vector<FPP_LOCATION*> back;
        m->find_dst_locs(partners[0], m->OPORT_RX_DUPLEX_OUT, m->HSSI_TX_CHANNEL_CLUSTER, m->IPORT_TX_DUPLEX_IN, back,
                         1);
        EXPECT_EQ(back, std::vector<FPP_LOCATION*>{tx});
    }

    // Each channel's bonding output reaches its own input over its one free node, and
    // the chains join neighbours: every cluster but a chain's ends reaches three.
    for (const std::vector<FPP_LOCATION*>* channels : {&tx_channels, &rx_channels}) {
        size_t with_neighbours = 0;
        for (FPP_LOCATION* channel : *channels) {
            // The bonding output has exactly one fan-out, a location-less wire. A depth of 3 then
            // lets the search reach inputs through that wire, and at most three clusters,
            // including the channel itself, may answer.
            FPP_RR_NODE* out = channel->rr_node(m->OPORT_CP_BONDING);
            ASSERT_NE(out, nullptr);
            ASSERT_EQ(out->fanout().size(), 1u);
            FPP_RR_NODE* wire = out->fanout()[0];
            EXPECT_EQ(wire->location(), nullptr);
            std::vector<FPP_LOCATION*> inputs;
            m->find_dst_locs(channel, m->OPORT_CP_BONDING, channel->type(), m->IPORT_CP_BONDING, inputs, 3);
            EXPECT_NE(std::find(inputs.begin(), inputs.end(), channel), inputs.end());
            EXPECT_LE(inputs.size(), 3u);
            // Counts clusters joined to at least one neighbour; chain ends may reach only
            // themselves, but some cluster in each direction must reach more.
            with_neighbours += inputs.size() > 1;
        }
        EXPECT_GT(with_neighbours, 0u);
    }

    // Shared clock selects take three PLLs and thirteen reference clocks.
    for (DEV_GLOBAL_ID cgb : t.blocks(DEV_ELEMENT_HSSI_PMA_TX_CGB)) {
        // Checks the capacity of each block's select input node, read through input_node on the
        // block's carrier.
        FPP_RR_NODE* select = t.input_node(cgb, 4769);
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->capacity(), 3);
    }
    for (DEV_GLOBAL_ID mux : t.blocks(DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX)) {
        FPP_RR_NODE* refclk = t.input_node(mux, 4698);
        ASSERT_NE(refclk, nullptr);
        EXPECT_EQ(refclk->capacity(), 13);
    }

    // No channel-clock line feeds a PLL reference-clock select's channel-clock input
    // straight.
    std::vector<FPP_RR_NODE*> select_inputs;
    for (DEV_GLOBAL_ID select : t.blocks(static_cast<DEV_ELEMENT_ENUM>(1260))) {
        std::vector<unsigned> gids;
        m->get_blk_input_re_gids(select, static_cast<DB_INPUT_PORT_TYPE>(4984), &gids);
        for (unsigned gid : gids)
            if (FPP_RR_NODE* n = t.node(static_cast<DEV_GLOBAL_ID>(gid))) select_inputs.push_back(n);
    }
    for (DEV_GLOBAL_ID re : t.res(static_cast<DEV_ELEMENT_ENUM>(877))) {
        FPP_RR_NODE* n = t.node(re);
        if (n == nullptr) continue;
        for (FPP_RR_NODE* f : n->fanout())
            EXPECT_EQ(std::find(select_inputs.begin(), select_inputs.end(), f), select_inputs.end());
    }

    // Each PLL channel cluster offers the PLD clock inputs of its transmit channel and
    // that channel's partner.
    const FPP_SYMBOL tx_pld = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE);
    const FPP_SYMBOL rx_pld = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE);
    // Only the port symbol (.second) is kept; the carrier type is not needed, because PLL channel
    // clusters are looked up by their own type.
    const FPP_SYMBOL tx_clock = m->iport_enum_to_symbol(tx_pld, static_cast<DB_INPUT_PORT_TYPE>(4856), 0).second;
    const FPP_SYMBOL rx_clock = m->iport_enum_to_symbol(rx_pld, static_cast<DB_INPUT_PORT_TYPE>(4835), 0).second;
    const std::vector<FPP_LOCATION*> pll_channels = t.fpp_device->locations(m->CDR_PLL_CHANNEL_CLUSTER);
    ASSERT_FALSE(pll_channels.empty());
    // Each PLL channel cluster must own a node for both clock inputs, and each such node must have
    // at least one driver.
    for (FPP_LOCATION* pll : pll_channels) {
        for (const FPP_SYMBOL& port : {tx_clock, rx_clock}) {
            FPP_RR_NODE* copy = pll->rr_node(port);
            ASSERT_NE(copy, nullptr) << pll->name() << " " << port.name();
            EXPECT_FALSE(copy->fanin().empty());
        }
    }
    // All 18 transmit and all 18 receive PLD interfaces must have a driven clock input.
    EXPECT_EQ(t.reached(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, 4856), 18u);
    EXPECT_EQ(t.reached(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, 4835), 18u);
}

// The clock-buffer switches in every combination build a green device stage: the PMA
// switch leaves only the serializer and receive PMA clocks on the buffers, the other one
// adds the TX PCS-PMA interface's; the TX PLD interface's clock never reaches a buffer.
// The row clocks reach the five further clock inputs only with the last switch.
TEST(FtkModuleHssiDrRouting, ClockBufferSwitchesAndRowClockDestinations) {
    struct DRRT_CLKBUF_CASE {
        bool hssi_to_clkbuf;
        bool pma_clock_to_clkbuf;
        bool pcs_pma_reaches;
        bool pma_reaches;
    };
    // Per case: the two switch values, then whether the PCS-PMA interface and the PMA blocks are
    // expected to reach a buffer. For example {true, false, true, true}: the first switch alone
    // lets both PCS-PMA and PMA clocks through. The PCS-PMA clock reaches a buffer only when the
    // PMA switch is off.
    const DRRT_CLKBUF_CASE cases[] = {
        {false, false, false, false}, {true, false, true, true}, {false, true, false, true}, {true, true, false, true}};
    for (const DRRT_CLKBUF_CASE& c : cases) {
        // The two bools print as digits, so a failure shows, for example, "10" for the first
        // switch on and the second off.
        SCOPED_TRACE(testing::Message() << c.hssi_to_clkbuf << c.pma_clock_to_clkbuf);
        // A fresh fixture per case, so a previous case's switches and singleton cannot leak into
        // this one.
        DRRT_FIXTURE t({{"ftk_module_hssi_enable_hssi_to_clkbuf", c.hssi_to_clkbuf},
                        {"ftk_module_hssi_enable_pma_clock_to_clkbuf", c.pma_clock_to_clkbuf}});
        ASSERT_NE(t.build(), nullptr);
        ASSERT_TRUE(t.compile.capture().internal_errors().empty());
        EXPECT_FALSE(t.feeds_clock_buffer_from(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, 5877));
        EXPECT_EQ(t.feeds_clock_buffer_from(DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, 5863), c.pcs_pma_reaches);
        EXPECT_EQ(t.feeds_clock_buffer_from(DEV_ELEMENT_HSSI_PMA_TX_SER, 5813), c.pma_reaches);
        EXPECT_EQ(t.feeds_clock_buffer_from(DEV_ELEMENT_HSSI_PMA_RX_DESER, 5793), c.pma_reaches);
    }
    for (bool all : {true, false}) {
        SCOPED_TRACE(all);
        DRRT_FIXTURE t({{"ftk_module_hssi_enable_all_clkbuf_to_hssi", all}});
        FTK_MODULE_HSSI_DR* m = t.build();
        ASSERT_NE(m, nullptr);
        std::vector<FPP_RR_NODE*> row_clocks;
        // Row-clock routing elements that have a node in the placer graph are the start set of the
        // search.
        for (DEV_GLOBAL_ID re : t.res(static_cast<DEV_ELEMENT_ENUM>(294)))
            if (FPP_RR_NODE* n = t.node(re)) row_clocks.push_back(n);
        ASSERT_FALSE(row_clocks.empty());
        // Builds the same "type.port" text that reached_ports produces, so expected and found
        // ports compare as strings.
        const auto port_text = [&](DEV_ELEMENT_ENUM element, int port) {
            const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port = m->iport_enum_to_symbol(
                m->dev_element_enum_to_symbol(element), static_cast<DB_INPUT_PORT_TYPE>(port), 0);
            return carrier_port.first.name() + "." + carrier_port.second.name();
        };
        const std::vector<std::string> pld_only = {port_text(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, 4856),
                                                   port_text(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, 4835)};
        // The clock module's own row-clock regions aside, and the PLL channel clusters'
        // copies of the same two inputs.
        std::vector<std::string> reached;
        // The clock module's own regions are dropped. A PLL channel cluster port is mapped back to
        // the PLD input it copies: a name ending in "4856" maps to the transmit entry, any other
        // to the receive entry.
        for (const std::string& port : t.reached_ports(row_clocks)) {
            if (port.starts_with("ROWCLK_REGION.")) continue;
            reached.push_back(port.starts_with("CDR_PLL_CHANNEL_CLUSTER.")
                                  ? (port.ends_with("4856") ? pld_only[0] : pld_only[1])
                                  : port);
        }
        // The mapping can produce duplicates of the two PLD ports, so the list is deduplicated
        // again before the comparison.
        std::sort(reached.begin(), reached.end());
        reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
        // The two PLD clock inputs are expected either way; the switch adds exactly the five
        // listed ports and nothing else.
        std::vector<std::string> expected = pld_only;
        if (all) {
            for (const auto& [element, port] : {std::pair{DEV_ELEMENT_HSSI_PMA_AUX, 4692},
                                                std::pair{DEV_ELEMENT_HSSI_SNMM_INTERFACE, 3355},
                                                std::pair{DEV_ELEMENT_HSSI_SNMM_INTERFACE, 3346},
                                                std::pair{DEV_ELEMENT_HSSI_PMA_TX_BUF, 4740},
                                                std::pair{DEV_ELEMENT_HD_BXLPE2_HIP_TOP, 4068}})
                expected.push_back(port_text(element, port));
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(reached, expected);
    }
}

// Only direct fan-outs at depth 1; a location reached twice is listed twice; a node of
// another type or port ends its branch.
TEST(FtkModuleHssiDrRouting, FindDstLocsWalksTheGraphWithoutACycleCheck) {
    DRRT_FIXTURE t;
    FTK_MODULE_HSSI_DR* m = t.build();
    ASSERT_NE(m, nullptr);
    // A hand-made graph: out fans to near_in, two location-less wires and other_in, and the wires
    // and other_in each fan to far_in. far_in is therefore reachable three ways.
    FPP_LOCATION* src = m->create_location(drrt_sym("SRC_SITE"), std::string("src"), true);
    FPP_LOCATION* near = m->create_location(drrt_sym("DST_SITE"), std::string("near"), true);
    FPP_LOCATION* far = m->create_location(drrt_sym("DST_SITE"), std::string("far"), true);
    FPP_LOCATION* other = m->create_location(drrt_sym("OTHER_SITE"), std::string("other"), true);
    FPP_RR_NODE* out = FPP_RR_NODE::create(src, drrt_sym("OUT"));
    FPP_RR_NODE* near_in = FPP_RR_NODE::create(near, drrt_sym("IN"));
    FPP_RR_NODE* far_in = FPP_RR_NODE::create(far, drrt_sym("IN"));
    FPP_RR_NODE* other_in = FPP_RR_NODE::create(other, drrt_sym("IN"));
    // These nodes belong to the device, not a location, so the search treats them as wires it may
    // pass through.
    FPP_RR_NODE* wire_a = FPP_RR_NODE::create(t.fpp_device);
    FPP_RR_NODE* wire_b = FPP_RR_NODE::create(t.fpp_device);
    out->add_fanout(near_in);
    out->add_fanout(wire_a);
    out->add_fanout(wire_b);
    out->add_fanout(other_in);
    wire_a->add_fanout(far_in);
    wire_b->add_fanout(far_in);
    other_in->add_fanout(far_in);
    struct DRRT_DEPTH_CASE {
        int depth;
        std::vector<FPP_LOCATION*> found;
    };
    // Depth 1 finds only near, because wires and other are not DST_SITE. Depth 2 adds far once per
    // wire path. The path through other_in is cut because other is OTHER_SITE, so far appears
    // twice.
    for (const DRRT_DEPTH_CASE& c : {DRRT_DEPTH_CASE{1, {near}}, DRRT_DEPTH_CASE{2, {near, far, far}}}) {
        SCOPED_TRACE(c.depth);
        // Prefilled with src to show that results are appended and existing entries are kept.
        std::vector<FPP_LOCATION*> found = {src};
        m->find_dst_locs(src, drrt_sym("OUT"), drrt_sym("DST_SITE"), drrt_sym("IN"), found, c.depth);
        std::vector<FPP_LOCATION*> expected = {src};
        expected.insert(expected.end(), c.found.begin(), c.found.end());
        EXPECT_EQ(found, expected);
    }
    std::vector<FPP_LOCATION*> none;
    // A source port the location lacks, and a depth of 0, are each an internal error rather than
    // an empty result.
    FTK_EXPECT_INTERNAL_ERROR(m->find_dst_locs(src, drrt_sym("NO_PORT"), drrt_sym("DST_SITE"), drrt_sym("IN"), none, 1),
                              "src_port_rr != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->find_dst_locs(src, drrt_sym("OUT"), drrt_sym("DST_SITE"), drrt_sym("IN"), none, 0),
                              "max_rr_depth > 0");
}

TEST(FtkModuleHssiDrRouting, SupplyHelpers) {
    struct DRRT_VOLTAGE_CASE {
        std::vector<DEV_VOLTAGE_ENUM> legal;
        std::vector<DEV_VOLTAGE_ENUM> acceptable;
        bool result;
    };
    // True exactly when every legal value is among the acceptable ones; order and extra acceptable
    // values do not matter. An empty legal list is true even with nothing acceptable. A non-empty
    // legal list against an empty acceptable list is false.
    const DRRT_VOLTAGE_CASE cases[] = {
        {{DEV_VOLTAGE_0V9, DEV_VOLTAGE_1V0}, {DEV_VOLTAGE_1V0, DEV_VOLTAGE_0V9, DEV_VOLTAGE_0V75}, true},
        {{DEV_VOLTAGE_0V9, DEV_VOLTAGE_1V0}, {DEV_VOLTAGE_0V9}, false},
        {{}, {}, true},
        {{DEV_VOLTAGE_0V9}, {}, false},
    };
    for (const DRRT_VOLTAGE_CASE& c : cases)
        EXPECT_EQ(FTK_MODULE_HSSI_DR::are_all_power_values_acceptable(c.legal, c.acceptable), c.result);

    DRRT_FIXTURE t;
    FTK_MODULE_HSSI_DR* m = t.build();
    ASSERT_NE(m, nullptr);
    // Every input buffer at x 0 must be in the left transceiver power region and every other one
    // in the right. left and right ensure that both sides were actually tested.
    const std::vector<FPP_LOCATION*> buffers = t.fpp_device->locations(m->dev_element_enum_to_symbol(DEV_ELEMENT_IO_INPUT_BUFFER));
    bool left = false, right = false;
    for (FPP_LOCATION* loc : buffers) {
        const DEV_POWER_REGION_ENUM region = FTK_MODULE_HSSI_DR::get_power_region_for_loc(loc);
        EXPECT_EQ(region, loc->x() == 0 ? DEV_POWER_REGION_HSSI_LEFT : DEV_POWER_REGION_HSSI_RIGHT);
        left |= loc->x() == 0;
        right |= loc->x() != 0;
    }
    EXPECT_TRUE(left && right);
    // A null location, and an invalid voltage in either list, are internal errors.
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_HSSI_DR::get_power_region_for_loc(nullptr), "loc != 0");
    const DEV_VOLTAGE_ENUM bad[] = {DEV_VOLTAGE_INVALID};
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_HSSI_DR::are_all_power_values_acceptable(bad, bad),
                              "valid_voltage != DEV_VOLTAGE_INVALID");
}

// The hard IP's configuration resource and reset route, added by the device stage, follow
// the die's two attributes; a reset pad the package lacks is an internal error.
TEST(FtkModuleHssiDrRouting, HardIpResourceAndResetRouteFollowTheDie) {
    struct DRRT_HIP_CASE {
        bool cvp;
        const char* reset_pad;
        bool has_cvp;
        bool has_route;
    };
    // A hard IP with configuration enabled and a named reset pad gets both the resource and the
    // route; with neither, it gets neither.
    const DRRT_HIP_CASE cases[] = {
        {true, "A12", true, true},
        {false, "", false, false},
    };
    for (const DRRT_HIP_CASE& c : cases) {
        SCOPED_TRACE(c.cvp);
        // A copy of the part's strip layouts with only the first strip changed, passed to the
        // fixture so that the device is built from it.
        auto strips = catalogue_part_hssi_strips(*catalogue_find_part_by_name("DRL8H"));
        strips[0].hard_ip_cvp = c.cvp;
        strips[0].hard_ip_reset_pad = c.reset_pad;
        DRRT_FIXTURE t({}, strips);
        FTK_MODULE_HSSI_DR* m = t.build();
        ASSERT_NE(m, nullptr);
        const std::vector<DEV_GLOBAL_ID> hips = t.blocks(DEV_ELEMENT_HD_BXLPE2_HIP_TOP);
        ASSERT_EQ(hips.size(), 1u);
        FPP_LOCATION* hip = t.loc(hips[0]);
        ASSERT_NE(hip, nullptr);
        // The device stage has added both for the enabled hard IP.
        EXPECT_TRUE(t.compile.capture().internal_errors().empty());
        // The CVP_HIP resource count on the hard IP location must be exactly 1 or 0.
        EXPECT_EQ(hip->resources(m->CVP_HIP).size(), c.has_cvp ? 1u : 0u);
        // The reset input's node is found through the symbol table's name for that input port; it
        // exists only when a route was made.
        FPP_RR_NODE* reset = hip->rr_node(FTK_MODULE_HSSI_SYMBOL_TABLE::get_current()->lookup(
            static_cast<DB_INPUT_PORT_TYPE>(5721)));
        ASSERT_EQ(reset != nullptr, c.has_route);
        if (reset == nullptr) continue;
        // A created route has exactly one driver: the hard-reset output of an I/O pad location.
        ASSERT_EQ(reset->fanin().size(), 1u);
        EXPECT_EQ(reset->fanin()[0]->port(), m->OPORT_HIPHARDRESET);
        EXPECT_EQ(reset->fanin()[0]->location()->type(), m->IO_PAD);
    }

    auto strips = catalogue_part_hssi_strips(*catalogue_find_part_by_name("DRL8H"));
    // A pad name the package lacks makes build() raise the "pad != 0" internal error.
    strips[0].hard_ip_reset_pad = "NO_SUCH_PAD";
    DRRT_FIXTURE t({}, strips);
    FTK_EXPECT_INTERNAL_ERROR(t.build(), "pad != 0");
}

// Cells in PLL channel clusters: only the CDR one counts here; cluster conversion keeps
// order and duplicates; children join their cluster.
TEST(FtkModuleHssiDrRouting, CellClusterHelpers) {
    DRRT_FIXTURE t;
    FTK_MODULE_HSSI_DR* m = t.build();
    ASSERT_NE(m, nullptr);
    // The design must exist before cells are created through the module.
    FPP_DESIGN* design = t.f.fpp_env()->get_design();
    ASSERT_NE(design, nullptr);
    FPP_CELL* cdr_channel = m->create_cell(m->CDR_PLL_CHANNEL_CLUSTER, std::string("cdr_channel"));
    FPP_CELL* lc_channel = m->create_cell(drrt_sym("LC_PLL_CHANNEL_CLUSTER"), std::string("lc_channel"));
    FPP_CELL* a = m->create_cell(drrt_sym("HSSI_PMA_TX_CGB"), std::string("a"));
    FPP_CELL* b = m->create_cell(drrt_sym("HSSI_PMA_TX_CGB"), std::string("b"));
    FPP_CELL* loose = m->create_cell(drrt_sym("HSSI_PMA_TX_CGB"), std::string("loose"));
    // a and b go under the CDR cluster cell, in_lc under the other PLL channel type, and loose has
    // no parent.
    m->add_children_to_cluster(cdr_channel, {a, b});
    FPP_CELL* in_lc = m->create_cell(drrt_sym("HSSI_PMA_TX_CGB"), std::string("in_lc"));
    m->add_children_to_cluster(lc_channel, {in_lc});
    EXPECT_EQ(a->parent(), cdr_channel);
    // True when at least one cell's parent is a CDR channel cluster: b makes it true. in_lc's
    // cluster type does not count, and an empty list gives false.
    EXPECT_TRUE(m->check_if_any_cell_with_pll_channel_as_parent({loose, b}));
    EXPECT_FALSE(m->check_if_any_cell_with_pll_channel_as_parent({in_lc, loose}));
    EXPECT_FALSE(m->check_if_any_cell_with_pll_channel_as_parent({}));
    std::vector<FPP_CELL*> cells = {b, a, b};
    // Replaces each cell in place by its parent cluster cell of that type, keeping length and
    // order, so {b, a, b} becomes three copies of cdr_channel.
    m->convert_to_cluster_cells(&cells, m->CDR_PLL_CHANNEL_CLUSTER);
    EXPECT_EQ(cells, (std::vector<FPP_CELL*>{cdr_channel, cdr_channel, cdr_channel}));
    std::vector<FPP_CELL*> with_loose = {a, loose};
    // loose has no parent cluster, so conversion raises an internal error; a null child is also
    // rejected.
    FTK_EXPECT_INTERNAL_ERROR(m->convert_to_cluster_cells(&with_loose, m->CDR_PLL_CHANNEL_CLUSTER),
                              "cluster_cell != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->add_children_to_cluster(cdr_channel, {nullptr}), "child_cell != NULL");
}

// Hard-IP locations: one per width, each holding the hard IP and the channel pairs of the
// position table along the bonding chain, which stops at position 8 on Dralen and 4 on
// Mirtel; a disabled hard IP gets no location, resource or route.
TEST(FtkModuleHssiDrRouting, HardIpLocationsFollowThePositionTable) {
    struct DRRT_HIP_PART {
        const char* part;
        bool enabled;
    };
    for (const DRRT_HIP_PART& c : {DRRT_HIP_PART{"DRL8H", true}, DRRT_HIP_PART{"MRT15H", true},
                                   DRRT_HIP_PART{"DRL8H", false}}) {
        // The trace names the part, with " disabled" appended when the hard IP is switched off on
        // every strip.
        SCOPED_TRACE(std::string(c.part) + (c.enabled ? "" : " disabled"));
        auto strips = catalogue_part_hssi_strips(*catalogue_find_part_by_name(c.part));
        for (auto& strip : strips) strip.hard_ip_enabled = c.enabled;
        DRRT_FIXTURE t({}, strips, c.part);
        FTK_MODULE_HSSI_DR* m = t.build();
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(t.compile.capture().internal_errors().empty());
        const FPP_SYMBOL widths[] = {m->HSSI_PCIE_HIP_X1_CLUSTER, m->HSSI_PCIE_HIP_X2_CLUSTER,
                                     m->HSSI_PCIE_HIP_X4_CLUSTER, m->HSSI_PCIE_HIP_X8_CLUSTER};
        const std::vector<DEV_GLOBAL_ID> hips = t.blocks(DEV_ELEMENT_HD_BXLPE2_HIP_TOP);
        ASSERT_EQ(hips.size(), 1u);
        FPP_LOCATION* hip = t.loc(hips[0]);
        // With the hard IP off, no width gets a location, and the hard IP block, if it has a
        // location at all, carries no CVP resource.
        if (!c.enabled) {
            for (const FPP_SYMBOL& width : widths) EXPECT_TRUE(t.fpp_device->locations(width).empty());
            EXPECT_TRUE(hip == nullptr || hip->resources(m->CVP_HIP).empty());
            continue;
        }
        // The transmit channels of each width, as sets of location ids.
        std::vector<std::vector<int>> channels;
        for (const FPP_SYMBOL& width : widths) {
            const std::vector<FPP_LOCATION*> locs = t.fpp_device->locations(width);
            // Each width has one location, named after its type with suffix "_0". It holds the
            // hard IP and equal numbers of transmit and receive channel children.
            ASSERT_EQ(locs.size(), 1u);
            EXPECT_EQ(locs[0]->name(), std::string(width.cname()) + "_0");
            std::vector<int> tx;
            size_t rx = 0;
            bool holds_hip = false;
            for (FPP_LOCATION* child : locs[0]->children()) {
                if (child->type() == m->HSSI_TX_CHANNEL_CLUSTER) tx.push_back(child->id());
                if (child->type() == m->HSSI_RX_CHANNEL_CLUSTER) ++rx;
                holds_hip |= child == hip;
            }
            EXPECT_TRUE(holds_hip);
            EXPECT_EQ(tx.size(), rx);
            // Sorted because std::includes in within requires both ranges in ascending order.
            std::sort(tx.begin(), tx.end());
            channels.push_back(tx);
        }
        const auto within = [](const std::vector<int>& a, const std::vector<int>& b) {
            return std::includes(b.begin(), b.end(), a.begin(), a.end());
        };
        // Narrower widths nest in wider ones: X1 within X2 within X8, and X4 within X8. For
        // example, X4's five transmit ids must all be among X8's nine on the default part.
        EXPECT_TRUE(within(channels[0], channels[1]));
        EXPECT_TRUE(within(channels[1], channels[3]));
        EXPECT_TRUE(within(channels[2], channels[3]));
        const bool mirtel = std::string(c.part) == "MRT15H";
        // Transmit channel counts per width: 2, 3 and 5, then 9 for X8 on the default part but 5
        // on the second part.
        EXPECT_EQ(channels[0].size(), 2u);
        EXPECT_EQ(channels[1].size(), 3u);
        EXPECT_EQ(channels[2].size(), 5u);
        EXPECT_EQ(channels[3].size(), mirtel ? 5u : 9u);
    }
}

// CPRI_CHANNEL on Dralen channel pairs whose receive core interface reaches none of the
// hard IP's first three lane inputs; none on Mirtel or with the setting off.
TEST(FtkModuleHssiDrRouting, CpriResourcesAvoidTheHardIpLanes) {
    struct DRRT_CPRI_CASE {
        const char* part;
        bool setting;
    };
    for (const DRRT_CPRI_CASE& c : {DRRT_CPRI_CASE{"DRL8H", true}, DRRT_CPRI_CASE{"DRL8H", false},
                                    DRRT_CPRI_CASE{"MRT15H", true}}) {
        SCOPED_TRACE(std::string(c.part) + (c.setting ? "" : " off"));
        // The restriction setting is applied on each part; the resource is expected only on the
        // default part with the setting on.
        DRRT_FIXTURE t({{"ftk_module_hssi_dr_cpri_restrictions", c.setting}}, {}, c.part);
        FTK_MODULE_HSSI_DR* m = t.build();
        ASSERT_NE(m, nullptr);
        const bool dralen = std::string(c.part) == "DRL8H" && c.setting;
        size_t with = 0;
        size_t without = 0;
        // For each receive cluster, the transmit clusters whose direct duplex partner is this one
        // are collected; exactly one must be found.
        for (FPP_LOCATION* rx : t.fpp_device->locations(m->HSSI_RX_CHANNEL_CLUSTER)) {
            std::vector<FPP_LOCATION*> tx;
            for (FPP_LOCATION* loc : t.fpp_device->locations(m->HSSI_TX_CHANNEL_CLUSTER)) {
                std::vector<FPP_LOCATION*> partner;
                m->find_dst_locs(loc, m->OPORT_TX_DUPLEX_OUT, m->HSSI_RX_CHANNEL_CLUSTER, m->IPORT_RX_DUPLEX_IN,
                                 partner, 1);
                if (partner.size() == 1 && partner[0] == rx) tx.push_back(loc);
            }
            ASSERT_EQ(tx.size(), 1u);
            // Serving the hard IP: the receive interface reaches one of its first three lanes.
            bool serves = false;
            // A receive cluster serves the hard IP when its receive PLD interface's output reaches
            // any of three hard IP inputs within depth 5.
            for (FPP_LOCATION* child : rx->children()) {
                if (child->type() != m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE)) continue;
                for (int port = 4141; port <= 4143; ++port) {
                    std::vector<unsigned int> hips;
                    m->find_dst_blks(static_cast<unsigned int>(FTK_MODULE::get_gid_from_fpp_location(child)),
                                     static_cast<DB_OUTPUT_PORT_TYPE>(5827), 0, DEV_ELEMENT_HD_BXLPE2_HIP_TOP,
                                     static_cast<DB_INPUT_PORT_TYPE>(port), 0, 5, hips);
                    serves |= !hips.empty();
                }
            }
            // Both halves of a pair carry CPRI_CHANNEL exactly when the restriction applies and
            // the pair does not serve the hard IP.
            const bool expected = dralen && !serves;
            EXPECT_EQ(!rx->resources(m->CPRI_CHANNEL).empty(), expected) << rx->name();
            EXPECT_EQ(!tx[0]->resources(m->CPRI_CHANNEL).empty(), expected) << tx[0]->name();
            (serves ? without : with) += 1;
        }
        // The counts depend only on the routing, not on the setting: three pairs serve the hard IP
        // and at least one does not, on both parts.
        EXPECT_EQ(without, 3u);
        EXPECT_GT(with, 0u);
    }
}
