// The benchmarks' entry point. Beside the usual console table it prints, at the end, the ratio of
// each "<name>/engine" benchmark to its "<name>/raw" yardstick measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            const std::size_t slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            const std::string side = name.substr(slash + 1);
            if (side == "engine" || side == "raw") {
                const std::string scenario = name.substr(0, slash);
                if (!engine_.count(scenario) && !raw_.count(scenario)) order_.push_back(scenario);
                (side == "raw" ? raw_ : engine_)[scenario] = run.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        bool heading = false;
        for (const std::string& name : order_) {
            const auto engine = engine_.find(name);
            const auto raw = raw_.find(name);
            if (engine == engine_.end() || raw == raw_.end() || raw->second <= 0.0) continue;
            if (!heading)
                std::printf("\n%-28s %12s %12s %8s\n", "case (time per step)", "engine", "raw", "ratio");
            heading = true;
            std::printf("%-28s %12.4g %12.4g %8.3f\n", name.c_str(), engine->second, raw->second,
                        engine->second / raw->second);
        }
    }

  private:
    std::vector<std::string> order_;  // scenarios in the order they first ran
    std::map<std::string, double> engine_, raw_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
