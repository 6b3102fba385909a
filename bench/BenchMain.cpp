// The benchmark runner behind `./frettle bench`: every benchmark of bench/, one table on
// standard output (name, wall time, CPU time, iterations and the counters each one sets), and
// the same rows as JSON when --json PATH is given. Other arguments go to Google Benchmark
// (--benchmark_filter=..., --benchmark_repetitions=...).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "bench/ColdReadBench.h"

namespace {

// Runs the registered benchmarks and keeps each result as a Row, from which both the table and the
// JSON are made. Outside the cold-read mode, main takes --json out of the arguments, gives the
// rest to Google Benchmark and passes it a TableReporter. The library calls ReportContext and
// ReportRuns while it runs; main calls printTable, writeJson and anyError afterwards, once the
// rows are complete. A failed run has its message in error and its times left at zero, so readers
// of a row test error first.
struct Row {
    std::string name;
    double realTime = 0;
    double cpuTime = 0;
    std::string unit;
    long long iterations = 0;
    std::map<std::string, double> counters;
    std::string error;
};

const char* unitName(benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kNanosecond:
            return "ns";
        case benchmark::kMicrosecond:
            return "us";
        case benchmark::kMillisecond:
            return "ms";
        case benchmark::kSecond:
            return "s";
    }
    return "?";
}

// Short, but never rounds a small figure away.
std::string figure(double v) {
    char buf[32];
    double a = std::fabs(v);
    // The order of the tests matters: 20000000 is whole but prints as 2e+07, because size is
    // tested first. Zero is kept out of this branch and prints as 0. Other cases: 1234.6 gives
    // 1235, 42.17 gives 42.2 and 0.5 gives 0.500.
    if (a != 0 && (a >= 1e7 || a < 1e-3))
        std::snprintf(buf, sizeof buf, "%.3g", v);
    else if (a >= 1000 || v == std::floor(v))
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else if (a >= 10)
        std::snprintf(buf, sizeof buf, "%.1f", v);
    else
        std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// Collects every run; prints nothing until the end but a progress line on standard error.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override {
        _cpus = context.cpu_info.num_cpus;
        _mhz = context.cpu_info.cycles_per_second / 1e6;
        // Returning false would make the library skip the benchmarks.
        return true;
    }
    // With repetitions the batches also hold aggregates such as the mean and median, which become
    // rows like the others.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            Row row;
            row.name = run.benchmark_name();
            row.unit = unitName(run.time_unit);
            row.iterations = static_cast<long long>(run.iterations);
            if (run.error_occurred) {
                row.error = run.error_message;
            } else {
                // The adjusted times are already in the run's own time unit, so they go with
                // row.unit without conversion.
                row.realTime = run.GetAdjustedRealTime();
                row.cpuTime = run.GetAdjustedCPUTime();
                for (const auto& [name, counter] : run.counters) row.counters[name] = counter.value;
            }
            // The carriage return lets the next name overwrite this one. Names are cut and padded
            // to 60 characters so that a short one covers a long one.
            if (isatty(2)) std::fprintf(stderr, "  %-60s\r", row.name.substr(0, 60).c_str());
            _rows.push_back(std::move(row));
        }
    }
    void Finalize() override {
        // 64 blanks cover the progress line, which is two spaces and 60 characters.
        if (isatty(2)) std::fprintf(stderr, "%-64s\r", "");
    }

    void printTable() const {
        // 9 is the length of the heading "benchmark", the least the column needs.
        std::size_t nameWidth = 9;
        for (const auto& r : _rows) nameWidth = std::max(nameWidth, r.name.size());
        std::printf("%-*s %12s %12s %11s  %s\n", static_cast<int>(nameWidth), "benchmark", "time",
                    "CPU", "iterations", "counters");
        // 48 is the rest of the heading line: columns of 12, 12 and 11, five spaces between them
        // and the 8 letters of "counters".
        std::printf("%s\n", std::string(nameWidth + 48, '-').c_str());
        for (const auto& r : _rows) {
            if (!r.error.empty()) {
                std::printf("%-*s  ERROR: %s\n", static_cast<int>(nameWidth), r.name.c_str(),
                            r.error.c_str());
                continue;
            }
            std::string counters;
            for (const auto& [name, value] : r.counters) {
                if (!counters.empty()) counters += "  ";
                counters += name + "=" + figure(value);
            }
            // A figure of 9, a space and a unit of 2 make up the 12 characters of the heading
            // above.
            std::printf("%-*s %9s %-2s %9s %-2s %11lld  %s\n", static_cast<int>(nameWidth),
                        r.name.c_str(), figure(r.realTime).c_str(), r.unit.c_str(),
                        figure(r.cpuTime).c_str(), r.unit.c_str(), r.iterations, counters.c_str());
        }
    }

    bool writeJson(const std::string& path) const {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& r : _rows) {
            nlohmann::json j{{"name", r.name}, {"iterations", r.iterations}};
            if (!r.error.empty()) {
                j["error"] = r.error;
            } else {
                j["time"] = r.realTime;
                j["cpu_time"] = r.cpuTime;
                j["time_unit"] = r.unit;
                j["counters"] = r.counters;
            }
            rows.push_back(std::move(j));
        }
        std::ofstream out(path);
        out << nlohmann::json{{"machine", {{"cpus", _cpus}, {"mhz", _mhz}}}, {"benchmarks", rows}}
                   .dump(2)
            << "\n";
        // A stream that could not be opened stays in its failed state, so a bad path ends up here
        // as false.
        return static_cast<bool>(out);
    }

    bool anyError() const {
        return std::any_of(_rows.begin(), _rows.end(),
                           [](const Row& r) { return !r.error.empty(); });
    }

private:
    std::vector<Row> _rows;
    int _cpus = 0;
    double _mhz = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // A fresh process of a benchmark that times what only a fresh process can show.
    if (argc == 3 && std::strcmp(argv[1], "--cold-read-worries") == 0)
        return frettle_bench::coldReadWorries(argv[2]);
    // Our own option first; the rest is Google Benchmark's.
    std::string jsonPath;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // A --json with nothing after it fails this test, goes on to the library's arguments and
        // ends as an unrecognized one, with exit code 2.
        if (i > 0 && std::strcmp(argv[i], "--json") == 0 && i + 1 < argc) {
            jsonPath = argv[++i];
        } else if (i > 0 && std::strncmp(argv[i], "--json=", 7) == 0) {
            jsonPath = argv[i] + 7;
        } else {
            args.push_back(argv[i]);
        }
    }
    // Counted before the closing null pointer is added, since argc does not include it.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    // Initialize removes the flags it knows and lowers count, so whatever is left after the
    // program name is an error.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    TableReporter table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    table.printTable();
    if (!jsonPath.empty()) {
        if (!table.writeJson(jsonPath)) {
            std::fprintf(stderr, "cannot write %s\n", jsonPath.c_str());
            return 1;
        }
        std::printf("\nwritten to %s\n", jsonPath.c_str());
    }
    return table.anyError() ? 1 : 0;
}
