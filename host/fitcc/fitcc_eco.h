// Whether the compile is an engineering change order, and whether it skips the core
// placer; both as the facade says.
#pragma once

#include "host/mem/mem.h"

class CMP_FACADE;

class FITCC_ECO {
public:
    MEM_CLASS_NEW_DELETE(FITCC_ECO)
    explicit FITCC_ECO(const CMP_FACADE* cmp) : m_cmp(cmp) {}
    bool is_eco_compile() const;
    bool eco_skip_vpr() const;

private:
    const CMP_FACADE* m_cmp;
};
