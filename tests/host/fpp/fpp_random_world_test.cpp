// The placer's search against the plain chronological one on small random worlds: sites
// of two types (some shared by a room resource, some under a cluster site, some on a
// bank whose voltage their cells must agree on), wires of one or two signals, ports that
// leave by a default way out, and a module that refuses some places. Each world is built
// afresh for each search; whatever the default search places must be legal, checked
// here from the world's own description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/fpp/fpp_place.h"
#include "host/msg/msg.h"
#include "tests/host/fpp/fpp_placer_fixture.h"

namespace {

// splitmix64: the same worlds on every platform.
class WORLD_RANDOM {
public:
    // Seed 0 still starts from a nonzero state (12345), and neighbouring seeds start far apart;
    // each call to next() then moves the state by the same fixed step.
    explicit WORLD_RANDOM(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 12345) {}
    // Unsigned arithmetic wraps the same way everywhere, so each seed gives the same sequence of
    // draws on any platform; world_plan depends on the order of its draws, so inserting or
    // reordering one changes every later part of a seed's world.
    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [low, high].
    int between(int low, int high) { return low + static_cast<int>(next() % static_cast<uint64_t>(high - low + 1)); }
    // between(1, 100) gives one of 100 values, so chance(30) holds for 30 of them, chance(0) never
    // holds and chance(100) always does.
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    uint64_t m_state;
};

// A world as data: what both searches build their device and design from.
struct WORLD_PLAN {
    // Sites are listed so that a member site always comes after the cluster site named by its
    // parent index.
    struct SITE {
        std::string name;
        int type = 0;  // -1: a member site under a cluster site
        // Index into sites of the cluster site, set only on member sites.
        int parent = -1;
        bool shared = false;
        int room = 0;   // on a shared site: how many cells needing room it holds
        int bank = -1;  // the bank whose voltage its cells agree on
    };
    // A cell of type -1 is a member under the cluster cell at parent; voltage 0 or 1 chooses
    // between the two bank voltages, and -1 asks for none.
    struct CELL {
        std::string name;
        int type = 0;
        int parent = -1;
        bool needs_room = false;
        int voltage = -1;
    };
    // Node references: a site's "OUT" (kind 0) or "IN" (kind 1), or a wire (kind 2).
    struct END {
        int kind = 0;
        int index = 0;
        // Orders by kind, then index, so that END pairs can sit in a std::set that drops duplicate
        // edges and lists them in a fixed order.
        bool operator<(const END& other) const {
            return kind != other.kind ? kind < other.kind : index < other.index;
        }
        bool operator==(const END& other) const { return kind == other.kind && index == other.index; }
    };
    std::vector<SITE> sites;
    // Per wire, how many distinct signals it may carry: 1 or 2.
    std::vector<int> wire_capacity;
    std::vector<std::pair<END, END>> edges;
    // Sites whose OUT leaves by default towards the sink "u", through the wires that reach it.
    std::vector<int> leaving;
    std::vector<int> wires_to_u;
    int banks = 0;
    std::vector<CELL> cells;
    // Pairs of cell indexes (source, sink), never a cell to itself and never the same pair twice.
    std::vector<std::pair<int, int>> links;
    std::vector<int> rank;  // per cell, the order of the trees
    // Pairs of (cell index, site index) that the module's hooks refuse; a pair may name a site the
    // cell could never take.
    std::set<std::pair<int, int>> likely_refused;
    std::set<std::pair<int, int>> move_refused;
};

WORLD_PLAN world_plan(uint64_t seed) {
    WORLD_RANDOM random(seed);
    WORLD_PLAN plan;
    // 70% of worlds have no cluster, and the rest have one or two.
    const int clusters = random.chance(30) ? random.between(1, 2) : 0;
    const int plain_sites = random.between(5, 12);
    const int types = random.between(2, 4);
    plan.banks = random.chance(40) ? 2 : 0;
    for (int i = 0; i < plain_sites; ++i) {
        WORLD_PLAN::SITE site;
        site.name = "s" + std::to_string(i);
        // The first `types` sites take types 0, 1, ... in turn, so each type has a plain site;
        // with 3 types, s0, s1 and s2 are types 0, 1 and 2, and later sites draw a type at random.
        site.type = i < types ? i : random.between(0, types - 1);
        if (random.chance(25)) {
            site.shared = true;
            site.room = random.between(1, 2);
        }
        if (plan.banks > 0 && random.chance(50)) site.bank = random.between(0, plan.banks - 1);
        plan.sites.push_back(site);
    }
    // Each cluster site is type 0 and is followed by two member sites whose parent is its index,
    // read before it is pushed.
    for (int c = 0; c < clusters; ++c) {
        WORLD_PLAN::SITE site;
        site.name = "c" + std::to_string(c);
        site.type = 0;
        const int at = static_cast<int>(plan.sites.size());
        plan.sites.push_back(site);
        for (int m = 0; m < 2; ++m) {
            WORLD_PLAN::SITE member;
            member.name = "c" + std::to_string(c) + "m" + std::to_string(m);
            member.type = -1;
            member.parent = at;
            plan.sites.push_back(member);
        }
    }
    // Counts the cluster and member sites as well as the plain ones.
    const int sites = static_cast<int>(plan.sites.size());
    const int wires = random.between(3, 7);
    for (int w = 0; w < wires; ++w) plan.wire_capacity.push_back(random.chance(25) ? 2 : 1);
    // A port that leaves by default has ways out only: each wire it feeds reaches "u".
    std::vector<char> leaves(static_cast<size_t>(sites), 0);
    if (random.chance(60)) {
        for (int w = 0; w < wires; ++w)
            if (random.chance(60)) plan.wires_to_u.push_back(w);
        // Without a wire that reaches "u", no site leaves by default.
        if (!plan.wires_to_u.empty())
            for (int s = 0; s < sites; ++s)
                if (random.chance(60)) {
                    plan.leaving.push_back(s);
                    leaves[static_cast<size_t>(s)] = 1;
                }
    }
    using END = WORLD_PLAN::END;
    std::set<std::pair<END, END>> edges;
    for (int s = 0; s < sites; ++s) {
        const int outs = random.between(1, 2);
        for (int k = 0; k < outs; ++k) {
            // A leaving site's OUT feeds only wires from wires_to_u, so whatever it feeds reaches
            // "u"; any other site picks from all wires.
            const int wire = leaves[static_cast<size_t>(s)]
                                 ? plan.wires_to_u[static_cast<size_t>(random.between(0, static_cast<int>(plan.wires_to_u.size()) - 1))]
                                 : random.between(0, wires - 1);
            edges.insert({END{0, s}, END{2, wire}});
        }
        // Only a site that does not leave gets an OUT-to-IN edge, which may go to its own IN.
        if (!leaves[static_cast<size_t>(s)] && random.chance(15)) edges.insert({END{0, s}, END{1, random.between(0, sites - 1)}});
        const int ins = random.between(1, 3);
        // Draws from 1 to 3 feeding wires; the set drops repeats, so an IN may end with fewer.
        for (int k = 0; k < ins; ++k) edges.insert({END{2, random.between(0, wires - 1)}, END{1, s}});
    }
    for (int w = 0; w < wires; ++w)
        if (random.chance(30)) {
            const int other = random.between(0, wires - 1);
            // A wire never feeds itself.
            if (other != w) edges.insert({END{2, w}, END{2, other}});
        }
    // Copied in set order, so the device is built in the same order whatever order the edges were
    // drawn in.
    plan.edges.assign(edges.begin(), edges.end());

    // Top cells are named "A" onward, so at most "I".
    const int tops = random.between(3, 9);
    for (int i = 0; i < tops; ++i) {
        WORLD_PLAN::CELL cell;
        cell.name = std::string(1, static_cast<char>('A' + i));
        cell.type = random.between(0, types - 1);
        const int at = static_cast<int>(plan.cells.size());
        // A cluster cell has type 0 and gets one or two members of type -1; the continue skips
        // room and voltage, so neither cluster cells nor members ask for them.
        if (clusters > 0 && cell.type == 0 && random.chance(40)) {
            plan.cells.push_back(cell);
            const int members = random.between(1, 2);
            for (int m = 0; m < members; ++m) {
                WORLD_PLAN::CELL member;
                member.name = cell.name + std::to_string(m);
                member.type = -1;
                member.parent = at;
                plan.cells.push_back(member);
            }
            continue;
        }
        // A cell asks for room, or for a voltage, only if some site of its type offers room, or
        // sits on a bank; the request is therefore offered somewhere, though not always
        // satisfiable.
        bool room = false, bank = false;
        for (const WORLD_PLAN::SITE& site : plan.sites)
            if (site.type == cell.type) {
                room = room || site.room > 0;
                bank = bank || site.bank >= 0;
            }
        cell.needs_room = room && random.chance(30);
        if (bank && random.chance(40)) cell.voltage = random.between(0, 1);
        plan.cells.push_back(cell);
    }
    const int cells = static_cast<int>(plan.cells.size());
    // The count of attempts, between half and all of the cells; skipped pairs make the actual
    // count smaller.
    const int links = random.between(cells / 2, cells);
    std::set<std::pair<int, int>> linked;
    for (int l = 0; l < links; ++l) {
        // Signals of several sinks share the way out their first route takes.
        const int src = !plan.links.empty() && random.chance(40) ? plan.links.back().first : random.between(0, cells - 1);
        const int dst = random.between(0, cells - 1);
        if (src != dst && linked.insert({src, dst}).second) plan.links.push_back({src, dst});
    }
    // One rank per cell, members included, later read by the module's flex hook.
    for (int c = 0; c < cells; ++c) plan.rank.push_back(random.between(0, 99));
    if (random.chance(30))
        for (int k = random.between(1, 3); k > 0; --k)
            plan.likely_refused.insert({random.between(0, cells - 1), random.between(0, sites - 1)});
    if (random.chance(30))
        for (int k = random.between(1, 3); k > 0; --k)
            plan.move_refused.insert({random.between(0, cells - 1), random.between(0, sites - 1)});
    return plan;
}

// Site type n becomes "SITE_n" and -1 becomes "MEMBER", so cells and sites of equal plan types get
// equal symbols.
FPP_SYMBOL world_site_type(int type) { return sym(type < 0 ? "MEMBER" : ("SITE_" + std::to_string(type)).c_str()); }
FPP_SYMBOL world_voltage(int voltage) { return sym(voltage == 0 ? "V1" : "V2"); }

// A world built from its plan, on a device of its own.
struct WORLD {
    FPP_ENV env;
    FPP_DEVICE device;
    FPP_DESIGN* design = nullptr;
    TEST_MODULE* module = nullptr;
    std::vector<FPP_LOCATION*> sites;
    std::vector<FPP_RR_NODE*> wires;
    std::vector<FPP_CELL*> cells;
    std::vector<FPP_LINK*> links;

    // Sites and cells are built in plan order, so the parent index a member names is already in
    // sites or cells when the member is added.
    explicit WORLD(const WORLD_PLAN& plan) {
        module = new TEST_MODULE();
        module->explain = false;
        env.add_module(module);
        design = new FPP_DESIGN(&device);
        design->set_env(&env);
        std::vector<FPP_RESOURCE*> banks;
        for (const WORLD_PLAN::SITE& each : plan.sites) {
            FPP_LOCATION* site = FPP_LOCATION::create(&device);
            site->set_name(each.name);
            site->set_types({world_site_type(each.type)});
            site->set_shareable(each.shared);
            if (each.parent >= 0) sites[static_cast<size_t>(each.parent)]->add_child(site);
            if (each.room > 0) site->add_resource(FPP_RESOURCE::create_consumable(sym("ROOM"), FPP_NULL, each.room, each.room), true);
            if (each.bank >= 0) {
                if (banks.size() <= static_cast<size_t>(each.bank)) banks.resize(static_cast<size_t>(each.bank) + 1, nullptr);
                FPP_RESOURCE*& bank = banks[static_cast<size_t>(each.bank)];
                // The first site of a bank creates its VOLT resource and passes true, while later
                // sites of that bank add the same resource with false, so a voltage settled at one
                // site of a bank constrains the others.
                const bool first = bank == nullptr;
                if (first) bank = FPP_RESOURCE::create_constant(sym("VOLT"), {world_voltage(0), world_voltage(1)}, 1);
                site->add_resource(bank, first);
            }
            // Every site, cluster and member sites included, gets both an OUT and an IN node,
            // which node() relies on for END kinds 0 and 1.
            FPP_RR_NODE::create(site, sym("OUT"));
            FPP_RR_NODE::create(site, sym("IN"));
            sites.push_back(site);
        }
        for (size_t w = 0; w < plan.wire_capacity.size(); ++w) {
            FPP_RR_NODE* wire = FPP_RR_NODE::create(&device);
            wire->set_name("w" + std::to_string(w));
            wire->set_capacity(plan.wire_capacity[w]);
            wires.push_back(wire);
        }
        for (const std::pair<WORLD_PLAN::END, WORLD_PLAN::END>& edge : plan.edges)
            node(edge.first)->add_fanout(node(edge.second));
        if (!plan.leaving.empty()) {
            FPP_LOCATION* u = FPP_LOCATION::create(&device);
            u->set_name("u");
            u->set_types({sym("SINK")});
            u->set_shareable(true);
            FPP_RR_NODE* in = FPP_RR_NODE::create(u, sym("IN"));
            // Its large capacity, together with being shareable, keeps the sink from limiting how
            // many signals leave by it.
            in->set_capacity(1000);
            for (int w : plan.wires_to_u) wires[static_cast<size_t>(w)]->add_fanout(in);
            // Only leaving sites get "u" as their default destination.
            for (int s : plan.leaving) sites[static_cast<size_t>(s)]->rr_node(sym("OUT"))->add_default_dest(in);
        }
        for (const WORLD_PLAN::CELL& each : plan.cells) {
            FPP_CELL* cell = FPP_CELL::create(design, module);
            cell->register_module(module);
            cell->set_name(each.name);
            cell->set_type(world_site_type(each.type));
            if (each.parent >= 0) cells[static_cast<size_t>(each.parent)]->add_child(cell);
            if (each.needs_room) cell->add_requirement(FPP_REQUIREMENT(sym("ROOM"), FPP_NULL, 1, 0));
            if (each.voltage >= 0) cell->add_requirement(FPP_REQUIREMENT(sym("VOLT"), world_voltage(each.voltage), 1, 0));
            cells.push_back(cell);
        }
        for (const std::pair<int, int>& link : plan.links)
            links.push_back(FPP_LINK::create(cells[static_cast<size_t>(link.first)], sym("OUT"),
                                             cells[static_cast<size_t>(link.second)], sym("IN"), {}));
        // Keyed by name because the hooks receive cell pointers; the names are unique (for example
        // "A", "A0", "A1"), and at() would throw for a name outside the plan.
        std::map<std::string, int> rank;
        for (size_t c = 0; c < plan.cells.size(); ++c) rank[plan.cells[c].name] = plan.rank[c];
        module->flex = [rank](FPP_CELL* top, int& flexibility) { flexibility = rank.at(top->name()); };
        // Sorting by name is lexicographic, so "s10" comes before "s2"; the stable sort keeps the
        // order of any equal names.
        module->sort = [](FPP_CELL*, std::vector<FPP_LOCATION*>& locations) {
            std::stable_sort(locations.begin(), locations.end(),
                             [](const FPP_LOCATION* x, const FPP_LOCATION* y) { return x->name() < y->name(); });
        };
        // Refusals turn into name pairs here, because the hooks are handed device and design
        // objects and not plan indexes.
        std::set<std::pair<std::string, std::string>> likely, move;
        for (const std::pair<int, int>& refused : plan.likely_refused)
            likely.insert({plan.cells[static_cast<size_t>(refused.first)].name, plan.sites[static_cast<size_t>(refused.second)].name});
        for (const std::pair<int, int>& refused : plan.move_refused)
            move.insert({plan.cells[static_cast<size_t>(refused.first)].name, plan.sites[static_cast<size_t>(refused.second)].name});
        module->likely = [likely](FPP_CELL* cell, FPP_LOCATION* location, int*, MSG_POST**) {
            return likely.count({cell->name(), location->name()}) == 0;
        };
        // A move to nullptr, which unplaces the cell, is always allowed; only the listed targets
        // are refused.
        module->allow_move = [move](FPP_CELL* cell, FPP_LOCATION*, FPP_LOCATION* to) {
            return to == nullptr || move.count({cell->name(), to->name()}) == 0;
        };
    }
    // Only the design is deleted here; env and device are members and go with the WORLD.
    ~WORLD() { delete design; }

    FPP_RR_NODE* node(const WORLD_PLAN::END& end) const {
        // Kind 2 is a wire index, and kinds 0 and 1 are a site's OUT and IN.
        if (end.kind == 2) return wires[static_cast<size_t>(end.index)];
        return sites[static_cast<size_t>(end.index)]->rr_node(sym(end.kind == 0 ? "OUT" : "IN"));
    }
};

// What is wrong with the world's placement, read against its plan; empty when it is legal.
std::string world_fault(const WORLD_PLAN& plan, const WORLD& world) {
    // Reports the first fault it finds, checking each cell's site, then what each site holds, then
    // routes, wire capacities and links; every test reads only the plan, never the placer's own
    // checks.
    std::map<const FPP_LOCATION*, int> site_of;
    for (size_t s = 0; s < world.sites.size(); ++s) site_of[world.sites[s]] = static_cast<int>(s);
    std::map<int, std::vector<int>> held;
    for (size_t c = 0; c < world.cells.size(); ++c) {
        const WORLD_PLAN::CELL& cell = plan.cells[c];
        const FPP_LOCATION* location = world.cells[c]->location();
        if (location == nullptr || site_of.count(location) == 0) return cell.name + " has no site";
        const int s = site_of[location];
        const WORLD_PLAN::SITE& site = plan.sites[static_cast<size_t>(s)];
        if (site.type != cell.type) return cell.name + " on a site of another type";
        // A cluster cell comes before its members in plan order, so its location was already
        // checked and found in site_of before a member is compared against it.
        if (cell.parent >= 0 && site.parent != site_of[world.cells[static_cast<size_t>(cell.parent)]->location()])
            return cell.name + " not below its cluster";
        // A cell on a site that either hook refuses counts as a fault, whichever hook refused it.
        if (plan.likely_refused.count({static_cast<int>(c), s}) || plan.move_refused.count({static_cast<int>(c), s}))
            return cell.name + " where the module refuses it";
        held[s].push_back(static_cast<int>(c));
    }
    std::map<int, int> bank_voltage;
    for (const std::pair<const int, std::vector<int>>& site_cells : held) {
        const WORLD_PLAN::SITE& site = plan.sites[static_cast<size_t>(site_cells.first)];
        // Only shareable sites may hold more than one cell.
        if (!site.shared && site_cells.second.size() > 1) return site.name + " holds more than one cell";
        int room = 0;
        for (int c : site_cells.second) {
            const WORLD_PLAN::CELL& cell = plan.cells[static_cast<size_t>(c)];
            if (cell.needs_room) ++room;
            if (cell.needs_room && site.room == 0) return cell.name + " needs room where there is none";
            if (cell.voltage < 0) continue;
            if (site.bank < 0) return cell.name + " needs a voltage off any bank";
            // The first cell with a voltage on a bank sets that bank's voltage, and each later one
            // must match it; a V1 cell on one site of bank 0 followed by a V2 cell on another site
            // of bank 0 fails.
            const auto bank = bank_voltage.emplace(site.bank, cell.voltage).first;
            if (bank->second != cell.voltage) return cell.name + " disagrees with its bank's voltage";
        }
        // Sites without room were already caught above when a cell needed room there.
        if (room > site.room && site.room > 0) return site.name + " holds more cells than its room";
    }
    // Each signal once per node however many of its routes pass; a signal that leaves by
    // default leaves every route by one way out.
    std::map<const FPP_RR_NODE*, std::set<const FPP_RR_NODE*>> signals;
    std::vector<const FPP_RR_NODE*> sources;
    for (const FPP_LOCATION* site : world.sites) sources.push_back(site->rr_node(sym("OUT")));
    for (const FPP_RR_NODE* source : sources) {
        // The node from which this source's link routes reach its default destination; every such
        // route must reach it from the same node.
        const FPP_RR_NODE* exit = nullptr;
        for (const FPP_ROUTE& route : source->routes()) {
            if (route.nodes.empty() || route.nodes.front() != source) return "a route leaves " + source->name() + " elsewhere";
            for (size_t k = 0; k < route.nodes.size(); ++k) {
                signals[route.nodes[k]].insert(source);
                // Each pair of consecutive nodes must be joined by an edge that the plan built.
                if (k > 0 && !route.nodes[k - 1]->has_fanout(route.nodes[k])) return "a route of " + source->name() + " jumps";
            }
            // Only link routes from sources that have a default destination are checked for a
            // single way out.
            if (route.link == nullptr || source->default_dests().empty()) continue;
            const FPP_RR_NODE* first = nullptr;
            for (const FPP_RR_NODE* node : route.nodes)
                if (first == nullptr && node->has_fanout(source->default_dests().front())) first = node;
            if (first == nullptr) continue;
            if (exit != nullptr && first != exit) return source->name() + " leaves by two ways";
            exit = first;
        }
    }
    for (const std::pair<const FPP_RR_NODE* const, std::set<const FPP_RR_NODE*>>& node : signals)
        if (static_cast<int>(node.second.size()) > node.first->capacity()) return node.first->name() + " carries too much";
    // world.links was built in plan.links order, so the same index gives a link and the cells it
    // joins.
    for (size_t l = 0; l < world.links.size(); ++l) {
        std::vector<FPP_RR_NODE*> nodes;
        bool found = false;
        fpp_get_route(*world.links[l], nodes, &found);
        const FPP_CELL* src = world.cells[static_cast<size_t>(plan.links[l].first)];
        const FPP_CELL* dst = world.cells[static_cast<size_t>(plan.links[l].second)];
        if (!found || nodes.empty() || nodes.front() != src->location()->rr_node(sym("OUT")) ||
            nodes.back() != dst->location()->rr_node(sym("IN")))
            return "the link " + src->name() + ">" + dst->name() + " is not routed";
    }
    return "";
}

struct WORLD_RUN {
    bool placed = false;
    std::string placement;
    FPP_PLACE_COUNTS counts;
    std::vector<std::string> messages;
    std::string fault;
};

class FppRandomWorldTest : public ::testing::Test {
protected:
    // Builds a fresh world each time, so no run sees the placements or routes left by another.
    WORLD_RUN run(const WORLD_PLAN& plan, bool backjumping) {
        MSG_LOG::get().clear();
        WORLD world(plan);
        fpp_place_set_backjumping(backjumping);
        WORLD_RUN result;
        result.placed = fpp_std_place(world.design, &world.device, true);
        // Backjumping is set back on so that later runs and tests start from the default.
        fpp_place_set_backjumping(true);
        result.counts = fpp_last_place_counts();
        for (const FPP_CELL* cell : world.cells)
            result.placement += " " + cell->name() + "@" + (cell->location() ? cell->location()->name() : "-");
        result.messages = capture.texts();
        // Only a successful placement is checked, so fault stays empty when placement fails.
        if (result.placed) result.fault = world_fault(plan, world);
        return result;
    }

    FTK_TEST_CAPTURE capture;
};

// The first 250 worlds, and some where the plain search meets more dead ends than a
// slice of the default search before a probe.
std::vector<uint64_t> world_seeds() {
    std::vector<uint64_t> seeds;
    for (uint64_t seed = 1; seed <= 250; ++seed) seeds.push_back(seed);
    // These seeds are added on top of the first 250.
    for (uint64_t seed : {1135, 1813, 2057}) seeds.push_back(seed);
    return seeds;
}

// Each seed runs the plain search once and the default search twice; the two default runs must
// agree on placement, tries and messages, so the search is deterministic.
TEST_F(FppRandomWorldTest, TheSearchPlacesWhatThePlainSearchPlacesAndRefusesNoSlowerThanTwiceIt) {
    int placed = 0;
    int refused = 0;
    for (uint64_t seed : world_seeds()) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const WORLD_PLAN plan = world_plan(seed);
        const WORLD_RUN plain = run(plan, false);
        const WORLD_RUN first = run(plan, true);
        const WORLD_RUN second = run(plan, true);
        EXPECT_EQ(plain.fault, "");
        EXPECT_EQ(first.fault, "");
        EXPECT_EQ(second.placement, first.placement);
        EXPECT_EQ(second.counts.tries, first.counts.tries);
        EXPECT_EQ(second.messages, first.messages);
        if (plain.placed) {
            ++placed;
            // Every world the plain search places must also be placed by the default search.
            EXPECT_TRUE(first.placed) << testing::PrintToString(first.messages) << " plain:" << plain.placement;
        } else if (!plain.counts.gave_up && !first.placed) {
            // Where the plain search routes a link decides which routes come after it: a
            // probe, taking the cells in another order, may place what it refuses (legally,
            // as checked above).
            ++refused;
            // Among worlds that both searches refuse, and where the plain search did not give up,
            // the default search may backtrack at most twice as often as the plain one.
            EXPECT_LE(first.counts.backtracks, 2 * plain.counts.backtracks);
        }
        if (!first.placed) {
            // A failing default search must report at least one message, and its first message
            // must start with "Cannot place ".
            ASSERT_FALSE(first.messages.empty());
            EXPECT_EQ(first.messages.front().rfind("Cannot place ", 0), 0u) << first.messages.front();
        }
    }
    // The seeds give each kind of outcome.
    EXPECT_GE(placed, 20);
    // Both thresholds make sure the seeds give enough placed and refused worlds for the
    // comparisons to mean something.
    EXPECT_GE(refused, 20);
}

}  // namespace
