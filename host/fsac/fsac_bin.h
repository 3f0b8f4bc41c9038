// The environment of the compile's binning statistics.
#pragma once

class FITCC_ENV;

// Records the environment the statistics are taken from; null clears it.
void fsac_bin_set_env(FITCC_ENV* env);
FITCC_ENV* fsac_bin_get_env();
