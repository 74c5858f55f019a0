// Compares exp_float, in its scalar and its eight-lane form, with the C
// library's expf over every one of the 2^32 floats, bit for bit (NaN results
// included), and checks that it never rises as x falls over [-104, 0], which
// the forward model's shortcuts rely on. Exit status 0 when all holds, 1
// otherwise.
//   check_expf [THREADS]
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "exponential.h"

namespace {

struct slice_result {
    std::uint64_t scalar_bad = 0;
    std::uint64_t vector_bad = 0;
    std::uint64_t rises = 0;
    std::uint32_t first_bad = 0;
    bool any = false;
};

void check_slice(std::uint64_t begin, std::uint64_t end, slice_result& out)
{
    alignas(32) float x[8], y[8];
    for (std::uint64_t b = begin; b < end; b += 8) {
        for (int p = 0; p < 8; ++p)
            x[p] = std::bit_cast<float>(static_cast<std::uint32_t>(b + p));
        exp_float8(x, y);
        for (int p = 0; p < 8; ++p) {
            // Negative floats: the next bit pattern is the next float down.
            const std::uint32_t bits = static_cast<std::uint32_t>(b + p);
            if (bits >= 0x80000000u && x[p] >= -104.0f && bits < 0xffffffffu) {
                const float below = std::bit_cast<float>(bits + 1);
                if (exp_float(below) > y[p])
                    ++out.rises;
            }
            const std::uint32_t want = std::bit_cast<std::uint32_t>(std::exp(x[p]));
            const bool scalar_ok = std::bit_cast<std::uint32_t>(exp_float(x[p])) == want;
            const bool vector_ok = std::bit_cast<std::uint32_t>(y[p]) == want;
            if (!scalar_ok)
                ++out.scalar_bad;
            if (!vector_ok)
                ++out.vector_bad;
            if ((!scalar_ok || !vector_ok) && !out.any) {
                out.any = true;
                out.first_bad = static_cast<std::uint32_t>(b + p);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1]))
                                : std::thread::hardware_concurrency();
    if (threads == 0)
        threads = 1;
    constexpr std::uint64_t total = std::uint64_t{1} << 32;
    // Many more slices than threads, so that the slow ends of the range
    // (NaNs, the special cases) spread out.
    constexpr std::uint64_t slices = 4096;
    std::vector<slice_result> results(slices);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (std::uint64_t s = t; s < slices; s += threads)
                check_slice(s * (total / slices), (s + 1) * (total / slices), results[s]);
        });
    for (auto& th : pool)
        th.join();

    std::uint64_t scalar_bad = 0, vector_bad = 0, rises = 0;
    for (const auto& r : results) {
        scalar_bad += r.scalar_bad;
        vector_bad += r.vector_bad;
        rises += r.rises;
    }
    std::printf("check_expf: %s eight-lane path; 2^32 floats compared\n",
                vector_paths_available() ? "AVX2+FMA" : "scalar (no AVX2+FMA)");
    std::printf("check_expf: scalar form differs at %llu, eight-lane form at %llu\n",
                static_cast<unsigned long long>(scalar_bad),
                static_cast<unsigned long long>(vector_bad));
    std::printf("check_expf: over [-104, 0] it rises as x falls at %llu floats\n",
                static_cast<unsigned long long>(rises));
    for (const auto& r : results)
        if (r.any) {
            const float x = std::bit_cast<float>(r.first_bad);
            std::printf("check_expf: first difference at %a (%.9g): expf %a, exp_float %a\n", x, x,
                        std::exp(x), exp_float(x));
            return 1;
        }
    return rises == 0 ? 0 : 1;
}
