// The benchmarks' entry point. Beside the usual console table it prints, at the end, the ratio of
// each "<name>/engine..." benchmark to its plain yardsticks "<name>/raw" and "<name>/raw_fan"
// measured in the same run (the medians, when the run repeats).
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
            if (run.error_occurred) continue;
            // A single run, or the median of repetitions (which comes after the runs it sums up).
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            const std::string& name = run.run_name.function_name;
            const std::size_t slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            const std::string side = name.substr(slash + 1);
            if (side != "raw" && side != "raw_fan" && side.rfind("engine", 0) != 0) continue;
            const std::string scenario = name.substr(0, slash);
            if (!times_.count(scenario)) order_.push_back(scenario);
            auto& sides = times_[scenario];
            if (!sides.count(side)) sides[side] = {};
            if (median || !sides[side].median) sides[side] = {run.GetAdjustedRealTime(), median};
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        bool heading = false;
        for (const std::string& name : order_) {
            const auto& sides = times_[name];
            const double raw = timeOf(sides, "raw"), fan = timeOf(sides, "raw_fan");
            if (raw <= 0.0 && fan <= 0.0) continue;
            for (const auto& [side, time] : sides) {
                if (side.rfind("engine", 0) != 0) continue;
                if (!heading)
                    std::printf("\n%-24s %-17s %10s %10s %10s %8s %8s\n", "case (time per step)", "side",
                                "time", "raw", "raw_fan", "/raw", "/raw_fan");
                heading = true;
                std::printf("%-24s %-17s %10.4g %10.4g %10.4g %8.3f %8.3f\n", name.c_str(), side.c_str(),
                            time.time, raw, fan, raw > 0.0 ? time.time / raw : 0.0,
                            fan > 0.0 ? time.time / fan : 0.0);
            }
        }
    }

  private:
    struct Time {
        double time = 0.0;
        bool median = false;
    };
    static double timeOf(const std::map<std::string, Time>& sides, const std::string& side) {
        const auto found = sides.find(side);
        return found == sides.end() ? 0.0 : found->second.time;
    }

    std::vector<std::string> order_;  // scenarios in the order they first ran
    std::map<std::string, std::map<std::string, Time>> times_;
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
