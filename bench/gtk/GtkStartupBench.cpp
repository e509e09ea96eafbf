// Time from process start to the prompt window being mapped, on an X server of the
// benchmark's own (Xvfb), for orvanel opening report.xyz and, in the same run, for a
// minimal GTK 3 program showing the same widgets: what GTK itself costs. Each run is a
// number of rounds in which the two start one right after the other (which one goes
// first alternates from round to round), after one round that warms the file cache.
// A run's figure is the median over its rounds of each round's prompt / floor: the
// load of others on a shared machine comes and goes in phases of seconds, which the
// two programs of one round share, while the best time of each side over a run may
// come from different phases (the floor against a copy of itself gave 0.88x to 1.11x
// per run as best over best, 0.99x to 1.02x as this median). Goal: at most 1.10x on
// every run.
// Usage: gtk_bench [RUNS [ROUNDS]]   (default 3 runs of 21 rounds)
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMapTimeoutMs = 10000;

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int stdoutFd = -1) {
  std::vector<char*> args, settings;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& s : env) settings.push_back(const_cast<char*>(s.c_str()));
  settings.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd < 0) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), settings.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Xvfb on a display number it picks; the number, or -1.
int StartXvfb(pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
               "1280x1024x24", "-nolisten", "tcp"},
              {}, fds[1]);
  close(fds[1]);
  std::string number;
  pollfd wait = {fds[0], POLLIN, 0};
  char c;
  while (pid > 0 && poll(&wait, 1, 15000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
    number.push_back(c);
  close(fds[0]);
  return number.empty() ? -1 : std::atoi(number.c_str());
}

// Waits for the next top-level window to be mapped; false after the timeout.
bool WaitForMap(Display* display) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kMapTimeoutMs);
  while (Clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display)) return true;
    }
    pollfd wait = {ConnectionNumber(display), POLLIN, 0};
    poll(&wait, 1, 50);
  }
  return false;
}

// Milliseconds from spawning the program to its window being mapped; -1 on failure.
double TimeToWindow(Display* display, const std::vector<std::string>& argv,
                    const std::vector<std::string>& env) {
  const auto start = Clock::now();
  const pid_t pid = Spawn(argv, env);
  if (pid < 0) return -1;
  const bool mapped = WaitForMap(display);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XSync(display, True);  // the window's unmapping is not the next one's map
  return mapped ? ms : -1;
}

constexpr double kGoal = 1.10;

// One run: the median of its rounds' prompt / floor, and the best time of each side.
struct RunResult {
  double ratio = -1;
  double prompt = -1;
  double floor = -1;
};

double Best(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One run: a warming round, then `rounds` rounds with both programs, taking turns.
// Nothing when a window was not mapped in time.
std::optional<RunResult> MeasureRun(Display* display, int rounds,
                                    const std::vector<std::string>& prompt,
                                    const std::vector<std::string>& floor,
                                    const std::vector<std::string>& env) {
  std::vector<double> promptTimes, floorTimes, ratios;
  for (int i = 0; i <= rounds; ++i) {
    const bool floorFirst = i % 2 == 0;
    const double first = TimeToWindow(display, floorFirst ? floor : prompt, env);
    const double second = TimeToWindow(display, floorFirst ? prompt : floor, env);
    if (first < 0 || second < 0) return std::nullopt;
    if (i == 0) continue;  // the warming round
    floorTimes.push_back(floorFirst ? first : second);
    promptTimes.push_back(floorFirst ? second : first);
    ratios.push_back(promptTimes.back() / floorTimes.back());
  }
  return RunResult{Median(ratios), Best(promptTimes), Best(floorTimes)};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
  pid_t xvfb = -1;
  const int number = StartXvfb(xvfb);
  if (number < 0) {
    std::fprintf(stderr, "Xvfb did not start (install xvfb: scripts/install-deps.sh)\n");
    return 1;
  }
  const std::string displayName = ":" + std::to_string(number);
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) {
    std::fprintf(stderr, "cannot open %s\n", displayName.c_str());
    kill(xvfb, SIGTERM);
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  char folderTemplate[] = "/tmp/orvanel-gtk-bench-XXXXXX";
  const std::string folder = mkdtemp(folderTemplate);
  std::filesystem::create_directories(folder + "/data/Orvanel");
  const std::string file = folder + "/report.xyz";
  std::fclose(std::fopen(file.c_str(), "w"));
  const std::vector<std::string> env = {"DISPLAY=" + displayName,
                                        "NO_AT_BRIDGE=1",
                                        "GDK_BACKEND=x11",
                                        "HOME=" + folder,
                                        "PATH=/usr/bin:/bin",
                                        "ORVANEL_REGISTRY=" + folder + "/registry.db",
                                        "XDG_DATA_HOME=" + folder + "/data",
                                        "ORVANEL_INFO_SITE=http://127.0.0.1:9",
                                        "ORVANEL_DOWNLOAD_SITE=http://127.0.0.1:9"};

  std::printf(
      "process start to window mapped, Xvfb; %d runs of %d rounds, each run the median "
      "of its rounds' prompt / floor:\n",
      runs, rounds);
  std::vector<double> ratios;
  bool failed = false;
  for (int run = 1; run <= runs && !failed; ++run) {
    const std::optional<RunResult> result =
        MeasureRun(display, rounds, {ORVANEL_PROGRAM, file}, {ORVANEL_FLOOR_PROGRAM}, env);
    failed = !result;
    if (failed) break;
    ratios.push_back(result->ratio);
    std::printf(
        "  run %d: prompt / floor (minimal GTK 3 dialog) = %.2fx; best prompt %6.1f ms, "
        "best floor %6.1f ms\n",
        run, result->ratio, result->prompt, result->floor);
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  std::filesystem::remove_all(folder);
  if (failed) {
    std::fprintf(stderr, "a window was not mapped within %d ms\n", kMapTimeoutMs);
    return 1;
  }
  const double worst = *std::max_element(ratios.begin(), ratios.end());
  const double best = Best(ratios);
  std::printf("  prompt / floor = %.2fx worst, %.2fx best (goal <= %.2fx on every run): %s\n",
              worst, best, kGoal, worst <= kGoal ? "met" : "MISSED");
  return 0;
}
