// Opening design files of 100,000 elements: the pre-scan indexes every
// element, lists the shared cell definitions and counts the graphic groups.
// Prints the time per element of each kind of file.
#include <dgnxfer.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kElements = 100000;

void put_word(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A 3-D header element (768 words) with a scale, then the elements.
std::vector<uint8_t> header() {
    std::vector<uint8_t> h(1536, 0);
    h[0] = 0xC0;
    h[1] = 9;
    put_word(h, 2, 766);
    put_word(h, 1110, 1);
    put_word(h, 1114, 10);
    put_word(h, 1118, 100);
    return h;
}

std::string write_file(const char* name, const std::vector<uint8_t>& element, bool number_groups) {
    std::vector<uint8_t> b = header();
    for (int i = 0; i < kElements; ++i) {
        const size_t at = b.size();
        b.insert(b.end(), element.begin(), element.end());
        if (number_groups) put_word(b, at + 28, uint16_t(1 + i % 65535));
    }
    b.insert(b.end(), {0xFF, 0xFF});
    const std::string path =
        (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".dgn"))
            .string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size()) std::abort();
    std::fclose(f);
    return path;
}

void open_file(benchmark::State& state, const std::string& path) {
    DGNX_initialize("/nonexistent/");
    for (auto _ : state) {
        if (DGNXopen_dgnx_file(path.c_str()) != 0) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(DGNX_getReadNumElements());
        DGNXclose_dgnx_file();
    }
    state.counters["per_element"] = benchmark::Counter(
        kElements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::filesystem::remove(path);
}

// Empty shared cell definitions: two header words each.
void BM_OpenSharedCells(benchmark::State& state) {
    open_file(state, write_file("dgnxfer_cells", {1, 34, 0, 0}, false));
}

// Lines of 16 words, graphic groups 1 to 65535 and round again.
void BM_OpenGroupedLines(benchmark::State& state) {
    std::vector<uint8_t> line(32, 0);
    line[0] = 1;
    line[1] = 3;
    put_word(line, 2, 14);
    open_file(state, write_file("dgnxfer_groups", line, true));
}

BENCHMARK(BM_OpenSharedCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGroupedLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
