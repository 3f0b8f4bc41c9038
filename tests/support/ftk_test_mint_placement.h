// The memory-interface fixture after placement: its cells placed by the stand-in placer
// on the device's DQS logic block and I/O cluster locations, region by region of the
// primitive DQS logic blocks, and the post-placement services run where a periphery
// operation lends the atom-modification utility. For the library's tests only.
#pragma once

#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"

class AMM_ATOM_MOD_UTILITY;
class FTK_TEST_MINT_INTERFACE;

// While alive, the placement utility lends its atom-modification utility, as during a
// periphery operation.
class FTK_TEST_LENT_ATOM_MOD_UTIL {
public:
    FTK_TEST_LENT_ATOM_MOD_UTIL();
    ~FTK_TEST_LENT_ATOM_MOD_UTIL();
    FTK_TEST_LENT_ATOM_MOD_UTIL(const FTK_TEST_LENT_ATOM_MOD_UTIL&) = delete;
    FTK_TEST_LENT_ATOM_MOD_UTIL& operator=(const FTK_TEST_LENT_ATOM_MOD_UTIL&) = delete;
    AMM_ATOM_MOD_UTILITY* get() const;
};

class FTK_TEST_MINT_PLACEMENT {
public:
    explicit FTK_TEST_MINT_PLACEMENT(FTK_TEST_MINT_INTERFACE& t);

    // Primitive DQS logic block locations in id order, each with the I/O cluster
    // locations of the DQ groups it serves.
    size_t num_regions() const { return m_regions.size(); }
    FPP_LOCATION* block_location(size_t region) const { return m_regions.at(region).block; }

    // Through the stand-in placer; a refusal fails the test.
    static bool place(FPP_CELL* cell, FPP_LOCATION* location);
    // The cluster of the pin on the first location of the region that takes it; a
    // test failure when none does.
    bool place_pin(const std::string& pin, size_t region);
    // The interface's block, and its strobe and DQ pins all in region 0 but those
    // listed with another region.
    bool place_interface(const std::vector<std::pair<std::string, size_t>>& pins_elsewhere = {});

private:
    struct REGION {
        FPP_LOCATION* block;
        std::vector<FPP_LOCATION*> clusters;
    };
    FTK_TEST_MINT_INTERFACE& m_t;
    std::vector<REGION> m_regions;
};

// Names of the compile's atoms whose names contain `text`, in id order.
std::vector<std::string> ftk_test_atom_names_containing(const std::string& text);
// The atom driving the input; null when it is not driven.
CDB_ATOM_NODE* ftk_test_source_atom(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index = 0);
