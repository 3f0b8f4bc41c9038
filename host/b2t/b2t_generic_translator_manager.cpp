/*
 * Keeps one manager per process as a function-local static built on first call, and reports BCM
 * content's IP type while ignoring the atom content.
 */
#include "host/b2t/b2t_generic_translator_manager.h"

B2T_GENERIC_TRANSLATOR_MANAGER* B2T_GENERIC_TRANSLATOR_MANAGER::get_translator_manager() {
    static B2T_GENERIC_TRANSLATOR_MANAGER s_manager;
    return &s_manager;
}

int B2T_GENERIC_TRANSLATOR_MANAGER::get_bcm_ip_type(const U2B_ATOM_CONTENT& content,
                                                   const U2B_BCM_CONTENT* bcm_content) const {
    (void)content;
    return bcm_content != nullptr ? bcm_content->get_ip_type() : -1;
}
