// The periphery placer on a synthetic design of N cells with links, on a device scaled
// like the catalogue's parts: I/O banks of tiles, each tile a pair of pads with an input
// and an output buffer. Reports the time per cell of propagation and placement.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_propagate.h"
#include "host/fpp/fpp_rr_node.h"

namespace {

const int BENCH_BANKS = 8;

FPP_SYMBOL bench_symbol(const char* text) {
    return FPP_SYMBOL::create(text, 0);
}

FPP_LOCATION* bench_location(FPP_DEVICE* device, const std::string& name, const char* type, FPP_LOCATION* parent) {
    FPP_LOCATION* made = FPP_LOCATION::create(device);
    made->set_name(name);
    made->set_types({bench_symbol(type)});
    if (parent) parent->add_child(made);
    return made;
}

// `tiles` I/O tiles spread over the banks. A tile's pads drive its input buffer through
// the tile's wire and are driven by its output buffer; the pads of a bank share its VCCIO.
void bench_build_device(FPP_DEVICE* device, int tiles) {
    const FPP_SYMBOL loc_index = bench_symbol("LOC_INDEX");
    const FPP_SYMBOL vccio = bench_symbol("VCCIO");
    const std::vector<FPP_SYMBOL> voltages = {bench_symbol("1.8V"), bench_symbol("2.5V"), bench_symbol("3.3V")};
    for (int b = 0; b < BENCH_BANKS; ++b) {
        FPP_LOCATION* bank = bench_location(device, "bank" + std::to_string(b), "BANK", nullptr);
        FPP_RESOURCE* bank_vccio = FPP_RESOURCE::create_constant(vccio, voltages, 1);
        bank->add_resource(bank_vccio, true);
        FPP_RR_NODE* bank_wire = FPP_RR_NODE::create(device);
        bank_wire->set_capacity(1000);
        for (int t = b; t < tiles; t += BENCH_BANKS) {
            const std::string name = bank->name() + ".tile" + std::to_string(t);
            FPP_LOCATION* tile = bench_location(device, name, "IO_TILE", bank);
            FPP_RR_NODE* tile_wire = FPP_RR_NODE::create(device);
            FPP_LOCATION* ibuf = bench_location(device, name + ".ibuf", "IBUF", tile);
            FPP_LOCATION* obuf = bench_location(device, name + ".obuf", "OBUF", tile);
            tile_wire->add_fanout(FPP_RR_NODE::create(ibuf, bench_symbol("IN")));
            FPP_RR_NODE::create(ibuf, bench_symbol("OUT"))->add_fanout(bank_wire);
            FPP_RR_NODE* obuf_out = FPP_RR_NODE::create(obuf, bench_symbol("OUT"));
            for (int p = 0; p < 2; ++p) {
                FPP_LOCATION* pad = bench_location(device, name + ".pad" + std::to_string(p), "PAD", tile);
                pad->add_resource(FPP_RESOURCE::create_consumable(loc_index, FPP_SYMBOL(p), 1, 1), true);
                pad->add_resource(bank_vccio, false);
                FPP_RR_NODE::create(pad, bench_symbol("OUT"))->add_fanout(tile_wire);
                obuf_out->add_fanout(FPP_RR_NODE::create(pad, bench_symbol("IN")));
            }
        }
    }
}

// Trees of three cells: a tile with a pad and a buffer, the pad linked to the buffer (an
// input) or the buffer to the pad (an output).
void bench_build_design(FPP_DESIGN* design, int cells) {
    const FPP_SYMBOL loc_index = bench_symbol("LOC_INDEX");
    const FPP_REQUIREMENT voltage(bench_symbol("VCCIO"), bench_symbol("2.5V"), 1, 0);
    for (int u = 0; u * 3 < cells; ++u) {
        const std::string name = "io" + std::to_string(u);
        FPP_CELL* tile = FPP_CELL::create(design, nullptr);
        tile->set_name(name);
        tile->set_type(bench_symbol("IO_TILE"));
        FPP_CELL* pad = FPP_CELL::create(design, nullptr);
        pad->set_name(name + ".pad");
        pad->set_type(bench_symbol("PAD"));
        pad->add_requirement(FPP_REQUIREMENT(loc_index, FPP_SYMBOL(u % 2), 1, 0));
        pad->add_requirement(voltage);
        tile->add_child(pad);
        const bool input = u % 3 != 2;
        FPP_CELL* buffer = FPP_CELL::create(design, nullptr);
        buffer->set_name(name + ".buf");
        buffer->set_type(bench_symbol(input ? "IBUF" : "OBUF"));
        tile->add_child(buffer);
        if (input)
            FPP_LINK::create(pad, bench_symbol("OUT"), buffer, bench_symbol("IN"), {});
        else
            FPP_LINK::create(buffer, bench_symbol("OUT"), pad, bench_symbol("IN"), {});
    }
}

// Times `run` on a device and design that `build` makes afresh for each iteration, and
// reports the time per cell.
void bench_time_per_cell(benchmark::State& state, int cells,
                         const std::function<void(FPP_DEVICE*, FPP_DESIGN*)>& build,
                         const std::function<bool(FPP_DEVICE*, FPP_DESIGN*)>& run, const char* failure) {
    double seconds = 0;
    for (auto _ : state) {
        FPP_DEVICE device;
        FPP_DESIGN* design = new FPP_DESIGN(&device);
        build(&device, design);
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        const bool done = run(&device, design);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count());
        seconds += spent.count();
        delete design;
        if (!done) {
            state.SkipWithError(failure);
            break;
        }
    }
    if (state.iterations() > 0)
        state.counters["us_per_cell"] = seconds * 1e6 / (static_cast<double>(state.iterations()) * cells);
}

void BM_fpp_place_design(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    const int units = (cells + 2) / 3;
    bench_time_per_cell(
        state, units * 3,
        [&](FPP_DEVICE* device, FPP_DESIGN* design) {
            bench_build_device(device, units + units / 4 + BENCH_BANKS);
            bench_build_design(design, cells);
        },
        [](FPP_DEVICE* device, FPP_DESIGN* design) {
            return fpp_propagate_constraints(design, device, true) && fpp_std_place(design, device, true);
        },
        "placement failed");
}

BENCHMARK(BM_fpp_place_design)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A chain of N slots and N cells: slot j offers the values j and j + 1 of one resource
// and cell k asks for value k, so cell k may sit at slot k - 1 or k and cell 0 only at
// slot 0. Each placement leaves the next cell a single candidate: propagation places the
// whole chain one cell at a time.
void bench_build_chain(FPP_DEVICE* device, FPP_DESIGN* design, int cells) {
    const FPP_SYMBOL slot_value = bench_symbol("SLOT");
    for (int j = 0; j < cells; ++j) {
        FPP_LOCATION* slot = bench_location(device, "slot" + std::to_string(j), "SLOT", nullptr);
        slot->add_resource(FPP_RESOURCE::create_constant(slot_value, {FPP_SYMBOL(j), FPP_SYMBOL(j + 1)}, 1), true);
    }
    for (int k = 0; k < cells; ++k) {
        FPP_CELL* cell = FPP_CELL::create(design, nullptr);
        cell->set_name("c" + std::to_string(k));
        cell->set_type(bench_symbol("SLOT"));
        cell->add_requirement(FPP_REQUIREMENT(slot_value, FPP_SYMBOL(k), 1, 0));
    }
}

void BM_fpp_propagate_chain(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    bench_time_per_cell(
        state, cells, [&](FPP_DEVICE* device, FPP_DESIGN* design) { bench_build_chain(device, design, cells); },
        [](FPP_DEVICE* device, FPP_DESIGN* design) {
            bool placed = fpp_propagate_constraints(design, device, true);
            for (const FPP_CELL* cell : design->get_cells()) placed = placed && cell->location() != nullptr;
            return placed;
        },
        "propagation left the chain unplaced");
}

BENCHMARK(BM_fpp_propagate_chain)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
