// Writing and reading a drawing of many small entities through cadxfer: the
// per-entity cost of the layer, the kit's R12 writer and its DXF parser.
#include <benchmark/benchmark.h>

#include "cadxfer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Builds a synthetic DXF file under /tmp, with the process id in its name so that runs side by
// side do not share it, and times two loops over it. write_drawing serves both: the write
// benchmark repeats it, while the read benchmark calls it once before its loop and times opening,
// stepping through and closing. The library's init and quit calls bracket each benchmark outside
// the timed loop.
std::string drawing_path() {
    return "/tmp/cadxfer_bench_" + std::to_string(getpid()) + ".dxf";
}

AdEntRec* record(int16_t type) {
    // Zeroed memory leaves next null, which is what ends the vertex walk in write_drawing.
    auto* r = static_cast<AdEntRec*>(std::calloc(1, sizeof(AdEntRec)));
    r->hdr.enttype = type;
    r->hdr.color = 256;
    std::strcpy(r->hdr.layer, "0");
    return r;
}

// n lines and n / 10 polylines of three vertices.
void write_drawing(const std::string& path, int n) {
    int32_t f = 0;
    if (ad_wrtOpenFile(path.c_str(), &f, AD_KIND_DXF) != 0) std::abort();
    ad_wrtPutHdrVar(f, nullptr, AD_KIND_DXF);
    ad_wrtInitEntitySection(f);
    AdEntRec* line = record(ADK_LINE);
    AdEntRec* pl = record(ADK_POLYLINE);
    AdEntRec* tail = pl;
    for (int k = 0; k < 3; ++k)
        tail = tail->next = record(ADK_VERTEX);
    for (int i = 0; i < n; ++i) {
        line->body.line.start[0] = i * 0.125, line->body.line.end[1] = i * 0.5 + 1;
        ad_wrtPutThis(f, line);
        // With n = 20000 this holds 2000 times. The same chain is reused with new x values, 10, 11
        // and 12 for i = 10.
        if (i % 10 == 0) {
            int k = 0;
            for (AdEntRec* v = pl->next; v; v = v->next, ++k)
                v->body.vertex.pt[0] = i + k;
            ad_wrtPutThis(f, pl);
        }
    }
    if (ad_wrtCloseFile(f) != 0) std::abort();
    ad_genFreeEntLst(line);
    ad_genFreeEntLst(pl);
}

void BM_WriteR12Dxf(benchmark::State& state) {
    ad_genInitWrite();
    std::string path = drawing_path();
    for (auto _ : state)
        write_drawing(path, int(state.range(0)));
    // 20000 lines and 2000 polylines make 22000 items; vertices are not counted separately.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 11 / 10);
    std::remove(path.c_str());
    ad_genQuitWrite();
}

void BM_ReadDxf(benchmark::State& state) {
    ad_genInitRead();
    ad_genInitWrite();
    std::string path = drawing_path();
    write_drawing(path, int(state.range(0)));
    for (auto _ : state) {
        int32_t f = 0;
        if (ad_rdOpenFile(path.c_str(), &f) != 0) std::abort();
        ad_rdInitGetNext(f);
        auto* r = static_cast<AdEntRec*>(std::calloc(1, sizeof(AdEntRec)));
        int64_t chains = 0;
        while (ad_rdGetNext(f, nullptr, r) == 0) {
            // One head record serves the whole loop, so what hangs off it is released and both
            // pointers are cleared before the next call; the stale chain would otherwise be
            // reachable again.
            ad_genFreeEntLst(r->next);
            std::free(r->xdata);
            r->next = nullptr;
            r->xdata = nullptr;
            ++chains;
        }
        ad_genFreeEntLst(r);
        ad_rdCloseFile(f);
        benchmark::DoNotOptimize(chains);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 11 / 10);
    std::remove(path.c_str());
    ad_genQuitWrite();
    ad_genQuitRead();
}

} // namespace

BENCHMARK(BM_WriteR12Dxf)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDxf)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
