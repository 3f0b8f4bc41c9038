// Clock-buffer services: the netlist fix-up the fitter runs around clock buffers and
// the core placer's clock-buffer utility (one per process, until `destroy_instance`).
// Recording stand-ins.
#pragma once

#include <map>

#include "host/fpp/fpp_geometry.h"
#include "host/fsac/fsac_op.h"

class FSAC_CLKBUF_FIX_ATOM_NETLIST : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_CLKBUF_FIX_ATOM_NETLIST)
    explicit FSAC_CLKBUF_FIX_ATOM_NETLIST(FITCC_ENV* env) : FSAC_OP(env, "FSAC_CLKBUF_FIX_ATOM_NETLIST") {}

    // The two buffers of a dual-regional clock, one per half: each buffer with the areas
    // its half reaches, and the pairs. A later placement pass only checks what is kept.
    // The partner recorded for the atom id, if any.
    bool find_sideclk_partner(int atom_id, int* partner_id) const;
    // A buffer recorded again takes the new areas.
    void record_sideclk_clkena(int atom_id, const FPP_BBOX& first_area, const FPP_BBOX& second_area);
    // Each of the two becomes the other's partner.
    void record_sideclk_pair(int atom_id_1, int atom_id_2);
    // The areas recorded for the atom id, if any.
    bool find_sideclk_areas(int atom_id, FPP_BBOX* first_area, FPP_BBOX* second_area) const;

private:
    std::map<int, std::pair<FPP_BBOX, FPP_BBOX>> m_sideclk_areas;
    std::map<int, int> m_sideclk_partners;
};

class FSAC_VPR_CLKBUF_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(FSAC_VPR_CLKBUF_UTILITY)
    // Created on the first call; never null.
    static FSAC_VPR_CLKBUF_UTILITY* get_instance();
    static bool instance_exists();
    static void destroy_instance();

private:
    FSAC_VPR_CLKBUF_UTILITY() = default;
    ~FSAC_VPR_CLKBUF_UTILITY() = default;
};
