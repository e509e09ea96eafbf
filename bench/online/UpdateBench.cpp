// The update path from the user's "Yes" to the installer's start: Orvanel, run as an
// unprivileged user in the process tests' setting (the pkexec stand-in granting, the
// administrator's folders of a test's own), downloads a signed release of MEBIBYTES from a
// loopback site, hands it to its elevated copy, which verifies it and starts it. The
// floor is `curl -o` of the same installer URL from the same site. The clock starts when
// the update question is asked (its answer is already waiting on standard input) and stops
// when the installer, a short shell script padded to the full size, has started and left
// its mark. Rounds alternate between the two; the best of each counts.
// Usage: update_bench [MEBIBYTES] [ROUNDS]   (default 256 and 9; must run as root, which
// the stand-in's mounts need)
#include <httplib.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProgramFixture.h"
#include "SigningKey.h"

extern char** environ;

namespace orvanel::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoal = 1.25;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// A request to the site and when it came.
struct Request {
  std::string path;
  Clock::time_point at;
};

// The site of one release: every file served from memory as it is, the installer
// without a copy per request. It notes when each request came.
class ReleaseSite {
 public:
  explicit ReleaseSite(std::map<std::string, std::string> files) : files_(std::move(files)) {
    server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back({request.path, Clock::now()});
      return httplib::Server::HandlerResponse::Unhandled;
    });
    for (const auto& [name, bytes] : files_) {
      const std::string* body = &bytes;
      server_.Get("/" + name, [body](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            body->size(), "application/octet-stream",
            [body](size_t offset, size_t length, httplib::DataSink& sink) {
              return sink.write(body->data() + offset, std::min(length, body->size() - offset));
            });
      });
    }
    // The usage report and the catalogue check find nothing to do.
    server_.Get("/analytics/analytics.php",
                [](const httplib::Request&, httplib::Response& response) {
                  response.set_content("", "text/plain");
                });
    server_.Get("/data_version.txt", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("0", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ReleaseSite() {
    server_.stop();
    thread_.join();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The requests since the last call.
  std::vector<Request> TakeRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(requests_, {});
  }

 private:
  std::map<std::string, std::string> files_;
  std::mutex mutex_;
  std::vector<Request> requests_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// One update, in seconds from the question: when the download was done (the manifest
// is asked for), when the elevated copy checked the site (its own look at
// software_version.txt, after the manifest), and when the installer started. Negative
// `started` when the update did not start it.
struct UpdateTimes {
  double downloaded = 0;
  double elevatedChecked = 0;
  double started = -1;
};

// The phases of an update from the site's requests after the question.
void ReadPhases(const std::vector<Request>& requests, Clock::time_point asked, UpdateTimes& times) {
  bool manifest = false;
  int versionChecks = 0;
  for (const Request& request : requests) {
    if (request.at < asked) continue;
    if (request.path == "/update-manifest.txt" && !manifest) {
      manifest = true;
      times.downloaded = Seconds(asked, request.at);
    } else if (manifest && request.path == "/software_version.txt" && ++versionChecks == 2) {
      times.elevatedChecked = Seconds(asked, request.at);
    }
  }
}

// The process tests' setting for the runs: the user's data folder, the administrator's
// settings naming the site and the update key, and elevation granted.
class UpdateSetting : public ProgramFixture {
 public:
  UpdateSetting() {
    std::filesystem::create_directories(DataFolder());
    if (chown(DataFolder().c_str(), kNobody, kNobody) != 0)
      throw std::runtime_error("cannot give the data folder to the user");
    GrantElevation();
    WriteFile(dir_ / "report.xyz", "data");
  }

  // The site and the update key, for the user's process and for the elevated copy.
  void UseSite(const std::string& site, const SigningKey& publisher) {
    UseSites(site, site);
    WriteSystemSettings("info_site=" + site + "\ndownload_site=" + site +
                            "\nregistry=" + (dir_ / "system.db") + "\n",
                        publisher.PublicKeyFile());
  }

  std::string Folder() const { return dir_.path(); }
  std::string StartRecord() const { return dir_ / "installer-started"; }

  // One update through `site`.
  UpdateTimes TimeUpdate(ReleaseSite& site) {
    std::filesystem::remove(StartRecord());
    std::filesystem::remove(dir_ / "pkexec.log");
    std::atomic<bool> asked{false};
    Clock::time_point askedAt{};
    RunOptions options;
    options.runAsUser = kNobody;
    // The prompt for report.xyz is closed, the update accepted.
    options.input = "q\ny\n";
    options.onOutput = [&](const std::string&, const std::string& err) {
      if (!asked && err.find("[y/N] ") != std::string::npos) {
        askedAt = Clock::now();
        asked = true;
      }
    };
    // The mark is waited for on the folder's events, so that the waiting takes no
    // processor time from the update.
    const int events = inotify_init1(IN_CLOEXEC);
    if (events < 0 || inotify_add_watch(events, dir_.path().c_str(), IN_CREATE) < 0)
      throw std::runtime_error("cannot watch " + dir_.path());
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    Clock::time_point startedAt{};  // written by the watcher before `started`
    std::thread watcher([&] {
      alignas(inotify_event) char buffer[4096];
      while (!stop) {
        pollfd ready{events, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        const ssize_t n = read(events, buffer, sizeof buffer);
        const Clock::time_point now = Clock::now();
        for (ssize_t at = 0; at < n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          if (event->len > 0 && dir_ / event->name == StartRecord() && asked) {
            startedAt = now;
            started = true;
            return;
          }
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
    });
    site.TakeRequests();
    const RunResult result = RunOrvanel({dir_ / "report.xyz"}, options);
    // The installer starts detached; its mark may come after the run has ended.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!started && Clock::now() < deadline && asked)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    watcher.join();
    close(events);
    RemoveRunFolders();
    UpdateTimes times;
    if (result.exitCode != 0 || !asked || !started) {
      std::fprintf(stderr, "the update did not start its installer (exit %d):\n%s\n",
                   result.exitCode, result.err.c_str());
      return times;
    }
    ReadPhases(site.TakeRequests(), askedAt, times);
    times.started = Seconds(askedAt, startedAt);
    return times;
  }

 private:
  void TestBody() override {}

  // The folders the elevated copy kept for the installers it started.
  void RemoveRunFolders() const {
    const std::string elevated = SystemStateFolder() + "/elevated";
    if (!std::filesystem::exists(elevated)) return;
    for (const auto& entry : std::filesystem::directory_iterator(elevated))
      std::filesystem::remove_all(entry.path());
  }
};

// Seconds for `curl -s -o file url`, or a negative number when it failed.
double TimeCurl(const std::string& url, const std::string& file) {
  std::filesystem::remove(file);
  const char* argv[] = {"curl", "-s", "-o", file.c_str(), url.c_str(), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = Seconds(start, Clock::now());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// A shell script that leaves its mark and ends, padded to `length` bytes after its end.
std::string PaddedInstaller(const std::string& record, size_t length) {
  std::string installer = "#!/bin/sh\n: > '" + record + "'\nexit 0\n";
  installer.reserve(length);
  for (size_t i = installer.size(); i < length; ++i)
    installer.push_back(static_cast<char>(i * 131 % 251));
  return installer;
}

int Main(long mebibytes, int rounds) {
  if (geteuid() != 0) {
    std::fprintf(stderr,
                 "update bench: needs root (the pkexec stand-in is mounted for each run)\n");
    return 1;
  }
  const auto publisher = std::make_unique<SigningKey>(SigningKey::Rsa(2048));
  // The installer names the setting's record, so the setting comes before the site.
  const auto setting = std::make_unique<UpdateSetting>();
  const auto site = std::make_unique<ReleaseSite>(
      SignRelease(PaddedInstaller(setting->StartRecord(), static_cast<size_t>(mebibytes) << 20),
                  "0.3", *publisher));
  setting->UseSite(site->Base(), *publisher);
  const std::string curlFile = setting->Folder() + "/curl.out";

  double bestCurl = 1e300;
  UpdateTimes best;
  best.started = 1e300;
  // Each side starts with the other's hundreds of megabytes already on disk, not being
  // written out while it runs.
  const auto timeCurl = [&] {
    sync();
    return TimeCurl(site->Base() + "/installer.exe", curlFile);
  };
  const auto timeUpdate = [&] {
    sync();
    return setting->TimeUpdate(*site);
  };
  for (int round = 0; round < rounds; ++round) {
    double curl = 0;
    UpdateTimes orvanel;
    if (round % 2 == 0) {
      curl = timeCurl();
      orvanel = timeUpdate();
    } else {
      orvanel = timeUpdate();
      curl = timeCurl();
    }
    std::filesystem::remove(curlFile);
    if (curl < 0 || orvanel.started < 0) {
      std::fprintf(stderr, "round %d failed\n", round + 1);
      return 1;
    }
    bestCurl = std::min(bestCurl, curl);
    if (orvanel.started < best.started) best = orvanel;
  }
  const double bestOrvanel = best.started;
  const double ratio = bestOrvanel / bestCurl;
  std::printf(
      "update of a %ld MiB installer from loopback, from \"Yes\" to its start, best of %d\n",
      mebibytes, rounds);
  std::printf("  curl -o (floor):   %8.3f s\n", bestCurl);
  std::printf("  Orvanel update:    %8.3f s\n", bestOrvanel);
  std::printf("    download:                          %8.3f s\n", best.downloaded);
  std::printf("    manifest, elevation, site check:   %8.3f s\n",
              best.elevatedChecked - best.downloaded);
  std::printf("    copy, hash, verification, start:   %8.3f s\n",
              bestOrvanel - best.elevatedChecked);
  std::printf("  update / floor = %.2fx (goal <= %.2fx) %s\n", ratio, kGoal,
              ratio <= kGoal ? "met" : "NOT MET");
  return 0;
}

}  // namespace
}  // namespace orvanel::test

int main(int argc, char** argv) {
  const long mebibytes = argc > 1 ? std::atol(argv[1]) : 256;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  // The support code finds the programs in the build folder, as under ctest.
  setenv("ORVANEL_BUILD_DIR", ORVANEL_BUILD_DIR, 0);
  try {
    return orvanel::test::Main(mebibytes, rounds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "update bench: %s\n", error.what());
    return 1;
  }
}
