/*
 * Creates links between cells of one design and finds existing ones. create registers each link
 * with the design of whichever end exists and appends it to each distinct end's link list. Lookups
 * search only the links of src, or of dst when src is null, which relies on both ends' lists
 * holding every link.
 */
#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_design.h"

// Indexed by link code, so the order must match the codes below CODE_MAX.
const char* const FPP_LINK::code_desc[FPP_LINK::CODE_MAX] = {
    "routed",
    "congestion: every path is in use",
    "congestion: a node of the path is over its capacity",
    "no path from the source port to the destination port",
    "the destination lies outside the source's region",
    "a port on the path cannot carry the link",
};

FPP_LINK* FPP_LINK::create(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst, FPP_SYMBOL dst_port,
                           const std::vector<FPP_SYMBOL>& symbols) {
    if (src == nullptr && dst == nullptr) MSG_INTERNAL_ERROR::report("src || dst", "FPP", __FILE__, __LINE__);
    if (src && dst && src->design() != dst->design())
        MSG_INTERNAL_ERROR::report("src->design() == dst->design()", "FPP", __FILE__, __LINE__);
    FPP_LINK* link = new FPP_LINK(src, src_port, dst, dst_port, symbols);
    (src ? src : dst)->design()->add_link(link);
    if (src) src->m_links.push_back(link);
    if (dst && dst != src) dst->m_links.push_back(link);
    return link;
}

static FPP_LINK* fpp_find_link(FPP_CELL* src, FPP_CELL* dst, FPP_SYMBOL src_port, FPP_SYMBOL dst_port,
                               bool any_ports) {
    FPP_CELL* cell = src ? src : dst;
    if (cell == nullptr) return nullptr;
    for (FPP_LINK* link : cell->links()) {
        // Both ends must match exactly, null included; with any_ports the first link between the
        // pair counts whatever its ports.
        if (link->src() != src || link->dst() != dst) continue;
        if (any_ports || (link->src_port() == src_port && link->dst_port() == dst_port)) return link;
    }
    return nullptr;
}

FPP_LINK* FPP_LINK::create_unless_exists(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst, FPP_SYMBOL dst_port,
                                         const std::vector<FPP_SYMBOL>& symbols) {
    FPP_LINK* link = fpp_find_link(src, dst, src_port, dst_port, false);
    // Ports must match exactly, so a link between the same cells on other ports does not stop a
    // new one; an existing link's symbols are not compared.
    return link ? link : create(src, src_port, dst, dst_port, symbols);
}

bool FPP_LINK::exists(FPP_CELL* src, FPP_CELL* dst, FPP_SYMBOL src_port, FPP_SYMBOL dst_port, bool any_ports) {
    return fpp_find_link(src, dst, src_port, dst_port, any_ports) != nullptr;
}
