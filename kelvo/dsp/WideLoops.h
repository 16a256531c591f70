#pragma once

// Runs a vectorisable loop with the widest registers the processor has. The plug-in is built
// for the x86-64 baseline (SSE2, four floats at a time) so that it loads on every machine;
// on a processor with AVX2 a kernel run through WideLoops is compiled a second time for
// eight floats at a time and that copy runs instead.
//
// Both copies perform the same IEEE operations lane by lane. The wide copy is not allowed
// fused multiply-adds (AVX2 without FMA), which would round differently, so its results are
// bit-identical to the baseline's. The choice is a plain branch on a flag that the run-time
// library sets when the program loads: no dynamic-linker resolution on the audio thread.
//
// A kernel is a struct with a static, always-inlined run function:
//
//   struct Scale { static KELVO_KERNEL void run (float* x, int n, float k) noexcept { ... } };
//   WideLoops::run<Scale> (numSamples, data, numSamples, 0.5f);
//
// The loop must live in Kernel::run (or in functions it inlines): the compiler vectorises it
// for the target of the copy it is inlined into.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
 #define KELVO_WIDE_LOOPS 1
 #define KELVO_WIDE_TARGET __attribute__ ((target ("avx2")))
#else
 #define KELVO_WIDE_LOOPS 0
 #define KELVO_WIDE_TARGET
#endif

// A kernel's run function: always inlined, so that each copy compiles it for its own target.
#if defined(__GNUC__) || defined(__clang__)
 #define KELVO_KERNEL inline __attribute__ ((always_inline))
#else
 #define KELVO_KERNEL inline
#endif

namespace kelvo
{

struct WideLoops
{
    // Whether the wide copies run on this processor (and its operating system keeps the wide
    // registers).
    static bool available() noexcept
    {
#if KELVO_WIDE_LOOPS
        return __builtin_cpu_supports ("avx2");
#else
        return false;
#endif
    }

    // Runs shorter than this take the baseline copy, inlined where it is called: for a few
    // samples (hosts that split their blocks) the call and set-up of a wide copy cost more
    // than it saves.
    static constexpr int shortestWideRun = 16;

    // Runs Kernel::run (args...) over a run of count samples.
    template <typename Kernel, typename... Args>
    static void run (int count, Args... args) noexcept
    {
#if KELVO_WIDE_LOOPS
        if (count >= shortestWideRun && available())
        {
            runWide<Kernel> (args...);
            return;
        }
#endif
        Kernel::run (args...);
    }

private:
#if KELVO_WIDE_LOOPS
    template <typename Kernel, typename... Args>
    KELVO_WIDE_TARGET static void runWide (Args... args) noexcept
    {
        Kernel::run (args...);
    }
#endif
};

} // namespace kelvo
