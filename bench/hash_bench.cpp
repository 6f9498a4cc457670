// Hashing speed over buffers of preview-key and image-row sizes.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/hash.h"

static void BM_HashBytes(benchmark::State& state)
{
    std::vector<unsigned char> buffer(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(HashBytes(buffer.data(), buffer.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HashBytes)->Arg(64)->Arg(4096)->Arg(1 << 20);
