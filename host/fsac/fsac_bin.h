// The environment of the compile's binning statistics.
#pragma once

class FITCC_ENV;

// Names the environment the statistics are taken from; null clears it. The stand-in
// takes no statistics and only traces the call.
void fsac_bin_set_env(FITCC_ENV* env);
