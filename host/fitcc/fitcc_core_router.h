// The core router's stand-in: after core placement it routes what the configuration
// back end reads off the placed routing, the control inputs of the block RAMs, over
// the device's routing elements of each M10K block. A route that the device cannot
// give fails the routing with the error "Core routing failed".
#pragma once

class FITCC_ENV;

class FITCC_CORE_ROUTER {
public:
    explicit FITCC_CORE_ROUTER(FITCC_ENV* env) : m_env(env) {}

    // Replaces the chip entry's routing; true when every driven control input of every
    // RAM placed on an M10K block is routed. On failure the entry holds no routing and
    // the error names the atom, the input and the reason.
    bool route() const;

private:
    FITCC_ENV* m_env;
};
