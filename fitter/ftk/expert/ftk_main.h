// The library's one entry point.
#pragma once

class CMP_FACADE;

#define FTK_EXPORT __attribute__((visibility("default")))

extern "C" FTK_EXPORT bool ftk_execute(CMP_FACADE* facade);
