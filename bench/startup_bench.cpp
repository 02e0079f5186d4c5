// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the rfreg window on the offscreen platform: the time from starting
// the process to the window shown (rfreg prints "shown" from its first event-loop
// turn after show()) and the process's peak resident memory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Spawns the rfreg program kRuns times with --exit-when-shown on the offscreen platform. It times
// each run from the spawn to the moment a "shown" line reaches the child's stdout, and takes the
// child's peak resident memory from the resource usage that wait4 returns. StartOnce sets up the
// pipe, the environment and the arguments for one child. main stops at the first failed run, then
// prints the median time and the highest peak against their targets.
extern char** environ;

namespace {

// An odd count gives the median a single middle element: seven sorted times, index 3.
constexpr int kRuns = 7;
constexpr double kTargetMs = 400;
constexpr double kTargetMb = 120;

// ok is set only when the child printed "shown" and exited with status 0; a failed pipe or spawn
// leaves every field at its default.
struct Run {
  double shownMs = 0;
  double peakMb = 0;
  bool ok = false;
};

Run StartOnce(const char* program) {
  Run run;
  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout goes into the pipe, and its copy of the read end is closed, so only the
  // parent holds it.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // Offscreen comes first, and any inherited QT_QPA_PLATFORM entry is dropped, so the caller's own
  // setting cannot override it; 16 is the length of "QT_QPA_PLATFORM=".
  std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) env.emplace_back(*e);
  }
  std::vector<char*> envp;
  // envp points into the strings of env, which must outlive the posix_spawn call.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  std::string arg1 = "--exit-when-shown";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, read returns 0 once the child exits, which ends the loop
  // even if "shown" never came.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return run;
  }
  std::string seen;
  char buffer[256];
  ssize_t n = 0;
  // The whole collected text is searched, because "shown\n" may be split across two reads.
  while (seen.find("shown\n") == std::string::npos &&
         (n = read(out[0], buffer, sizeof buffer)) > 0) {
    seen.append(buffer, static_cast<size_t>(n));
  }
  // The time is taken when "shown" is seen, before waiting for the exit, so shutdown is not
  // counted.
  const auto shown = std::chrono::steady_clock::now();
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.ok =
      seen.find("shown\n") != std::string::npos && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.shownMs = std::chrono::duration<double, std::milli>(shown - start).count();
  run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
  return run;
}

}  // namespace

int main() {
  std::vector<Run> runs;
  for (int i = 0; i < kRuns; ++i) {
    Run run = StartOnce(RFREG_PROGRAM);
    // One failed run aborts the whole bench with exit code 1.
    if (!run.ok) {
      std::fprintf(stderr, "startup_bench: %s did not report its window\n", RFREG_PROGRAM);
      return 1;
    }
    runs.push_back(run);
  }
  std::vector<double> times;
  double peak = 0;
  for (const Run& r : runs) {
    times.push_back(r.shownMs);
    // Memory is the highest peak over all runs, not a median.
    peak = std::max(peak, r.peakMb);
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  std::printf("rfreg start-up, offscreen, %d runs (the first warms the file cache)\n", kRuns);
  std::printf(
      "  process start to window shown: median %.0f ms, min %.0f ms, max %.0f ms  (target < %.0f "
      "ms) %s\n",
      median, times.front(), times.back(), kTargetMs, median < kTargetMs ? "ok" : "MISSED");
  std::printf("  peak resident memory: %.1f MB  (target < %.0f MB) %s\n", peak, kTargetMb,
              peak < kTargetMb ? "ok" : "MISSED");
  return 0;
}
