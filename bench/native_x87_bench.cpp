// Software x87 arithmetic against the machine's x87 instructions, per operation.
//
// Each benchmark runs one operation over a batch of 1024 operand sets that
// sit in memory, writing the results back to memory. The hardware side runs
// under the classic control word (53-bit precision, chop), set once per batch:
//   *_Value  on the register image (fldt, op, fstpt) against X87Value
//   *_F64    f64 operands in memory (fldl, op with an f64 operand, fstpl),
//            against load_f64 + op + store_f64
//   Formula5 ((a × b + c) ÷ d − e) × f on f64 operands in memory, one store
// The masked forms have the same hardware peers (the unit masks by itself).
// The table square root and the height adjustment run against the host's
// own double arithmetic doing the same job.
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "testsupport/x87_hardware.h"
#include "util/classic/x87.h"
#include "util/classic/x87_masked.h"

namespace {

using zarnik::testsupport::X87Reg;
using zarnik::util::classic::MaskedX87Chop53;
using zarnik::util::classic::MaskedX87Value;
using zarnik::util::classic::X87Chop53;
using zarnik::util::classic::X87Value;

constexpr std::size_t kBatch = 1024;

struct Operands {
    std::vector<X87Value> a, b;
    std::vector<MaskedX87Value> ma, mb;
    std::vector<X87Reg> ra, rb;
    std::vector<std::uint64_t> fa, fb;
    std::vector<X87Value> out;
    std::vector<MaskedX87Value> mout;
    std::vector<X87Reg> rout;
    std::vector<std::uint64_t> fout;
    std::vector<std::uint32_t> out32;
    std::vector<std::int32_t> outi;

    Operands() {
        std::mt19937_64 rng(0xbe7c4);
        for (std::size_t i = 0; i < kBatch; ++i) {
            // Typical simulation magnitudes: exponents within ±40, both signs.
            const auto pick = [&] {
                const double m = 1.0 + double(rng() >> 12) * 0x1p-52;
                const int e = int(rng() % 81) - 40;
                return std::ldexp(rng() & 1 ? -m : m, e);
            };
            const double x = pick(), y = pick();
            fa.push_back(std::bit_cast<std::uint64_t>(x));
            fb.push_back(std::bit_cast<std::uint64_t>(y));
            a.push_back(*X87Chop53::load_f64(fa.back()));
            b.push_back(*X87Chop53::load_f64(fb.back()));
            ma.emplace_back(a.back());
            mb.emplace_back(b.back());
            ra.push_back(zarnik::testsupport::to_x87_reg(a.back()));
            rb.push_back(zarnik::testsupport::to_x87_reg(b.back()));
        }
        out.resize(kBatch);
        mout.resize(kBatch);
        rout.resize(kBatch);
        fout.resize(kBatch);
        out32.resize(kBatch);
        outi.resize(kBatch);
    }
};

Operands& operands() {
    static Operands ops;
    return ops;
}

// The classic control word for the length of one batch.
class ClassicControlWord {
public:
    ClassicControlWord() {
        const std::uint16_t cw = zarnik::testsupport::kX87ClassicControlWord;
        asm volatile("fnstcw %0\n\tfldcw %1" : "=m"(saved_) : "m"(cw));
    }
    ~ClassicControlWord() { asm volatile("fnclex\n\tfldcw %0" : : "m"(saved_)); }

private:
    std::uint16_t saved_ = 0;
};

template <typename F>
void run_batches(benchmark::State& state, F&& body) {
    for (auto _ : state) {
        for (std::size_t i = 0; i < kBatch; ++i) body(i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kBatch));
}

template <typename F>
void run_hw_batches(benchmark::State& state, F&& body) {
    for (auto _ : state) {
        ClassicControlWord cw;
        for (std::size_t i = 0; i < kBatch; ++i) body(i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kBatch));
}

// --- two-operand arithmetic on values ------------------------------------

#define HW_VALUE_BINARY(name, insn)                                                                   \
    void BM_Hardware_##name##_Value(benchmark::State& state) {                                         \
        auto& o = operands();                                                                          \
        run_hw_batches(state, [&](std::size_t i) {                                                     \
            asm volatile("fldt %1\n\tfldt %2\n\t" insn " %%st(1), %%st\n\tfstpt %0\n\tfstp %%st(0)"    \
                         : "=m"(o.rout[i])                                                             \
                         : "m"(o.rb[i]), "m"(o.ra[i])                                                  \
                         : "st", "st(1)");                                                             \
        });                                                                                            \
    }                                                                                                  \
    BENCHMARK(BM_Hardware_##name##_Value);

void BM_Soft_Add_Value(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.out[i] = X87Chop53::add(o.a[i], o.b[i]); });
}
BENCHMARK(BM_Soft_Add_Value);
HW_VALUE_BINARY(Add, "fadd")

void BM_Soft_Sub_Value(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.out[i] = X87Chop53::sub(o.a[i], o.b[i]); });
}
BENCHMARK(BM_Soft_Sub_Value);
HW_VALUE_BINARY(Sub, "fsub")

void BM_Soft_Mul_Value(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.out[i] = X87Chop53::mul(o.a[i], o.b[i]); });
}
BENCHMARK(BM_Soft_Mul_Value);
HW_VALUE_BINARY(Mul, "fmul")

void BM_Soft_Div_Value(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.out[i] = *X87Chop53::div(o.a[i], o.b[i]); });
}
BENCHMARK(BM_Soft_Div_Value);
HW_VALUE_BINARY(Div, "fdiv")

void BM_SoftMasked_Add_Value(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.mout[i] = MaskedX87Chop53::add(o.ma[i], o.mb[i]); });
}
BENCHMARK(BM_SoftMasked_Add_Value);

void BM_SoftMasked_Mul_Value(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.mout[i] = MaskedX87Chop53::mul(o.ma[i], o.mb[i]); });
}
BENCHMARK(BM_SoftMasked_Mul_Value);

void BM_SoftMasked_Div_Value(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.mout[i] = MaskedX87Chop53::div(o.ma[i], o.mb[i]); });
}
BENCHMARK(BM_SoftMasked_Div_Value);

// --- f64 in memory: load, operate, store ---------------------------------
//
// Each batch is one out-of-line pass over arrays, as a simulation pass would
// be: ours and the unit run the same loop over the same memory.

using F64Pass = void (*)(const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* out);

void run_soft_pass(benchmark::State& state, F64Pass pass) {
    for (auto _ : state) {
        pass(operands().fa.data(), operands().fb.data(), operands().fout.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kBatch));
}

void run_hw_pass(benchmark::State& state, F64Pass pass) {
    for (auto _ : state) {
        ClassicControlWord cw;
        pass(operands().fa.data(), operands().fb.data(), operands().fout.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kBatch));
}

#define F64_PASSES(name, soft, insn)                                                                  \
    [[gnu::noinline]] void soft_##name##_pass(const std::uint64_t* __restrict a,                       \
                                              const std::uint64_t* __restrict b,                       \
                                              std::uint64_t* __restrict out) {                         \
        for (std::size_t i = 0; i < kBatch; ++i) out[i] = soft;                                        \
    }                                                                                                  \
    [[gnu::noinline]] void hw_##name##_pass(const std::uint64_t* __restrict a,                         \
                                            const std::uint64_t* __restrict b,                         \
                                            std::uint64_t* __restrict out) {                           \
        for (std::size_t i = 0; i < kBatch; ++i)                                                       \
            asm volatile("fldl %1\n\t" insn "l %2\n\tfstpl %0" : "=m"(out[i]) : "m"(a[i]), "m"(b[i])     \
                         : "st");                                                                      \
    }                                                                                                  \
    void BM_Soft_##name##_F64(benchmark::State& state) { run_soft_pass(state, soft_##name##_pass); }    \
    BENCHMARK(BM_Soft_##name##_F64);                                                                   \
    void BM_Hardware_##name##_F64(benchmark::State& state) { run_hw_pass(state, hw_##name##_pass); }    \
    BENCHMARK(BM_Hardware_##name##_F64);

#define LD(x) (*X87Chop53::load_f64(x))
F64_PASSES(Add, *X87Chop53::store_f64(X87Chop53::add(LD(a[i]), LD(b[i]))), "fadd")
F64_PASSES(Mul, *X87Chop53::store_f64(X87Chop53::mul(LD(a[i]), LD(b[i]))), "fmul")
F64_PASSES(Div, *X87Chop53::store_f64(*X87Chop53::div(LD(a[i]), LD(b[i]))), "fdiv")
F64_PASSES(Sub, *X87Chop53::store_f64(X87Chop53::sub(LD(a[i]), LD(b[i]))), "fsub")
#undef LD

[[gnu::noinline]] void soft_masked_add_pass(const std::uint64_t* __restrict a, const std::uint64_t* __restrict b,
                                            std::uint64_t* __restrict out) {
    using M = MaskedX87Chop53;
    for (std::size_t i = 0; i < kBatch; ++i) out[i] = M::store_f64_masked_chop(M::add(M::load_f64(a[i]), M::load_f64(b[i])));
}
void BM_SoftMasked_Add_F64(benchmark::State& state) { run_soft_pass(state, soft_masked_add_pass); }
BENCHMARK(BM_SoftMasked_Add_F64);

// A five-operation formula, ((a × b + c) ÷ d − e) × f, on f64 operands in
// memory with one store at the end: the shape of the simulation's formulas.
struct Formula {
    std::vector<std::array<std::uint64_t, 6>> in;
    std::vector<std::uint64_t> out;
    Formula() {
        std::mt19937_64 rng(0xf0f5);
        const auto pick = [&] {
            const double m = 1.0 + double(rng() >> 12) * 0x1p-52;
            const int e = int(rng() % 41) - 20;
            return std::bit_cast<std::uint64_t>(std::ldexp(rng() & 1 ? -m : m, e));
        };
        for (std::size_t i = 0; i < kBatch; ++i) in.push_back({pick(), pick(), pick(), pick(), pick(), pick()});
        out.resize(kBatch);
    }
};

Formula& formula() {
    static Formula f;
    return f;
}

using FormulaPass = void (*)(const std::array<std::uint64_t, 6>* in, std::uint64_t* out);

template <bool Hardware>
void run_formula(benchmark::State& state, FormulaPass pass) {
    auto& f = formula();
    for (auto _ : state) {
        if constexpr (Hardware) {
            ClassicControlWord cw;
            pass(f.in.data(), f.out.data());
        } else {
            pass(f.in.data(), f.out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kBatch));
}

[[gnu::noinline]] void soft_formula_pass(const std::array<std::uint64_t, 6>* __restrict in,
                                         std::uint64_t* __restrict out) {
    const auto ld = [](std::uint64_t bits) { return *X87Chop53::load_f64(bits); };
    for (std::size_t i = 0; i < kBatch; ++i) {
        const auto& v = in[i];
        const X87Value p = X87Chop53::mul(ld(v[0]), ld(v[1]));
        const X87Value s = X87Chop53::add(p, ld(v[2]));
        const X87Value q = *X87Chop53::div(s, ld(v[3]));
        const X87Value d = X87Chop53::sub(q, ld(v[4]));
        out[i] = *X87Chop53::store_f64(X87Chop53::mul(d, ld(v[5])));
    }
}

[[gnu::noinline]] void hw_formula_pass(const std::array<std::uint64_t, 6>* __restrict in,
                                       std::uint64_t* __restrict out) {
    for (std::size_t i = 0; i < kBatch; ++i) {
        const auto& v = in[i];
        asm volatile("fldl %1\n\tfmull %2\n\tfaddl %3\n\tfdivl %4\n\tfsubl %5\n\tfmull %6\n\tfstpl %0"
                     : "=m"(out[i])
                     : "m"(v[0]), "m"(v[1]), "m"(v[2]), "m"(v[3]), "m"(v[4]), "m"(v[5])
                     : "st");
    }
}

[[gnu::noinline]] void soft_masked_formula_pass(const std::array<std::uint64_t, 6>* __restrict in,
                                                std::uint64_t* __restrict out) {
    using M = MaskedX87Chop53;
    for (std::size_t i = 0; i < kBatch; ++i) {
        const auto& v = in[i];
        const MaskedX87Value p = M::mul(M::load_f64(v[0]), M::load_f64(v[1]));
        const MaskedX87Value s = M::add(p, M::load_f64(v[2]));
        const MaskedX87Value q = M::div(s, M::load_f64(v[3]));
        const MaskedX87Value d = M::sub(q, M::load_f64(v[4]));
        out[i] = M::store_f64_masked_chop(M::mul(d, M::load_f64(v[5])));
    }
}

void BM_Soft_Formula5_F64(benchmark::State& state) { run_formula<false>(state, soft_formula_pass); }
BENCHMARK(BM_Soft_Formula5_F64);
void BM_Hardware_Formula5_F64(benchmark::State& state) { run_formula<true>(state, hw_formula_pass); }
BENCHMARK(BM_Hardware_Formula5_F64);
void BM_SoftMasked_Formula5_F64(benchmark::State& state) { run_formula<false>(state, soft_masked_formula_pass); }
BENCHMARK(BM_SoftMasked_Formula5_F64);

// --- loads, stores and conversions ---------------------------------------

void BM_Soft_LoadF64(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.out[i] = *X87Chop53::load_f64(o.fa[i]); });
}
BENCHMARK(BM_Soft_LoadF64);

void BM_Hardware_LoadF64(benchmark::State& state) {
    auto& o = operands();
    run_hw_batches(state, [&](std::size_t i) {
        asm volatile("fldl %1\n\tfstpt %0" : "=m"(o.rout[i]) : "m"(o.fa[i]) : "st");
    });
}
BENCHMARK(BM_Hardware_LoadF64);

void BM_Soft_StoreF32(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.out32[i] = *X87Chop53::store_f32(o.a[i]); });
}
BENCHMARK(BM_Soft_StoreF32);

void BM_Hardware_StoreF32(benchmark::State& state) {
    auto& o = operands();
    run_hw_batches(state, [&](std::size_t i) {
        asm volatile("fldt %1\n\tfstps %0" : "=m"(o.out32[i]) : "m"(o.ra[i]) : "st");
    });
}
BENCHMARK(BM_Hardware_StoreF32);

void BM_Soft_StoreF64(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.fout[i] = *X87Chop53::store_f64(o.a[i]); });
}
BENCHMARK(BM_Soft_StoreF64);

void BM_Hardware_StoreF64(benchmark::State& state) {
    auto& o = operands();
    run_hw_batches(state, [&](std::size_t i) {
        asm volatile("fldt %1\n\tfstpl %0" : "=m"(o.fout[i]) : "m"(o.ra[i]) : "st");
    });
}
BENCHMARK(BM_Hardware_StoreF64);

// The classic float-to-integer routine: a 64-bit integer store, low half kept.
void BM_Soft_FtolI32(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.outi[i] = X87Chop53::ftol_i32_low_masked(o.a[i]); });
}
BENCHMARK(BM_Soft_FtolI32);

void BM_Hardware_FtolI32(benchmark::State& state) {
    auto& o = operands();
    run_hw_batches(state, [&](std::size_t i) {
        std::int64_t r = 0;
        asm volatile("fldt %1\n\tfistpll %0" : "=m"(r) : "m"(o.ra[i]) : "st");
        o.outi[i] = std::int32_t(std::uint32_t(std::uint64_t(r)));
    });
}
BENCHMARK(BM_Hardware_FtolI32);

void BM_SoftMasked_FistpI32(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.outi[i] = MaskedX87Chop53::fistp_i32_masked(o.ma[i]); });
}
BENCHMARK(BM_SoftMasked_FistpI32);

void BM_Hardware_FistpI32(benchmark::State& state) {
    auto& o = operands();
    run_hw_batches(state, [&](std::size_t i) {
        asm volatile("fldt %1\n\tfistpl %0" : "=m"(o.outi[i]) : "m"(o.ra[i]) : "st");
    });
}
BENCHMARK(BM_Hardware_FistpI32);

void BM_Soft_FtolF64(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.outi[i] = X87Chop53::ftol_f64_low_masked(o.fa[i]); });
}
BENCHMARK(BM_Soft_FtolF64);

void BM_Hardware_FtolF64(benchmark::State& state) {
    auto& o = operands();
    run_hw_batches(state, [&](std::size_t i) {
        std::int64_t r = 0;
        asm volatile("fldl %1\n\tfistpll %0" : "=m"(r) : "m"(o.fa[i]) : "st");
        o.outi[i] = std::int32_t(std::uint32_t(std::uint64_t(r)));
    });
}
BENCHMARK(BM_Hardware_FtolF64);

}  // namespace

namespace {

void BM_SoftMasked_LoadF64(benchmark::State& state) {
    auto& o = operands();
    run_batches(state, [&](std::size_t i) { o.mout[i] = MaskedX87Chop53::load_f64(o.fa[i]); });
}
BENCHMARK(BM_SoftMasked_LoadF64);

// --- the table square root and the height adjustment ----------------------

struct LeptonPairs {
    std::vector<std::array<std::int32_t, 3>> p, q;
    std::vector<std::int32_t> z, out;
    LeptonPairs() {
        std::mt19937 rng(0x1e97);
        for (std::size_t i = 0; i < kBatch; ++i) {
            p.push_back({std::int32_t(rng() % 65536), std::int32_t(rng() % 65536), std::int32_t(rng() % 4096)});
            q.push_back({std::int32_t(rng() % 65536), std::int32_t(rng() % 65536), std::int32_t(rng() % 4096)});
            z.push_back(std::int32_t(rng() % 20000) - 2000);
        }
        out.resize(kBatch);
    }
};

LeptonPairs& lepton_pairs() {
    static LeptonPairs pairs;
    return pairs;
}

// The integer shortcut every in-map distance takes.
void BM_Distance3dLeptons(benchmark::State& state) {
    auto& l = lepton_pairs();
    run_batches(state, [&](std::size_t i) { l.out[i] = zarnik::util::classic::x87::distance_3d_leptons(l.p[i], l.q[i]); });
}
BENCHMARK(BM_Distance3dLeptons);

// The general x87 path over the same differences.
void BM_SqrtApproxLength3(benchmark::State& state) {
    auto& l = lepton_pairs();
    run_batches(state, [&](std::size_t i) {
        l.out[i] = zarnik::util::classic::x87::sqrt_approx_length(l.p[i][0] - l.q[i][0], l.p[i][1] - l.q[i][1],
                                                                l.p[i][2] - l.q[i][2]);
    });
}
BENCHMARK(BM_SqrtApproxLength3);

// The host's own length of the same differences (square root instruction,
// truncated): the peer of both table lengths above.
void BM_HostSqrtLength3(benchmark::State& state) {
    auto& l = lepton_pairs();
    run_batches(state, [&](std::size_t i) {
        const double dx = l.p[i][0] - l.q[i][0], dy = l.p[i][1] - l.q[i][1], dz = l.p[i][2] - l.q[i][2];
        l.out[i] = std::int32_t(std::sqrt(dx * dx + dy * dy + dz * dz));
    });
}
BENCHMARK(BM_HostSqrtLength3);

void BM_AdjustForZStandard(benchmark::State& state) {
    auto& l = lepton_pairs();
    run_batches(state, [&](std::size_t i) { l.out[i] = zarnik::util::classic::x87::adjust_for_z_standard(l.z[i]); });
}
BENCHMARK(BM_AdjustForZStandard);

void BM_AdjustForZEvaluated(benchmark::State& state) {
    auto& l = lepton_pairs();
    run_batches(state, [&](std::size_t i) {
        l.out[i] = zarnik::util::classic::x87::adjust_for_z_standard_evaluated(l.z[i]);
    });
}
BENCHMARK(BM_AdjustForZEvaluated);

// The same height adjustment in host double arithmetic (z × m, the step at
// 728, + 0.5, truncated): the peer of both forms above.
void BM_HostAdjustForZ(benchmark::State& state) {
    auto& l = lepton_pairs();
    const double m = std::bit_cast<double>(zarnik::util::classic::x87::kStandardZMultiplierBits);
    run_batches(state, [&](std::size_t i) {
        const std::int32_t z = l.z[i];
        l.out[i] = std::int32_t(double(z) * m + (z >= 728 ? 1.0 : 0.0) + 0.5);
    });
}
BENCHMARK(BM_HostAdjustForZ);

}  // namespace
