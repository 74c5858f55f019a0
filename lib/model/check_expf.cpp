// SPDX-License-Identifier: Apache-2.0
// Compares exp_float, in its scalar and its eight-lane form, with the C
// library's expf over every one of the 2^32 floats, bit for bit (NaN results
// included), and the sixteen-lane form with the eight-lane one where the
// processor has it, and checks that it never rises as x falls over [-104, 0], which
// the forward model's shortcuts rely on. Exit status 0 when all holds, 1
// otherwise.
//   check_expf [--write FILE] [THREADS]
//   check_expf --against FILE [THREADS]
// --write also keeps a digest of the library's results per slice of the
// floats in FILE; --against compares with such a digest instead of calling
// the library, for runs where the library may pick another build of expf
// than the reference (GLIBC_TUNABLES turning its FMA build off) while
// exp_float must give the same bits.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "exponential.h"

namespace {

constexpr std::uint64_t total = std::uint64_t{1} << 32;
// Many more slices than threads, so that the slow ends of the range (NaNs,
// the special cases) spread out.
constexpr std::uint64_t slices = 4096;

// A digest of the results of one slice, in order.
struct digest {
    std::uint64_t h = 0x243f6a8885a308d3;
    void add(std::uint32_t v)
    {
        h = (h ^ v) * 0x9e3779b97f4a7c15;
        h ^= h >> 29;
    }
};

struct slice_result {
    std::uint64_t scalar_bad = 0;
    std::uint64_t vector_bad = 0;
    std::uint64_t wide_bad = 0;
    std::uint64_t rises = 0;
    std::uint32_t first_bad = 0;
    bool any = false;
    digest reference, scalar, vector;
};

void check_slice(std::uint64_t begin, std::uint64_t end, bool with_library, slice_result& out)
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
            const std::uint32_t scalar = std::bit_cast<std::uint32_t>(exp_float(x[p]));
            const std::uint32_t vector = std::bit_cast<std::uint32_t>(y[p]);
            out.scalar.add(scalar);
            out.vector.add(vector);
            if (!with_library)
                continue;
            const std::uint32_t want = std::bit_cast<std::uint32_t>(std::exp(x[p]));
            out.reference.add(want);
            if (scalar != want)
                ++out.scalar_bad;
            if (vector != want)
                ++out.vector_bad;
            if ((scalar != want || vector != want) && !out.any) {
                out.any = true;
                out.first_bad = static_cast<std::uint32_t>(b + p);
            }
        }
    }
    if (!wide_paths_available())
        return;
    alignas(64) float x16[16], y16[16], y8[16];
    for (std::uint64_t b = begin; b < end; b += 16) {
        for (int p = 0; p < 16; ++p)
            x16[p] = std::bit_cast<float>(static_cast<std::uint32_t>(b + p));
        exp_float16(x16, y16);
        exp_float8(x16, y8);
        exp_float8(x16 + 8, y8 + 8);
        for (int p = 0; p < 16; ++p)
            if (std::bit_cast<std::uint32_t>(y16[p]) != std::bit_cast<std::uint32_t>(y8[p]))
                ++out.wide_bad;
    }
}

bool read_digests(const char* path, std::vector<std::uint64_t>& d)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    d.resize(slices);
    const bool ok = std::fread(d.data(), sizeof d[0], slices, f) == slices;
    std::fclose(f);
    return ok;
}

bool write_digests(const char* path, const std::vector<slice_result>& results)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = true;
    for (const auto& r : results)
        ok = ok && std::fwrite(&r.reference.h, sizeof r.reference.h, 1, f) == 1;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* write_path = nullptr;
    const char* against_path = nullptr;
    int a = 1;
    if (a + 1 < argc && std::strcmp(argv[a], "--write") == 0) {
        write_path = argv[a + 1];
        a += 2;
    } else if (a + 1 < argc && std::strcmp(argv[a], "--against") == 0) {
        against_path = argv[a + 1];
        a += 2;
    }
    unsigned threads = a < argc ? static_cast<unsigned>(std::atoi(argv[a]))
                                : std::thread::hardware_concurrency();
    if (threads == 0)
        threads = 1;
    std::vector<std::uint64_t> expected;
    if (against_path && !read_digests(against_path, expected)) {
        std::fprintf(stderr, "check_expf: cannot read the digests in %s\n", against_path);
        return 1;
    }
    const bool with_library = against_path == nullptr;

    std::vector<slice_result> results(slices);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (std::uint64_t s = t; s < slices; s += threads)
                check_slice(s * (total / slices), (s + 1) * (total / slices), with_library,
                            results[s]);
        });
    for (auto& th : pool)
        th.join();
    if (write_path && !write_digests(write_path, results)) {
        std::fprintf(stderr, "check_expf: cannot write the digests to %s\n", write_path);
        return 1;
    }

    std::uint64_t scalar_bad = 0, vector_bad = 0, wide_bad = 0, rises = 0;
    for (std::uint64_t s = 0; s < slices; ++s) {
        const slice_result& r = results[s];
        if (!with_library) {
            scalar_bad += r.scalar.h != expected[s];
            vector_bad += r.vector.h != expected[s];
        }
        scalar_bad += r.scalar_bad;
        vector_bad += r.vector_bad;
        wide_bad += r.wide_bad;
        rises += r.rises;
    }
    std::printf("check_expf: %s eight-lane path; 2^32 floats compared with %s\n",
                vector_paths_available() ? "AVX2+FMA" : "scalar (no AVX2+FMA)",
                with_library ? "the C library's expf" : against_path);
    std::printf(with_library ? "check_expf: scalar form differs at %llu, eight-lane form at %llu\n"
                             : "check_expf: scalar form differs in %llu slices, eight-lane form "
                               "in %llu (of 4096)\n",
                static_cast<unsigned long long>(scalar_bad),
                static_cast<unsigned long long>(vector_bad));
    if (wide_paths_available())
        std::printf("check_expf: sixteen-lane form (AVX-512F) differs from the eight-lane one "
                    "at %llu\n",
                    static_cast<unsigned long long>(wide_bad));
    std::printf("check_expf: over [-104, 0] it rises as x falls at %llu floats\n",
                static_cast<unsigned long long>(rises));
    for (std::uint64_t s = 0; s < slices; ++s) {
        const slice_result& r = results[s];
        if (r.any) {
            const float x = std::bit_cast<float>(r.first_bad);
            std::printf("check_expf: first difference at %a (%.9g): expf %a, exp_float %a\n", x, x,
                        std::exp(x), exp_float(x));
            return 1;
        }
        if (!with_library && (r.scalar.h != expected[s] || r.vector.h != expected[s])) {
            std::printf("check_expf: first difference among the floats with bits %#llx to %#llx\n",
                        static_cast<unsigned long long>(s * (total / slices)),
                        static_cast<unsigned long long>((s + 1) * (total / slices) - 1));
            return 1;
        }
    }
    return rises == 0 && wide_bad == 0 ? 0 : 1;
}
