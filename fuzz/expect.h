#pragma once

#include <cstdio>
#include <cstdlib>

// A fuzz target's own check: a broken promise is a crash, so that libFuzzer keeps the input.
inline void expect(bool holds, const char* promise) {
    if (!holds) {
        std::fprintf(stderr, "Broken: %s\n", promise);
        std::abort();
    }
}
