// Small helpers shared by the C++ benchmarks: timing, order statistics, the
// data set to load, and the table rows that bench/run.sh prints.
#ifndef DIDEDUDU_BENCH_BENCH_UTIL_H_
#define DIDEDUDU_BENCH_BENCH_UTIL_H_

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "didedudu_dataset.h"

namespace didedudu {

namespace bench {

using Clock = std::chrono::steady_clock;

inline double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start)
      .count();
}

// The q-quantile (0..1) of `samples`, nearest rank. Sorts a copy.
inline double quantile(std::vector<double> samples, double q) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  size_t rank = static_cast<size_t>(q * static_cast<double>(samples.size()));
  if (rank >= samples.size()) rank = samples.size() - 1;
  return samples[rank];
}

inline double median(const std::vector<double>& samples) {
  return quantile(samples, 0.5);
}

// The data set the benchmarks load: the one inside the program, or with
// `--data FILE` as the first two arguments, a file in the same embedded
// form (to try a data set before it is built in). Exits on a missing file.
class DataSet {
 public:
  DataSet(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "--data") {
      std::ifstream in(argv[2], std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        std::exit(1);
      }
      owned_.assign(std::istreambuf_iterator<char>(in),
                    std::istreambuf_iterator<char>());
      bytes_ = owned_;
    } else {
      bytes_ = embeddedDataSetBytes();
    }
  }
  std::string_view bytes() const { return bytes_; }

 private:
  std::string owned_;
  std::string_view bytes_;
};

// Formats a figure with a unit chosen for microseconds.
inline std::string formatMicros(double us) {
  char buffer[64];
  if (us >= 1000)
    std::snprintf(buffer, sizeof buffer, "%.2f ms", us / 1000);
  else
    std::snprintf(buffer, sizeof buffer, "%.1f µs", us);
  return buffer;
}

// One row of the result table, in Markdown: measure, ours, reference,
// ratio (ours / reference), target, met.
inline void printRow(const std::string& measure, double ours, double reference,
                     double max_ratio) {
  double ratio = reference > 0 ? ours / reference : 0;
  char target[32];
  std::snprintf(target, sizeof target, "≤ %.2g×", max_ratio);
  std::printf("| %s | %s | %s | %.2f× | %s | %s |\n", measure.c_str(),
              formatMicros(ours).c_str(), formatMicros(reference).c_str(),
              ratio, target, ratio <= max_ratio ? "yes" : "**no**");
  std::fflush(stdout);
}

}  // namespace bench
}  // namespace didedudu

#endif  // DIDEDUDU_BENCH_BENCH_UTIL_H_
