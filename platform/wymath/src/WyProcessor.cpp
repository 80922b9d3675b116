/*
 * Classifies the processor by the highest x86 instruction set level it reports, checking for AVX
 * and AVX-512 that the operating system saves the wider registers too, and keeps the CPUID vendor
 * text. Detection runs on the first call of either getter and later calls reuse the result.
 * Without CPUID the type stays unknown and the vendor empty.
 */
#include "WyProcessor.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define WY_HAVE_CPUID 1
#endif

namespace {

struct ProcessorInfo {
    WyProcessorType type = WYPROC_UNKNOWN;
    char vendor[13] = {};
};

#ifdef WY_HAVE_CPUID
// The extended register state the operating system saves (XCR0); AVX needs
// the XMM and YMM bits, AVX-512 also the opmask and ZMM bits.
unsigned long long ReadXcr0() {
    unsigned int lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<unsigned long long>(hi) << 32) | lo;
}
#endif

ProcessorInfo Detect() {
    ProcessorInfo info;
#ifdef WY_HAVE_CPUID
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return info;
    const unsigned int maxLeaf = eax;
    std::memcpy(info.vendor + 0, &ebx, 4);
    // CPUID returns the vendor text in the order EBX, EDX, ECX.
    std::memcpy(info.vendor + 4, &edx, 4);
    std::memcpy(info.vendor + 8, &ecx, 4);
    info.vendor[12] = '\0';

    info.type = WYPROC_X86;
    if (maxLeaf < 1) return info;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    const unsigned int ecx1 = ecx, edx1 = edx;
    const bool mmx = edx1 & (1u << 23);
    const bool sse = edx1 & (1u << 25);
    const bool sse2 = edx1 & (1u << 26);
    const bool sse3 = ecx1 & (1u << 0);
    const bool sse41 = ecx1 & (1u << 19);
    const bool osxsave = ecx1 & (1u << 27);
    const bool avxBit = ecx1 & (1u << 28);

    bool now3d = false;
    unsigned int maxExt = __get_cpuid_max(0x80000000u, nullptr);
    if (maxExt >= 0x80000001u) {
        __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx);
        now3d = edx & (1u << 31);
    }

    unsigned long long xcr0 = 0;
    // xgetbv raises an invalid-opcode fault unless OSXSAVE is set; without it xcr0 stays 0 and
    // both tests below fail.
    if (osxsave) xcr0 = ReadXcr0();
    const bool ymmSaved = (xcr0 & 0x6) == 0x6;
    const bool zmmSaved = (xcr0 & 0xE6) == 0xE6;
    bool avx2 = false, avx512 = false;
    if (maxLeaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        avx2 = ebx & (1u << 5);
        avx512 = ebx & (1u << 16);
    }

    // From SSE2 up each step requires the one before, so a gap stops the climb: a processor with
    // AVX2 whose system does not save YMM state ends at SSE41. SSE replaces 3DNOW where both
    // exist.
    if (mmx) info.type = WYPROC_MMX;
    if (mmx && now3d) info.type = WYPROC_3DNOW;
    if (sse) info.type = WYPROC_SSE;
    if (sse && sse2) info.type = WYPROC_SSE2;
    if (info.type == WYPROC_SSE2 && sse3) info.type = WYPROC_SSE3;
    if (info.type == WYPROC_SSE3 && sse41) info.type = WYPROC_SSE41;
    if (info.type == WYPROC_SSE41 && avxBit && osxsave && ymmSaved) info.type = WYPROC_AVX;
    if (info.type == WYPROC_AVX && avx2) info.type = WYPROC_AVX2;
    if (info.type == WYPROC_AVX2 && avx512 && zmmSaved) info.type = WYPROC_AVX512;
#endif
    return info;
}

const ProcessorInfo& Info() {
    // A local static is initialised once even with concurrent first calls, and the vendor pointer
    // handed out stays valid.
    static const ProcessorInfo info = Detect();
    return info;
}

}  // namespace

WyProcessorType GetProcessorType() { return Info().type; }
const char* WyGetProcessorVendor() { return Info().vendor; }
