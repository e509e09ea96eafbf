// A benchmark's program run as a whole process: its wall time and its peak memory, as
// the system counted them, so that every benchmark measures a program the same way.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvanel::bench {

struct MeasuredRun {
  double seconds = 0;
  long peakKilobytes = 0;
  int exitCode = -1;  // -1 when it could not be started or did not exit by itself
};

// Runs argv[0] with the rest as its arguments and waits for it. `prepareChild` runs in
// the new process just before the program replaces it (its environment, its output).
MeasuredRun RunMeasured(const std::vector<std::string>& argv,
                        const std::function<void()>& prepareChild = {});

}  // namespace orvanel::bench
