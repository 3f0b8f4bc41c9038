#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"

#include "host/fpp/fpp_design.h"

void ftk_hssi_find_dst_cells(FPP_CELL* src_cell, FPP_SYMBOL src_port_type, FPP_SYMBOL dst_cell_type,
                             FPP_SYMBOL dst_port_type, FTK_HSSI_CELLS& dst_cells) {
    FTK_IE_UNLESS(src_cell != NULL);
    FTK_IE_UNLESS(src_port_type != FPP_NULL);
    FTK_IE_UNLESS(dst_cell_type != FPP_NULL && dst_port_type != FPP_NULL);
    for (const FPP_LINK& link : src_cell->links(src_port_type)) {
        if (link.src() == src_cell && link.src_port() == src_port_type && link.dst_port() == dst_port_type &&
            link.dst() != nullptr && link.dst()->type() == dst_cell_type)
            dst_cells.push_back(link.dst());
    }
}

void ftk_hssi_find_src_cells(FPP_CELL* dst_cell, FPP_SYMBOL dst_port_type, FPP_SYMBOL src_cell_type,
                             FPP_SYMBOL src_port_type, FTK_HSSI_CELLS& src_cells) {
    FTK_IE_UNLESS(dst_cell != NULL);
    FTK_IE_UNLESS(dst_port_type != FPP_NULL);
    FTK_IE_UNLESS(src_cell_type != FPP_NULL && src_port_type != FPP_NULL);
    for (const FPP_LINK& link : dst_cell->links(dst_port_type)) {
        if (link.dst() == dst_cell && link.dst_port() == dst_port_type && link.src_port() == src_port_type &&
            link.src() != nullptr && link.src()->type() == src_cell_type)
            src_cells.push_back(link.src());
    }
}

void ftk_hssi_find_cluster_cells(FTK_HSSI_CELLS* cluster_cell_list, const FTK_HSSI_CELLS& cell_list,
                                 FPP_SYMBOL cluster_type) {
    FTK_IE_UNLESS(cluster_cell_list != NULL && cluster_cell_list != &cell_list);
    for (FPP_CELL* cell : cell_list) {
        if (FPP_CELL* cluster_cell = cell->ancestor(cluster_type)) cluster_cell_list->push_back(cluster_cell);
    }
}

FPP_CELL* ftk_hssi_get_single_descendant_cell(FPP_CELL* cell, FPP_SYMBOL type) {
    const FTK_HSSI_CELLS cells = cell->descendants(type);
    FTK_IE_UNLESS(cells.size() == 1);
    return cells.front();
}

void ftk_hssi_copy_merging_requirement_from_child(FPP_DESIGN* design, FPP_SYMBOL merge_group, FPP_SYMBOL parent_type,
                                                  FPP_SYMBOL child_type) {
    for (FPP_CELL* parent : design->get_cells(parent_type)) {
        if (parent->has_requirement(merge_group)) continue;
        const FTK_HSSI_CELLS children = parent->descendants(child_type);
        if (children.empty() || !children.front()->has_requirement(merge_group)) continue;
        parent->add_requirement(children.front()->requirement(merge_group));
    }
}

void ftk_hssi_add_to_cluster_info(const FTK_MODULE& m, FTK_CLUSTER_INFO* cluster_info, FPP_SYMBOL src_type,
                                  DB_OUTPUT_PORT_TYPE src_port,
                                  std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports, bool create_link) {
    FTK_IE_UNLESS(cluster_info != NULL);
    constexpr unsigned short s_any_index = 0xFFFF;
    for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& dest : dest_ports) {
        const FPP_SYMBOL dest_type = m.dev_element_enum_to_symbol(dest.element);
        if (ftk_hssi_is_pll_refclk_select_rotated_input(dest)) {
            for (const FTK_HSSI_INPUT_PORT_INDEX& rotated : FTK_HSSI_PLL_REFCLK_SELECT_INPUT_ROTATION_INFO)
                cluster_info->connections.emplace_back(src_type, src_port, s_any_index, dest_type, rotated.port,
                                                       s_any_index, create_link, false);
        } else {
            cluster_info->connections.emplace_back(src_type, src_port, s_any_index, dest_type, dest.port, s_any_index,
                                                   create_link, false);
        }
    }
}

void ftk_hssi_add_to_cluster_info(const FTK_MODULE& m, FTK_CLUSTER_INFO* cluster_info,
                                  std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> src_ports,
                                  std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports, bool create_link,
                                  FTK_HSSI_ROTATION_FINDER find_rotation) {
    for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : src_ports) {
        const FTK_HSSI_OUTPUT_ROTATION_INFO* group = find_rotation(src);
        if (group == nullptr) {
            ftk_hssi_add_to_cluster_info(m, cluster_info, m.dev_element_enum_to_symbol(src.element), src.port,
                                         dest_ports, create_link);
            continue;
        }
        for (unsigned i = 0; i < group->count; ++i)
            ftk_hssi_add_to_cluster_info(m, cluster_info, m.dev_element_enum_to_symbol(group->entries[i].element),
                                         group->entries[i].port, dest_ports, create_link);
    }
}
