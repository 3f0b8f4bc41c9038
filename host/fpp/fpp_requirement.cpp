/*
 * Holds one readable text per FPP_REQUIREMENT status code, in the order of the codes.
 */
#include "fitter/h/fpp_module_export.h"

const char* const FPP_REQUIREMENT::code_desc[FPP_REQUIREMENT::CODE_MAX] = {
    "satisfied",
    "the location does not offer the requirement's value",
    "the location's resource is in use with another value",
    "the location's resource is used up",
    "the location has no resource of the requirement's name",
};
