// A partial-reconfiguration compile for the clock module: a clock netlist on the clock
// test device (row-clock regions of one quadrant row each, four cells wide) whose
// partitions the setting names, the host's PR utility switched to a PR compile, a
// floor plan of rectangles and the toolkit's PR utility. Atoms under "u_pr|" lie in
// partition 1, under "u_other|" in partition 2 and under "u_empty|" in partition 3; none
// is reconfigurable until a test gives it a region.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/fpp/fpp_cell.h"
#include "fitter/h/fpp_module_export.h"
#include "host/pku/pku_region_manager.h"
#include "host/ytk/ytk_pr_utility.h"
#include "tests/support/ftk_test_clock_netlist.h"

struct FTK_TEST_PR_FIXTURE : FTK_TEST_CLOCK_NETLIST {
    static constexpr int FLOOR_PLAN = 2;

    FTK_TEST_PR_FIXTURE() { device.sclk_regions = 16; }
    ~FTK_TEST_PR_FIXTURE() {
        YTK_PR_UTILITY::set_instance(nullptr);
        PKU_REGION_MANAGER::set_instance(FLOOR_PLAN, nullptr);
    }

    // Builds the compile and the module's core region model; `pr_compile` off leaves a
    // compile without partial reconfiguration.
    void start(bool pr_compile = true) {
        create_for_core();
        f->compile.set_setting("fitcc_design_partitions", "pr=u_pr,other=u_other,empty=u_empty");
        pr()->set_pr_compile(pr_compile);
        pr()->set_records_static_destinations(true);
        YTK_PR_UTILITY::set_instance(&ytk);
        PKU_REGION_MANAGER::set_instance(FLOOR_PLAN, &floor_plan);
    }

    FITCC_PR_UTILITY* pr() const { return FITCC_PR_UTILITY::get_instance(false); }
    FITCC_BOUNDARY_PORT_MANAGER* ports() const { return f->compile.env()->get_boundary_port_manager(); }

    // A reconfigurable partition bounded by the rectangle.
    void reconfigurable(int partition_id, int x0, int y0, int x1, int y1) {
        PKU_REGION* region = floor_plan.add_region();
        region->add_polygon(PKU_POLYGON(x0, y0, x1, y1));
        pr()->set_partition_reconfigurable(partition_id, region->get_id());
    }
    // The clock-driver group over the atom's clock-buffer cell.
    FPP_CELL* group(CDB_ATOM_NODE* clkbuf) {
        FPP_CELL* g = m->create_cell(m->CLKMUX_GROUP, std::string("G_") + clkbuf->get_string_hpath());
        g->add_child(m->create_cell(m->CLKENA, clkbuf));
        return g;
    }
    // The atom's position, as the placement leaves it.
    void place(const CDB_ATOM_NODE* atom, int x, int y, DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID, int z = 0) {
        design()->add_atom_location_constraint(
            static_cast<int>(atom->get_id()),
            FMAIN_LOCATION_CONSTRAINT(FMAIN_LOCKED_CONSTRAINT(element, x, y, z), FMAIN_USER_ASSIGNMENT_SOURCE),
            FMAIN_USER_ASSIGNMENT_SOURCE);
    }

    // The row-clock region cells, in the module's order, and the group's links to them.
    std::vector<std::string> rowclk_cells() const {
        std::vector<std::string> names;
        for (const auto& entry : m->m_fixed_rowclk_region_cells) names.push_back(entry.second->name());
        return names;
    }
    std::vector<std::string> rowclk_links(const FPP_CELL* group) const {
        std::vector<std::string> names;
        for (const FPP_LINK* link : group->links()) {
            if (link->src() == group && link->dst()->type() == m->ROWCLK_REGION) names.push_back(link->dst()->name());
        }
        return names;
    }

    YTK_PR_UTILITY ytk;
    PKU_REGION_MANAGER floor_plan;
};
