// Clock cells and locations made by hand for the clock module's placer callbacks: a
// compile on the small clock device with the given netlist, the module, and an empty
// periphery device and design of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_clock_device.h"

struct FTK_TEST_CLOCK_CELLS {
    explicit FTK_TEST_CLOCK_CELLS(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK) : b("clock_cells", family) {
        device.family = family;
    }
    ~FTK_TEST_CLOCK_CELLS() {
        if (m != nullptr) {
            m->set_design(nullptr);
            m->set_device(nullptr);
        }
    }
    FTK_TEST_CLOCK_CELLS(const FTK_TEST_CLOCK_CELLS&) = delete;
    FTK_TEST_CLOCK_CELLS& operator=(const FTK_TEST_CLOCK_CELLS&) = delete;

    // Builds the compile on the atoms `b` holds so far and the module on it.
    FTK_MODULE_CLOCKS* create() {
        f = std::make_unique<FTK_TEST_CLOCK_MODULE_FIXTURE>(device, b.take());
        for (const char* key : settings_on) f->compile.set_on(key);
        m = f->create();
        fpp_device = std::make_unique<FPP_DEVICE>();
        fpp_design = std::make_unique<FPP_DESIGN>(fpp_device.get());
        m->set_device(fpp_device.get());
        m->set_design(fpp_design.get());
        return m;
    }
    FTK_TEST_CAPTURE& capture() { return f->compile.capture(); }

    FPP_CELL* cell(FPP_SYMBOL type, const std::string& name, const std::vector<FPP_SYMBOL>& requirements = {}) {
        FPP_CELL* c = m->create_cell(type, name);
        for (const FPP_SYMBOL& requirement : requirements) c->add_requirement(FPP_REQUIREMENT(requirement, FPP_NULL, 1, 0));
        return c;
    }
    // A clock-driver group around one clock buffer, of the atom or named `clkena_name`.
    FPP_CELL* group(const std::string& name, const std::vector<FPP_SYMBOL>& requirements,
                    CDB_ATOM_NODE* clkbuf = nullptr, const std::string& clkena_name = "buf") {
        FPP_CELL* g = cell(m->CLKMUX_GROUP, name, requirements);
        g->add_child(clkbuf != nullptr ? m->create_cell(m->CLKENA, clkbuf) : m->create_cell(m->CLKENA, clkena_name));
        return g;
    }
    // A location that offers only `clock_type` (FPP_NULL: no clock-type resources).
    FPP_LOCATION* location(FPP_SYMBOL type, const std::string& name, FPP_SYMBOL clock_type = FPP_NULL) {
        FPP_LOCATION* l = m->create_location(type, name, true);
        if (clock_type != FPP_NULL) m->add_clkmux_resources_for_clock_type(l, clock_type);
        return l;
    }
    FPP_LINK* link(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst, FPP_SYMBOL dst_port) {
        return FPP_LINK::create(src, src_port, dst, dst_port, {});
    }
    // The core's clock-region model on the periphery device, as the device stage builds it.
    void build_region_model() {
        m->m_core_locations = new FTK_CLOCKS_CORE_LOCATIONS();
        FTK_CLOCKS_XY_TO_LOCATIONS xy;
        m->add_all_locations_to_xy(&xy);
        m->create_core_region_locations();
    }
    // Records the weight as the module's cache would.
    void weigh(FPP_CELL* c, unsigned weight) { m->m_cell_promotion_weights.insert(c->id(), weight); }

    DESIGN_BUILDER b;
    FTK_TEST_CLOCK_DEVICE device;
    // Switched on before the module is built.
    std::vector<const char*> settings_on;
    std::unique_ptr<FTK_TEST_CLOCK_MODULE_FIXTURE> f;
    FTK_MODULE_CLOCKS* m = nullptr;
    std::unique_ptr<FPP_DEVICE> fpp_device;
    std::unique_ptr<FPP_DESIGN> fpp_design;
};
