// Small reads from a file on disk, forwards and backwards (the way
// bottom-up formats read their rows), directly and through the read-ahead
// window.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qelfile.h"
#include "foundation/wxqelfile.h"

namespace {

constexpr int64_t kFileSize = 8 << 20;

// A temporary file of kFileSize bytes, removed at exit.
struct BenchFile {
    std::string path;
    BenchFile()
    {
        char name[] = "/tmp/amp-bench-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0)
            return;
        std::vector<char> bytes(kFileSize, 0x33);
        bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(fd);
        if (written)
            path = name;
        else
            unlink(name);
    }
    ~BenchFile()
    {
        if (!path.empty())
            unlink(path.c_str());
    }
};

const std::string& BenchFilePath()
{
    static BenchFile file;
    return file.path;
}

void ReadInSteps(benchmark::State& state, bool buffered, bool backwards)
{
    const auto step = static_cast<uint32_t>(state.range(0));
    std::vector<char> piece(step);
    for (auto _ : state) {
        QelFile* file = new wxQelFile(BenchFilePath().c_str(), QelFile::kModeRead);
        if (buffered)
            file = file->MakeBuffered();
        for (int64_t i = 0; i + step <= kFileSize; i += step) {
            int64_t position = backwards ? kFileSize - step - i : i;
            file->Seek(position, QelFile::kFromStart);
            benchmark::DoNotOptimize(file->Read(piece.data(), step));
        }
        file->Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

void BM_DirectForward(benchmark::State& state) { ReadInSteps(state, false, false); }
void BM_DirectBackward(benchmark::State& state) { ReadInSteps(state, false, true); }
void BM_BufferedForward(benchmark::State& state) { ReadInSteps(state, true, false); }
void BM_BufferedBackward(benchmark::State& state) { ReadInSteps(state, true, true); }

} // namespace

BENCHMARK(BM_DirectForward)->Arg(100)->Arg(4096);
BENCHMARK(BM_DirectBackward)->Arg(100)->Arg(4096);
BENCHMARK(BM_BufferedForward)->Arg(100)->Arg(4096);
BENCHMARK(BM_BufferedBackward)->Arg(100)->Arg(4096);
