// The process's registry of BCM translators: which BCM IP type translated content is of.
#pragma once

#include "host/u2b/u2b_translator.h"

class B2T_GENERIC_TRANSLATOR_MANAGER {
public:
    static B2T_GENERIC_TRANSLATOR_MANAGER* get_translator_manager();

    // The IP type of the BCM content translated from `content`; -1 for null content.
    int get_bcm_ip_type(const U2B_ATOM_CONTENT& content, const U2B_BCM_CONTENT* bcm_content) const;
};
