// Runs the benchmarks and prints, for every "<case>/ours" run with a
// "<case>/SISL" or "<case>/OCCT" (OpenCASCADE) twin, the ratio of their CPU
// times per iteration (the medians when --benchmark_repetitions asks for
// several runs).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colour only on a terminal, so that piped output stays plain text.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians_[name] = r.GetAdjustedCPUTime();
            } else if (r.run_type == Run::RT_Iteration) {
                times_[name] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, t] : medians_)
            times_[name] = t;
        const std::string ours = "/ours";
        for (const auto& [name, t] : times_) {
            if (name.size() <= ours.size() || name.compare(name.size() - ours.size(), ours.size(), ours) != 0)
                continue;
            const std::string base = name.substr(0, name.size() - ours.size());
            for (const char* peer_name : {"SISL", "OCCT"}) {
                auto peer = times_.find(base + "/" + peer_name);
                if (peer == times_.end() || peer->second <= 0.0) continue;
                std::printf("ratio ours/%s %s: %#.3g (not interleaved)\n", peer_name, base.c_str(), t / peer->second);
            }
        }
    }

  private:
    std::map<std::string, double> times_, medians_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
