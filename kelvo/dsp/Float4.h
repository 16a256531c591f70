/*
 * Wraps four float lanes in a value type whose arithmetic, comparisons, shuffles and loads are
 * written three times behind one interface, with the instruction set picked at compile time. Lane
 * 0 is the first float in memory in each of them. Values are built or loaded, combined with the
 * operators and shuffles, and written back with store() or storePairs(). A change to one branch
 * has to be mirrored in the other two, NaN behaviour included, or results will differ between
 * platforms.
 */
#pragma once

// Four floats handled as one value: SSE2 on x86-64, NEON on 64-bit ARM, plain arrays
// elsewhere. Every implementation performs the same IEEE operations lane by lane, so the
// results do not depend on which one is compiled.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define KELVO_FLOAT4_SSE 1
#elif defined(__aarch64__) || defined(_M_ARM64)
 #include <arm_neon.h>
 #define KELVO_FLOAT4_NEON 1
#endif

namespace kelvo
{

struct Float4
{
#if KELVO_FLOAT4_SSE
    __m128 v;

    // setr takes its arguments in lane order, so a lands in lane 0; _mm_set_ps would reverse them.
    static Float4 set (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static Float4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }

    // { a[0], a[1], b[0], b[1] }
    static Float4 fromPairs (const float* a, const float* b) noexcept
    {
        // Each pair travels as one 64-bit double, purely as bits, with no conversion. The first
        // load fills lanes 0 and 1 and the second lanes 2 and 3; neither needs alignment.
        return { _mm_castpd_ps (_mm_loadh_pd (_mm_load_sd (reinterpret_cast<const double*> (a)), reinterpret_cast<const double*> (b))) };
    }

    // a[0], a[1] = lanes 0, 1; b[0], b[1] = lanes 2, 3
    void storePairs (float* a, float* b) const noexcept
    {
        // Exactly two floats are written to each address, so a and b may each point at the last
        // pair of a buffer.
        _mm_store_sd (reinterpret_cast<double*> (a), _mm_castps_pd (v));
        _mm_storeh_pd (reinterpret_cast<double*> (b), _mm_castps_pd (v));
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }

    // Per lane: a > b ? a : b.
    static Float4 max (Float4 a, Float4 b) noexcept { return { _mm_max_ps (a.v, b.v) }; }

    // Per lane: ifGreater where a > b, else otherwise.
    static Float4 selectGreater (Float4 a, Float4 b, Float4 ifGreater, Float4 otherwise) noexcept
    {
        // Each mask lane is all ones or all zeros. Equal lanes and lanes with a NaN compare false
        // and so take otherwise.
        const auto mask = _mm_cmpgt_ps (a.v, b.v);
        return { _mm_or_ps (_mm_and_ps (mask, ifGreater.v), _mm_andnot_ps (mask, otherwise.v)) };
    }

    // Lanes 1, 1, 3, 3.
    Float4 oddLanesDoubled() const noexcept { return { _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 1, 1)) }; }
    // Lanes 0, 0, 2, 2.
    Float4 evenLanesDoubled() const noexcept { return { _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 0, 0)) }; }
    // { a[0], b[0], a[2], b[2] }
    static Float4 evenLanesOf (Float4 a, Float4 b) noexcept
    {
        // One shuffle can fill lanes 0 and 1 only from its first operand and lanes 2 and 3 only
        // from its second, so interleaving takes two steps.
        const auto evens = _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0)); // a0 a2 b0 b2
        // Swaps the middle lanes: a0 a2 b0 b2 becomes a0 b0 a2 b2.
        return { _mm_shuffle_ps (evens, evens, _MM_SHUFFLE (3, 1, 2, 0)) };
    }

    // -0.0f has only the sign bit set, and andnot clears that bit in each lane: -3 becomes 3.
    Float4 abs() const noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), v) }; }
    // Whether any lane of a is >= b's.
    static bool anyAtLeast (Float4 a, Float4 b) noexcept { return _mm_movemask_ps (_mm_cmpge_ps (a.v, b.v)) != 0; }

    // The unaligned load accepts any float address; _mm_load_ps would need 16-byte alignment.
    static Float4 load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }

    // Lane L in every lane.
    template <int L>
    Float4 spread() const noexcept { return { _mm_shuffle_ps (v, v, _MM_SHUFFLE (L, L, L, L)) }; }

    // Only lane 0 can be read directly, so the other getters first shuffle their lane down to it.
    float lane0() const noexcept { return _mm_cvtss_f32 (v); }
    float lane1() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
    float lane2() const noexcept { return _mm_cvtss_f32 (_mm_movehl_ps (v, v)); }
    float lane3() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3))); }
#elif KELVO_FLOAT4_NEON
    float32x4_t v;

    static Float4 set (float a, float b, float c, float d) noexcept
    {
        const float values[4] = { a, b, c, d };
        return { vld1q_f32 (values) };
    }

    static Float4 broadcast (float x) noexcept { return { vdupq_n_f32 (x) }; }

    static Float4 fromPairs (const float* a, const float* b) noexcept { return { vcombine_f32 (vld1_f32 (a), vld1_f32 (b)) }; }

    void storePairs (float* a, float* b) const noexcept
    {
        vst1_f32 (a, vget_low_f32 (v));
        vst1_f32 (b, vget_high_f32 (v));
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { vaddq_f32 (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { vsubq_f32 (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { vmulq_f32 (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { vdivq_f32 (a.v, b.v) }; }

    // A compare and select rather than vmaxq_f32, which gives NaN when either lane is NaN. Here,
    // as with _mm_max_ps, an unordered compare picks b: NaN against 2 gives 2, and 2 against NaN
    // gives NaN.
    static Float4 max (Float4 a, Float4 b) noexcept { return { vbslq_f32 (vcgtq_f32 (a.v, b.v), a.v, b.v) }; }

    static Float4 selectGreater (Float4 a, Float4 b, Float4 ifGreater, Float4 otherwise) noexcept
    {
        return { vbslq_f32 (vcgtq_f32 (a.v, b.v), ifGreater.v, otherwise.v) };
    }

    // vtrn2q takes lanes 1 and 3 of both operands alternately; with v given twice, each odd lane
    // appears doubled.
    Float4 oddLanesDoubled() const noexcept { return { vtrn2q_f32 (v, v) }; }
    Float4 evenLanesDoubled() const noexcept { return { vtrn1q_f32 (v, v) }; }
    // vtrn1q yields a0, b0, a2, b2 in one step, where SSE needs two shuffles.
    static Float4 evenLanesOf (Float4 a, Float4 b) noexcept { return { vtrn1q_f32 (a.v, b.v) }; }

    Float4 abs() const noexcept { return { vabsq_f32 (v) }; }
    // A true lane compares to all ones, so the largest of the four is nonzero once one lane
    // passes. NaN lanes never pass.
    static bool anyAtLeast (Float4 a, Float4 b) noexcept { return vmaxvq_u32 (vcgeq_f32 (a.v, b.v)) != 0; }

    static Float4 load (const float* p) noexcept { return { vld1q_f32 (p) }; }
    void store (float* p) const noexcept { vst1q_f32 (p, v); }

    // The lane index must be a compile-time constant in 0..3, hence a template parameter.
    template <int L>
    Float4 spread() const noexcept { return { vdupq_laneq_f32 (v, L) }; }

    float lane0() const noexcept { return vgetq_lane_f32 (v, 0); }
    float lane1() const noexcept { return vgetq_lane_f32 (v, 1); }
    float lane2() const noexcept { return vgetq_lane_f32 (v, 2); }
    float lane3() const noexcept { return vgetq_lane_f32 (v, 3); }
#else
    float v[4];

    static Float4 set (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    static Float4 broadcast (float x) noexcept { return { { x, x, x, x } }; }

    static Float4 fromPairs (const float* a, const float* b) noexcept { return { { a[0], a[1], b[0], b[1] } }; }

    void storePairs (float* a, float* b) const noexcept
    {
        a[0] = v[0];
        a[1] = v[1];
        b[0] = v[2];
        b[1] = v[3];
    }

    // Applies op to each lane separately; the operators and max() below are built on it.
    template <typename Op>
    static Float4 map (Float4 a, Float4 b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x + y; }); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x - y; }); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x * y; }); }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x / y; }); }

    // x > y is false for NaN, so y is returned, matching the other two branches.
    static Float4 max (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x > y ? x : y; }); }

    static Float4 selectGreater (Float4 a, Float4 b, Float4 ifGreater, Float4 otherwise) noexcept
    {
        // r starts uninitialised; the loop sets all four lanes.
        Float4 r;
        for (int k = 0; k < 4; ++k)
            r.v[k] = a.v[k] > b.v[k] ? ifGreater.v[k] : otherwise.v[k];
        return r;
    }

    Float4 oddLanesDoubled() const noexcept { return { { v[1], v[1], v[3], v[3] } }; }
    Float4 evenLanesDoubled() const noexcept { return { { v[0], v[0], v[2], v[2] } }; }
    static Float4 evenLanesOf (Float4 a, Float4 b) noexcept { return { { a.v[0], b.v[0], a.v[2], b.v[2] } }; }

    Float4 abs() const noexcept { return { { v[0] < 0 ? -v[0] : v[0], v[1] < 0 ? -v[1] : v[1], v[2] < 0 ? -v[2] : v[2], v[3] < 0 ? -v[3] : v[3] } }; }
    static bool anyAtLeast (Float4 a, Float4 b) noexcept
    {
        return a.v[0] >= b.v[0] || a.v[1] >= b.v[1] || a.v[2] >= b.v[2] || a.v[3] >= b.v[3];
    }

    static Float4 load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    void store (float* p) const noexcept { for (int k = 0; k < 4; ++k) p[k] = v[k]; }

    template <int L>
    Float4 spread() const noexcept { return { { v[L], v[L], v[L], v[L] } }; }

    float lane0() const noexcept { return v[0]; }
    float lane1() const noexcept { return v[1]; }
    float lane2() const noexcept { return v[2]; }
    float lane3() const noexcept { return v[3]; }
#endif
};

} // namespace kelvo
