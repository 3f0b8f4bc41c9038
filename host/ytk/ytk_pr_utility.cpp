#include "host/ytk/ytk_pr_utility.h"

YTK_PR_UTILITY* YTK_PR_UTILITY::get_instance(bool create) {
    (void)create;
    return nullptr;
}
