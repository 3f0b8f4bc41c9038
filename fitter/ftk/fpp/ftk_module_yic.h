// The partition module: keeps the placer from merging, at one shared location, periphery
// cells of different incremental-compilation partitions, and tags partition boundary
// ports so that merged cells agree on them. Its soft resource steers cells towards
// locations their own partition already uses.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/h/fpp_mementos_export.h"
#include "h/ytl_hash_lite_sys.h"
#include "h/ytl_hash_set_lite_sys.h"
#include "host/cdb/cdb_port_types.h"

class CDB_ATOM_NODE;
class FITCC_BOUNDARY_PORT_MANAGER;

// Hashes a symbol with the placer's symbol hash; equality is the symbol's own.
class FTK_SYMBOL_OPS {
public:
    unsigned hash(const FPP_SYMBOL& symbol) const { return static_cast<unsigned>(FPP_SYMBOL_HASH()(symbol)); }
    bool equal(const FPP_SYMBOL& a, const FPP_SYMBOL& b) const { return a == b; }
};

// The partitions a location is used by: never refuses another partition (the hard
// resource does that) but costs 0 where the requirement's partition is already in use,
// 1 on an unused location and 1000 where only other partitions are.
class FTK_SOFT_YIC_RESOURCE : public FPP_RESOURCE {
public:
    MEM_CLASS_NEW_DELETE(FTK_SOFT_YIC_RESOURCE)

    using USAGE_MAP = FPP_SYMBOL_INT_MAP;

    // The creator registers usage_memento() with the memento manager before handing the
    // resource to a location.
    FTK_SOFT_YIC_RESOURCE(FPP_SYMBOL name, const std::vector<FPP_SYMBOL>& values);
    ~FTK_SOFT_YIC_RESOURCE() override;
    FTK_SOFT_YIC_RESOURCE(const FTK_SOFT_YIC_RESOURCE&) = delete;
    FTK_SOFT_YIC_RESOURCE& operator=(const FTK_SOFT_YIC_RESOURCE&) = delete;

    void set_owner(FPP_LOCATION* owner) override;
    FPP_SYMBOL name() override;
    const std::vector<FPP_SYMBOL>& values() override;
    // The caller keeps the index below the number of values.
    FPP_SYMBOL value(int index) override;
    bool has_value(FPP_SYMBOL value) override;
    FPP_LOCATION* owner() override;
    int get_remaining(FPP_SYMBOL value) override;
    bool satisfies(const FPP_REQUIREMENT& requirement, int* cost, int* status) override;
    void use(const FPP_REQUIREMENT& requirement) override;
    void unuse(const FPP_REQUIREMENT& requirement) override;
    // The usage is not written: the line cannot be read back.
    void write(std::ostream& out) override;
    void read(std::istream& in) override;

    FPP_SIMPLE_MEMENTO<USAGE_MAP>* usage_memento() { return &m_usage; }
    // Positive counts only, per partition value.
    const USAGE_MAP& usage() const { return m_usage.value(); }

private:
    void notify_changing();

    FPP_LOCATION* m_owner;
    FPP_SYMBOL m_name;
    std::vector<FPP_SYMBOL> m_values;
    FPP_SIMPLE_MEMENTO<USAGE_MAP> m_usage;
};

class FTK_MODULE_YIC : public FTK_MODULE {
public:
    // Modules that run earlier exclude a cell of the current design, or an input port
    // type of a cell type for the module's life.
    virtual void ignore_cell(FPP_CELL* cell) = 0;
    virtual void ignore_port(FPP_SYMBOL cell_type, DB_INPUT_PORT_TYPE port) = 0;
};

class FTK_MODULE_YIC_IMPL : public FTK_MODULE_YIC {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_YIC_IMPL)

    FTK_MODULE_YIC_IMPL();
    ~FTK_MODULE_YIC_IMPL() override;
    FTK_MODULE_YIC_IMPL(const FTK_MODULE_YIC_IMPL&) = delete;
    FTK_MODULE_YIC_IMPL& operator=(const FTK_MODULE_YIC_IMPL&) = delete;

    bool create_device() override;
    bool cleanup_device() override;
    bool create_design() override;
    bool cleanup_design() override;
    const std::string& name() const override;
    using FTK_MODULE::user_error_requirement;
    MSG_POST* user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code, bool* handled) override;
    void ignore_cell(FPP_CELL* cell) override;
    void ignore_port(FPP_SYMBOL cell_type, DB_INPUT_PORT_TYPE port) override;

    // Works out the cell's partition into `partition` and adds the cell's requirements;
    // an ignored cell leaves `partition` as it was.
    void annotate_partitions(FPP_CELL* cell, FPP_SYMBOL& partition);
    void annotate_boundary_ports(FPP_CELL* cell, CDB_ATOM_NODE* atom);

    // What the current design's annotation made, for its debug line.
    int num_boundary_ports() const { return m_num_boundary_ports; }
    int num_port_types() const { return m_num_port_types; }
    int num_hard_constraints() const { return m_num_hard_constraints; }

private:
    using PORT_SET = YTL_HASH_SET_LITE<int, YTL_OPS<int> >;

    FPP_SYMBOL m_yic_hard_symbol;
    FPP_SYMBOL m_yic_soft_symbol;
    FPP_SYMBOL m_clk_region_symbol;
    YTL_HASH_LITE<FPP_SYMBOL, bool, FTK_SYMBOL_OPS> m_monitored_types;
    FITCC_BOUNDARY_PORT_MANAGER* m_boundary_port_manager;
    int m_num_boundary_ports;
    int m_num_port_types;
    int m_num_hard_constraints;
    int m_num_soft_constraints;
    YTL_HASH_LITE<int, bool, YTL_OPS<int> > m_ignored_cells;
    YTL_HASH_LITE<FPP_SYMBOL, PORT_SET*, FTK_SYMBOL_OPS> m_ignored_ports;
};

// A new partition module; the caller hands it to the periphery placer's environment.
FTK_MODULE_YIC* ftk_create_yic_module();
