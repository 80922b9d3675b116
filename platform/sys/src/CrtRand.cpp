/*
 * Generates pseudo-random numbers from 0 to 32767, with separate state per thread.
 */
#include "sys/crtrand.h"

namespace {
thread_local unsigned int t_state = 1;
}

void crt_srand(unsigned int seed) { t_state = seed; }

int crt_rand() {
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7FFFu);
}
