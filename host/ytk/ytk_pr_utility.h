// The toolkit's partial-reconfiguration utility: the flow of a partial-reconfiguration
// compile. The stand-in compiles no such designs, so there is none.
#pragma once

#include "host/mem/mem.h"

class YTK_PR_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(YTK_PR_UTILITY)

    // The compile's utility; null outside a partial-reconfiguration compile. `create`
    // asks for one only where such a compile runs.
    static YTK_PR_UTILITY* get_instance(bool create);

    // A partial-reconfiguration flow, and within it the compile of the base revision.
    bool is_pr_flow() const { return m_pr_flow; }
    bool is_base_revision_compile() const { return m_base_revision; }

private:
    bool m_pr_flow = false;
    bool m_base_revision = false;
};
