// Processor detection.
#pragma once

// Processor kinds, from the plainest to the richest instruction set; each
// kind implies the ones below it.
enum WyProcessorType : int {
    WYPROC_UNKNOWN = 0,  // not an x86 processor, or CPUID unavailable
    WYPROC_X86 = 1,      // x86 without MMX
    WYPROC_MMX = 2,
    WYPROC_3DNOW = 3,  // MMX with 3DNow! but no SSE
    WYPROC_SSE = 4,
    WYPROC_SSE2 = 5,  // every x86-64 processor is at least this
    WYPROC_SSE3 = 6,
    WYPROC_SSE41 = 7,
    WYPROC_AVX = 8,  // AVX usable (the system saves the YMM state)
    WYPROC_AVX2 = 9,
    WYPROC_AVX512 = 10,  // AVX-512 foundation usable
};

// The processor kind of the machine: the same answer on every call.
WyProcessorType GetProcessorType();
// The CPUID vendor string ("GenuineIntel", "AuthenticAMD"...), empty when
// unknown; at most 12 characters.
const char* WyGetProcessorVendor();
