// The C runtime's pseudo-random generator of the original platform, kept
// under names that do not clash with the C library's rand/srand: state =
// state * 214013 + 2531011, result (state >> 16) & 0x7FFF, so every seed
// yields the same sequence as there (seed 1 gives 41, 18467, 6334, ...).
// The state belongs to the calling thread and starts at seed 1, as the
// original multithreaded runtime keeps it.
#pragma once

#define CRT_RAND_MAX 0x7FFF

void crt_srand(unsigned int seed);
int crt_rand();
