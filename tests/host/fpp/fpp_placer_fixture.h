// A small periphery device and design for the placer's tests, and a module whose
// callbacks the tests steer and watch.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_memento_manager.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_symbol.h"
#include "tests/host/fpp/fpp_test_symbol.h"
#include "tests/support/ftk_test_capture.h"

// Records the callbacks the placer makes; each hook may be replaced by a test.
class TEST_MODULE : public FPP_MODULE {
public:
    // When a hook is left empty, its override falls back to a default: likely and allow_move
    // accept, next returns null, sort and flex leave their arguments untouched, and klass yields
    // -1.
    std::function<bool(FPP_CELL*, FPP_LOCATION*, int*, MSG_POST**)> likely;
    std::function<bool(FPP_CELL*, FPP_LOCATION*, FPP_LOCATION*)> allow_move;
    std::function<FPP_CELL*(FPP_CELL*, const std::vector<FPP_CELL*>&)> next;
    std::function<void(FPP_CELL*, std::vector<FPP_LOCATION*>&)> sort;
    std::function<void(FPP_CELL*, int&)> flex;
    std::function<int(FPP_CELL*)> klass;
    // Whether the error callbacks answer with a message; a test may set the out-flag instead.
    bool explain = true;
    // When true, answer sets the caller's handled flag whether or not explain is set.
    bool set_flag = false;

    // "+cell@location" for each accepted arrival, "-cell@location" for each departure,
    // "!cell@location" for a refused arrival.
    std::vector<std::string> moves;
    // "requirement cell NAME VALUE code", "link cell src.PORT>dst.PORT code nodes",
    // "port_signal cell code".
    std::vector<std::string> asked;

    const std::string& name() const override {
        static const std::string s_name("TEST_MODULE");
        return s_name;
    }
    // With no likely hook, every cell is judged placeable on every location, and cost and message
    // keep whatever the caller put in them.
    bool can_likely_place(FPP_CELL* cell, FPP_LOCATION* location, int* cost, MSG_POST** message) override {
        return likely ? likely(cell, location, cost, message) : true;
    }
    // Every call is logged, whether refused or not. A null `to` makes this a departure, named by
    // `from`, so at least one of the two must be non-null. For example, cell A refused on L1 logs
    // "!A@L1", and an accepted departure from L1 logs "-A@L1". The message out-parameter is never
    // written.
    bool move(FPP_CELL* cell, FPP_LOCATION* from, FPP_LOCATION* to, MSG_POST** message) override {
        (void)message;
        const bool ok = allow_move ? allow_move(cell, from, to) : true;
        const FPP_LOCATION* where = to ? to : from;
        moves.push_back(std::string(!ok ? "!" : to ? "+" : "-") + cell->name() + "@" + where->name());
        return ok;
    }
    // With no hook this returns null, which leaves the choice of the next cell to the caller.
    FPP_CELL* next_cell_to_place(FPP_CELL* cell, const std::vector<FPP_CELL*>& cells) override {
        return next ? next(cell, cells) : nullptr;
    }
    void sort_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) override {
        if (sort) sort(cell, locations);
    }
    // The hook may raise or lower flexibility in place; with no hook the value passes through
    // unchanged.
    void adjust_flexibility(FPP_CELL* cell, int& flexibility) override {
        if (flex) flex(cell, flexibility);
    }
    int get_equivalence_class(FPP_CELL* cell) const override { return klass ? klass(cell) : -1; }

    MSG_POST* user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code, bool* handled) override {
        // Builds text such as "requirement A NAME VALUE 3" from the names of the requirement's
        // name and value symbols.
        const std::string text = "requirement " + cell->name() + " " + requirement.name().name() + " " +
                                 requirement.value().name() + " " + std::to_string(code);
        return answer(text, handled);
    }
    MSG_POST* user_error_link(FPP_CELL* cell, FPP_LINK link, int code, std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>* nodes,
                              bool* handled) override {
        std::string text = "link " + cell->name() + " " + link.src()->name() + "." + link.src_port().name() + ">" +
                           link.dst()->name() + "." + link.dst_port().name() + " " + std::to_string(code);
        // Node names follow the set's FPP_RR_NODE_LT order, so the same congestion always gives
        // the same text.
        for (const FPP_RR_NODE* node : *nodes) text += " " + node->name();
        return answer(text, handled);
    }
    MSG_POST* user_error_port_signal(FPP_CELL* cell, int code, bool* handled) override {
        return answer("port_signal " + cell->name() + " " + std::to_string(code), handled);
    }

private:
    // Every error callback ends up here. The text goes into asked before the reply is decided, so
    // a test sees the question even when no message is returned. Any MSG_E is allocated with new
    // and handed to the caller.
    MSG_POST* answer(const std::string& text, bool* handled) {
        asked.push_back(text);
        if (set_flag) *handled = true;
        if (!explain) return nullptr;
        MSG_E* message = new MSG_E();
        message->set_number(990001);
        message->fill_args("%1!s!/ETEST_PLACER", text.c_str());
        return message;
    }
};

class FppPlacerTest : public ::testing::Test {
protected:
    // The module is added to env before the design is pointed at env. The design itself already
    // exists, because its member initializer runs before this body.
    FppPlacerTest() {
        module = new TEST_MODULE();
        env.add_module(module);
        design->set_env(&env);
    }
    void TearDown() override {
        // This frees the design made by the member initializer; env, device and capture are
        // members and go with the fixture.
        delete design;
        design = nullptr;
    }

    // Each location is created in the fixture's device and given a single type. Passing a parent
    // hangs it under that location.
    FPP_LOCATION* location(const char* name, FPP_SYMBOL type, FPP_LOCATION* parent = nullptr, bool shareable = false) {
        FPP_LOCATION* made = FPP_LOCATION::create(&device);
        made->set_name(name);
        made->set_types({type});
        made->set_shareable(shareable);
        if (parent) parent->add_child(made);
        return made;
    }
    // Creates a routing node on a location under a port symbol, such as "IN".
    FPP_RR_NODE* node(FPP_LOCATION* where, const char* port) { return FPP_RR_NODE::create(where, sym(port)); }
    // Creates a named wire belonging to the device rather than to any location; its capacity
    // defaults to 1.
    FPP_RR_NODE* wire(const char* name, int capacity = 1) {
        FPP_RR_NODE* made = FPP_RR_NODE::create(&device);
        made->set_name(name);
        made->set_capacity(capacity);
        return made;
    }
    // The fixture's module is passed to create and also registered on the cell.
    FPP_CELL* cell(const char* name, FPP_SYMBOL type, FPP_CELL* parent = nullptr) {
        FPP_CELL* made = FPP_CELL::create(design, module);
        made->register_module(module);
        made->set_name(name);
        made->set_type(type);
        if (parent) parent->add_child(made);
        return made;
    }
    FPP_LINK* link(FPP_CELL* src, const char* src_port, FPP_CELL* dst, const char* dst_port,
                   const std::vector<FPP_SYMBOL>& symbols = {}) {
        return FPP_LINK::create(src, sym(src_port), dst, sym(dst_port), symbols);
    }
    // Returns "-" for an unplaced cell.
    static std::string where(const FPP_CELL* placed) {
        return placed->location() ? placed->location()->name() : std::string("-");
    }
    // "cell@location ..." for every cell of the design.
    std::string placement() const {
        std::string text;
        // Cells appear in the order get_cells yields them, separated by single spaces, for example
        // "A@L1 B@-".
        for (const FPP_CELL* each : design->get_cells()) text += (text.empty() ? "" : " ") + each->name() + "@" + where(each);
        return text;
    }
    static std::string names(const std::vector<FPP_RR_NODE*>& nodes) {
        std::string text;
        for (const FPP_RR_NODE* each : nodes) text += (text.empty() ? "" : " ") + each->name();
        return text;
    }
    // The names of the nodes of the link's route, empty while it is not routed.
    static std::string routed_names(const FPP_LINK* routed) {
        std::vector<FPP_RR_NODE*> nodes;
        // Fills nodes from the link's route; a link with no route leaves nodes empty, so this
        // yields an empty string.
        fpp_get_route(*routed, nodes);
        return names(nodes);
    }
    // A cell of the type on a location of its own, with an input node "IN".
    FPP_CELL* placed_sink(const char* name, FPP_SYMBOL type) {
        FPP_CELL* made = cell(name, type);
        // The placement is itself checked, and the "IN" node is then created on the location the
        // cell now holds.
        EXPECT_TRUE(made->place(location(name, type)));
        node(made->location(), "IN");
        return made;
    }
    // Expects a placed cell whose location has an "IN" node, as placed_sink builds.
    FPP_RR_NODE* in_node(const FPP_CELL* placed) { return placed->location()->rr_node(sym("IN")); }
    // A link from the source's "OUT" that must not route, and what the router says of it.
    struct FAILED_ROUTE {
        FPP_CELL* dest;
        std::vector<FPP_SYMBOL> symbols;
        // The code the router must report for this link.
        int code;
        // Must equal, as a whole set, the nodes the router reports as congested.
        std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> congested;
    };
    // Each call creates a fresh link from the source's "OUT" to the destination's "IN". Code
    // starts at -1, so a router that never writes it shows up as -1. Failures carry the
    // destination's name so that cases can be told apart.
    void expect_route_fails(FPP_CELL* source, const FAILED_ROUTE& each) {
        int code = -1;
        std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> congested;
        EXPECT_FALSE(fpp_route_link(link(source, "OUT", each.dest, "IN", each.symbols), &code, &congested))
            << each.dest->name();
        EXPECT_EQ(code, each.code) << each.dest->name();
        EXPECT_EQ(congested, each.congested) << each.dest->name();
    }
    // Everything placement and routing change: cells per location, resources, signals and
    // routes per node.
    std::string state() const {
        // Writes one line per location and then one per node, in the device's own order, so a
        // state taken before an operation can be compared as a string with one taken after.
        std::ostringstream out;
        for (FPP_LOCATION* each : device.locations()) {
            out << each->name() << ":";
            for (const FPP_CELL* held : each->get_cells()) out << " " << held->name();
            for (FPP_RESOURCE* resource : each->resources()) resource->write(out);
            out << "\n";
        }
        for (const FPP_RR_NODE* each : device.rr_nodes()) {
            out << each->name() << " cost " << each->cost() << " carries";
            for (const FPP_RR_NODE* source : each->routed_sources()) out << " " << source->name();
            for (const FPP_ROUTE& route : each->routes()) out << " | " << names(route.nodes);
            out << "\n";
        }
        return out.str();
    }

    FTK_TEST_CAPTURE capture{{{"FPP", 2}}};
    FPP_ENV env;
    FPP_DEVICE device;
    // Device is declared before design, so it is constructed first and its address is valid when
    // this initializer runs.
    FPP_DESIGN* design = new FPP_DESIGN(&device);
    // Set in the constructor, after which the same pointer is given to env and to every cell the
    // fixture creates.
    TEST_MODULE* module = nullptr;
};
