// Benchmark: TSC load (lex + parse) and save throughput on a large generated document.
#include "BenchDocument.h"
#include "data/TTSCFile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM").
double StatusMB(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0;
}

void BM_TscLoad(benchmark::State& state) {
    const std::string text = vsm::bench::LargeDocument(static_cast<size_t>(state.range(0)));
    vsm::TTSCFile doc;
    for (auto _ : state) {
        doc.LoadFromText(text);
        benchmark::DoNotOptimize(doc.KeyList.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["keys"] = static_cast<double>(doc.KeyList.size());
}
BENCHMARK(BM_TscLoad)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_TscSave(benchmark::State& state) {
    vsm::TTSCFile doc;
    doc.LoadFromText(vsm::bench::LargeDocument(static_cast<size_t>(state.range(0))));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string saved = doc.SavedText();
        bytes = saved.size();
        benchmark::DoNotOptimize(saved.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_TscSave)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// The saved text of chains of groups nested as deep as the reader goes (range(0) chains of 999
// groups); the document is read once, outside the timing. save_peak_MB is how far the resident
// memory rose above the loaded document while saving.
void BM_TscSaveDeep(benchmark::State& state) {
    const std::string text = vsm::bench::DeepDocument(static_cast<int>(state.range(0)), 999);
    vsm::TTSCFile doc;
    doc.LoadFromText(text);
    // Starts the peak afresh, so that the reading's own peak does not count.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double loaded = StatusMB("VmRSS");
    size_t bytes = 0;
    for (auto _ : state) {
        std::string saved = doc.SavedText();
        bytes = saved.size();
        benchmark::DoNotOptimize(saved.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.counters["saved_bytes"] = static_cast<double>(bytes);
    state.counters["document_MB"] = loaded;
    state.counters["save_peak_MB"] = StatusMB("VmHWM") - loaded;
}
BENCHMARK(BM_TscSaveDeep)->Arg(100)->Arg(800)->Unit(benchmark::kMillisecond);

// The floor of that save: reading every group's path once, as any writer that compares the paths
// of the records has to.
void BM_TscReadDeepPaths(benchmark::State& state) {
    vsm::TTSCFile doc;
    doc.LoadFromText(vsm::bench::DeepDocument(static_cast<int>(state.range(0)), 999));
    size_t bytes = 0;
    for (auto _ : state) {
        const void* found = nullptr;
        bytes = 0;
        for (const vsm::TTSCGroupPtr& group : doc.GroupList) {
            // A byte no path holds: the whole path is read, as fast as memory gives it.
            found = std::memchr(group->Path.data(), '\n', group->Path.size());
            benchmark::DoNotOptimize(found);
            bytes += group->Path.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_TscReadDeepPaths)->Arg(100)->Arg(800)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
