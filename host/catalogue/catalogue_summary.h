// What a device holds, counted: pads, banks, pins, blocks by element type, routing
// elements and edges, clock regions. The driver prints it.
#pragma once

#include <string>
#include <utility>

#include "host/dev/dev_device.h"

struct CATALOGUE_SUMMARY {
    std::string device_name;
    std::string family_name;
    DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
    DEV_DEVICE_ENUM device = 0;
    int nx = 0;
    int ny = 0;
    int pads = 0;
    int bonded_pads = 0;
    int banks = 0;
    int pins = 0;
    int blocks = 0;
    // Debug name and count, in ascending element order.
    DEV_VECTOR<std::pair<std::string, int>> blocks_by_element;
    int routing_elements = 0;
    int routing_edges = 0;
    DEV_VECTOR<std::pair<std::string, int>> routing_elements_by_element;
    int clock_regions = 0;
};

CATALOGUE_SUMMARY catalogue_summarize(const DEV_DEVICE& device);
// Several lines, each ending in a newline.
std::string catalogue_format_summary(const CATALOGUE_SUMMARY& summary);
