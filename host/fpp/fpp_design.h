// The periphery design: the cells and links that the modules' design stages build on
// one periphery device, owned here and listed in creation order.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/mem/mem.h"

class FPP_CELL;
class FPP_DEVICE;
class FPP_ENV;
class FPP_LINK;
class FPP_MODULE;
class FPP_PROPAGATION;

class FPP_DESIGN {
public:
    MEM_CLASS_NEW_DELETE(FPP_DESIGN)

    explicit FPP_DESIGN(FPP_DEVICE* device);
    // Takes every placed cell off its location and every link's route off the device
    // first, so the device outlives the design unchanged (default routes, which belong to
    // the device's nodes, stay). Marks of the memento manager do not outlive the design
    // they were taken in.
    ~FPP_DESIGN();
    FPP_DESIGN(const FPP_DESIGN&) = delete;
    FPP_DESIGN& operator=(const FPP_DESIGN&) = delete;

    FPP_DEVICE* device() const { return m_device; }
    // The environment that built the design, whose modules the placer asks for error
    // messages and whose seed it uses; null for a design built without one.
    FPP_ENV* env() const { return m_env; }
    void set_env(FPP_ENV* env) { m_env = env; }

    // The cells of the type (FPP_NULL: all), by id.
    std::vector<FPP_CELL*> get_cells(FPP_SYMBOL type = FPP_NULL) const;
    // The cell with the payload (the lowest id when several have it), or null.
    FPP_CELL* get_cell_by_payload(int64_t payload) const;
    const std::vector<FPP_LINK*>& links() const { return m_links; }

    // Every cell with its requirements, port signals, region and links, one per line.
    void write(std::ostream& out) const;
    // Every cell with its location, one per line.
    void write_placement(std::ostream& out) const;
    // The same into `file_name` in the dump folder; false when it cannot be written.
    bool write_to_file(const std::string& file_name) const;
    bool write_placement_to_file(const std::string& file_name) const;

    // The propagation that fpp_propagate_constraints left, for fpp_std_place to go on
    // from: take_propagation() gives it back while nothing has changed since it was kept,
    // else null.
    void keep_propagation(std::unique_ptr<FPP_PROPAGATION> propagation);
    std::unique_ptr<FPP_PROPAGATION> take_propagation();

private:
    friend class FPP_CELL;
    friend class FPP_LINK;

    FPP_CELL* add_cell(FPP_MODULE* module);
    void add_link(FPP_LINK* link);
    // Takes the link off both its cells and the design, and deletes it.
    void remove_link(FPP_LINK* link);
    void type_changed(FPP_CELL* cell, FPP_SYMBOL old_type);
    void payload_changed(FPP_CELL* cell, int64_t old_payload);
    void index_first_by_payload(int64_t payload);

    FPP_DEVICE* m_device;
    FPP_ENV* m_env;
    std::vector<FPP_CELL*> m_cells;
    std::vector<FPP_LINK*> m_links;
    std::map<FPP_SYMBOL, std::vector<FPP_CELL*>> m_cells_by_type;
    // Hashed, for look-up only; the first of each small payload (an atom id) also by
    // index, as the modules ask per atom.
    std::unordered_map<int64_t, std::vector<FPP_CELL*>> m_cells_by_payload;
    std::vector<FPP_CELL*> m_first_by_payload;
    std::unique_ptr<FPP_PROPAGATION> m_kept_propagation;
    uint64_t m_kept_at = 0;
};
