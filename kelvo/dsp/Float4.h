#pragma once

// Four floats handled as one value: SSE2 on x86-64, NEON on 64-bit ARM, plain arrays
// elsewhere. Every implementation performs the same IEEE operations lane by lane, so the
// results do not depend on which one is compiled.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define PLOOM_FLOAT4_SSE 1
#elif defined(__aarch64__) || defined(_M_ARM64)
 #include <arm_neon.h>
 #define PLOOM_FLOAT4_NEON 1
#endif

namespace ploom
{

struct Float4
{
#if PLOOM_FLOAT4_SSE
    __m128 v;

    static Float4 set (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static Float4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }

    // Per lane: a > b ? a : b.
    static Float4 max (Float4 a, Float4 b) noexcept { return { _mm_max_ps (a.v, b.v) }; }

    // Per lane: ifGreater where a > b, else otherwise.
    static Float4 selectGreater (Float4 a, Float4 b, Float4 ifGreater, Float4 otherwise) noexcept
    {
        const auto mask = _mm_cmpgt_ps (a.v, b.v);
        return { _mm_or_ps (_mm_and_ps (mask, ifGreater.v), _mm_andnot_ps (mask, otherwise.v)) };
    }

    // Lanes 1, 1, 3, 3.
    Float4 oddLanesDoubled() const noexcept { return { _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 1, 1)) }; }

    float lane0() const noexcept { return _mm_cvtss_f32 (v); }
    float lane1() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
    float lane2() const noexcept { return _mm_cvtss_f32 (_mm_movehl_ps (v, v)); }
    float lane3() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3))); }
#elif PLOOM_FLOAT4_NEON
    float32x4_t v;

    static Float4 set (float a, float b, float c, float d) noexcept
    {
        const float values[4] = { a, b, c, d };
        return { vld1q_f32 (values) };
    }

    static Float4 broadcast (float x) noexcept { return { vdupq_n_f32 (x) }; }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { vaddq_f32 (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { vsubq_f32 (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { vmulq_f32 (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { vdivq_f32 (a.v, b.v) }; }

    static Float4 max (Float4 a, Float4 b) noexcept { return { vbslq_f32 (vcgtq_f32 (a.v, b.v), a.v, b.v) }; }

    static Float4 selectGreater (Float4 a, Float4 b, Float4 ifGreater, Float4 otherwise) noexcept
    {
        return { vbslq_f32 (vcgtq_f32 (a.v, b.v), ifGreater.v, otherwise.v) };
    }

    Float4 oddLanesDoubled() const noexcept { return { vtrn2q_f32 (v, v) }; }

    float lane0() const noexcept { return vgetq_lane_f32 (v, 0); }
    float lane1() const noexcept { return vgetq_lane_f32 (v, 1); }
    float lane2() const noexcept { return vgetq_lane_f32 (v, 2); }
    float lane3() const noexcept { return vgetq_lane_f32 (v, 3); }
#else
    float v[4];

    static Float4 set (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    static Float4 broadcast (float x) noexcept { return { { x, x, x, x } }; }

    template <typename Op>
    static Float4 map (Float4 a, Float4 b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x + y; }); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x - y; }); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x * y; }); }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x / y; }); }

    static Float4 max (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x > y ? x : y; }); }

    static Float4 selectGreater (Float4 a, Float4 b, Float4 ifGreater, Float4 otherwise) noexcept
    {
        Float4 r;
        for (int k = 0; k < 4; ++k)
            r.v[k] = a.v[k] > b.v[k] ? ifGreater.v[k] : otherwise.v[k];
        return r;
    }

    Float4 oddLanesDoubled() const noexcept { return { { v[1], v[1], v[3], v[3] } }; }

    float lane0() const noexcept { return v[0]; }
    float lane1() const noexcept { return v[1]; }
    float lane2() const noexcept { return v[2]; }
    float lane3() const noexcept { return v[3]; }
#endif
};

} // namespace ploom
