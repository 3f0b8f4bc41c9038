// Why cells could not be placed, gathered while the placer propagates and places, and
// the one message that explains a failure to the user.
//
// The reasons of a cell are weighed by how often they stopped it; the most frequent is
// explained first, except that a lack of room ("TYPE", below) comes after every other
// reason. The placer asks the module of the cell the reason concerns, then the
// environment's other modules in their order, through user_error_requirement,
// user_error_link or user_error_port_signal; the first message returned is posted. A
// module that sets the out-flag without a message declares the reason no explanation,
// and the next reason is tried. A message that a module callback (can_likely_place,
// move) gave with its refusal is posted as it is. When no reason yields a message, the
// placer posts its own error (172000) naming the cell and the most frequent reason, or
// (172001) the module whose callback refused the cell's locations without a message. A
// search that stopped at its bound says so in 172000, naming the cell it was placing.
//
// A location that lacks room, or that lies outside the cell's region or tree, counts as
// an unmet requirement named "TYPE" whose value is the cell's type; for a cell of a
// cluster it is asked of the cluster's top cell, whose module knows its children.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_fit.h"
#include "host/fpp/fpp_rr_node.h"

class FPP_DESIGN;

class FPP_PLACE_ERRORS {
public:
    MEM_CLASS_NEW_DELETE(FPP_PLACE_ERRORS)

    FPP_PLACE_ERRORS() : m_next_order(0) {}
    // Deletes the modules' messages that were not posted.
    ~FPP_PLACE_ERRORS();
    FPP_PLACE_ERRORS(const FPP_PLACE_ERRORS&) = delete;
    FPP_PLACE_ERRORS& operator=(const FPP_PLACE_ERRORS&) = delete;

    // Each records one time that `cell` was stopped for the reason given.
    void requirement_failed(FPP_CELL* cell, const FPP_REQUIREMENT& requirement, int code, FPP_LOCATION* location);
    void type_failed(FPP_CELL* cell, int code, FPP_LOCATION* location);
    void link_failed(FPP_CELL* cell, const FPP_LINK* link, int code,
                     const std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>& congested);
    void port_signal_failed(FPP_CELL* cell, int code);
    // `module` refused `cell` a location; takes over `message`, which may be null.
    void module_refused(FPP_CELL* cell, FPP_MODULE* module, MSG_POST* message);
    // The reason that `fit` gives for `cell` at `location`.
    void fit_failed(FPP_CELL* cell, FPP_LOCATION* location, const FPP_FIT& fit);

    // How many times `cell` was stopped, for any reason.
    int failures(const FPP_CELL* cell) const;
    // How many of those times something besides its own tree stopped it: a location that
    // cells of its tree held, or a route whose full nodes carried their signals, is an
    // arrangement of the tree that the search makes over, not why the tree has no place.
    int failures_beyond_tree(const FPP_CELL* cell) const;
    // Explains why `cell` could not be placed: posts the first message the reasons yield
    // (modules asked in the order of `modules`), else the placer's own error.
    void post(FPP_CELL* cell, const std::vector<FPP_MODULE*>& modules);
    // Says that the search stopped at its bound after `tries` tries while placing `cell`:
    // its reasons then tell where the search was, not why no placement exists.
    static void post_stopped(FPP_CELL* cell, long tries);

private:
    enum KIND { KIND_REQUIREMENT = 0, KIND_LINK = 1, KIND_PORT_SIGNAL = 2, KIND_MODULE = 3 };
    struct REASON {
        int kind = KIND_REQUIREMENT;
        // The cell the modules are asked about.
        FPP_CELL* asked = nullptr;
        FPP_REQUIREMENT requirement;
        const FPP_LINK* link = nullptr;
        // How often each failure code came up.
        std::map<int, int> codes;
        std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>> locations;
        std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> nodes;
        MSG_POST* message = nullptr;
        // The module whose callback refused, for a refusal without a message.
        FPP_MODULE* refuser = nullptr;
        int count = 0;
        // Of `count`, the times the cell's own tree stood in its way.
        int own_tree = 0;
        int order = 0;
    };

    REASON& reason(FPP_CELL* cell, int kind, FPP_CELL* asked, const FPP_REQUIREMENT* requirement,
                   const FPP_LINK* link);
    MSG_POST* ask(const REASON& reason, FPP_MODULE* module, bool* handled) const;
    static int most_frequent_code(const REASON& reason);
    void post_own_error(FPP_CELL* cell, const REASON* reason) const;

    // By the id of the cell that was stopped.
    std::map<int, std::vector<REASON>> m_reasons;
    int m_next_order;
};

// The modules that explain placement failures: the environment's, else those of the
// design's cells in cell order.
std::vector<FPP_MODULE*> fpp_error_modules(const FPP_DESIGN* design);
