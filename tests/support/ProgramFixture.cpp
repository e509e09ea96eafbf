#include "ProgramFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace orvanel::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// mkdir's mode passes through the umask; the runs as another user need the real one.
void MakeFolder(const std::string& path, mode_t mode) {
  mkdir(path.c_str(), mode);
  if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("cannot create " + path);
}

}  // namespace

std::vector<std::string> LinesBesidesFailedSiteRequests(const std::string& err) {
  const std::string siteRequest = std::string("orvanel: ") + kNoSite + "/";
  std::vector<std::string> lines;
  for (const std::string& line : Lines(err)) {
    if (line.rfind("curl_easy_perform() failed", 0) != 0 && line.rfind(siteRequest, 0) != 0)
      lines.push_back(line);
  }
  return lines;
}

ProgramFixture::ProgramFixture() : store_("ORVANEL_REGISTRY", StorePath()) {
  MakeFolder(dir_.path(), 0777);  // the runs as another user write their records here
  MakeFolder(DataHome(), 0777);
  for (const char* folder : {"bin", "config", "no-applications", "etc", "var"})
    MakeFolder(dir_ / folder, 0755);
  if (geteuid() != 0)
    throw std::runtime_error("the process tests need root: they mount stand-ins for each run");
  // Where the test's own folders are mounted for each run.
  for (const char* point : {"/etc/orvanel", "/var/lib/orvanel"}) mkdir(point, 0755);
  // pkexec is setuid root, as the real one is.
  const std::string pkexec = StandInPath("pkexec");
  std::filesystem::copy_file(ProgramPath("pkexec-standin"), pkexec);
  if (chown(pkexec.c_str(), 0, 0) != 0 || chmod(pkexec.c_str(), 04755) != 0)
    throw std::runtime_error("cannot make " + pkexec + " setuid root");
  AddStandIn("xdg-open");
  WriteSystemSettings("");
}

void ProgramFixture::GrantElevation(const std::string& tamper) {
  WriteFile(dir_ / "grant", "");
  if (!tamper.empty()) WriteFile(dir_ / "tamper", tamper);
}

void ProgramFixture::RefuseElevation(int status) {
  std::filesystem::remove(dir_ / "grant");
  WriteFile(dir_ / "refuse", std::to_string(status));
}

void ProgramFixture::RemovePkexecRights() {
  if (chmod(StandInPath("pkexec").c_str(), 0600) != 0)
    throw std::runtime_error("cannot take the rights of " + StandInPath("pkexec"));
}

void ProgramFixture::WriteSystemSettings(const std::string& conf, const std::string& updateKeyFile) {
  // An elevated copy leaves the desktop alone (and would use the runs' empty one, never
  // the machine's) unless the test names a desktop setting of its own.
  const std::string desktop = conf.find("desktop") == std::string::npos
                                  ? "desktop=off\ndesktop_data=" + (dir_ / "no-applications") + "\n"
                                  : "";
  WriteFile(dir_ / "etc/orvanel.conf", conf + desktop);
  chmod((dir_ / "etc/orvanel.conf").c_str(), 0644);
  if (!updateKeyFile.empty()) {
    WriteFile(dir_ / "etc/update-key.pem", ReadFile(updateKeyFile));
    chmod((dir_ / "etc/update-key.pem").c_str(), 0644);
  }
}

bool ProgramFixture::RunsAsRoot() { return geteuid() == 0; }

void ProgramFixture::CreateDataFolder() const { MakeFolder(DataFolder(), 0777); }

void ProgramFixture::UseSites(const std::string& info, const std::string& download) {
  infoSite_ = info;
  downloadSite_ = download;
}

RunResult ProgramFixture::RunOrvanel(const std::vector<std::string>& arguments,
                                     RunOptions options) {
  return RunProgram("orvanel", arguments, std::move(options));
}

RunResult ProgramFixture::RunOrvanel(const std::vector<std::string>& arguments,
                                     const std::string& input) {
  RunOptions options;
  options.input = input;
  return RunOrvanel(arguments, options);
}

RunResult ProgramFixture::RunProgram(const std::string& name,
                                     const std::vector<std::string>& arguments,
                                     RunOptions options) {
  std::vector<std::string> argv = {ProgramPath(name)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  options.env.emplace("ORVANEL_REGISTRY", StorePath());
  options.env.emplace("XDG_DATA_HOME", DataHome());
  // No installed application is known unless a test installs one here.
  options.env.emplace("XDG_DATA_DIRS", dir_ / "no-applications");
  options.env.emplace("XDG_CONFIG_HOME", dir_ / "config");
  // The desktop does not follow the registration unless a test is about that.
  options.env.emplace("ORVANEL_DESKTOP", "off");
  options.env.emplace("ORVANEL_FRONTEND", "terminal");
  options.env.emplace("ORVANEL_INFO_SITE", infoSite_);
  options.env.emplace("ORVANEL_DOWNLOAD_SITE", downloadSite_);
  options.env.emplace("PATH", (dir_ / "bin") + ":/usr/bin:/bin");
  options.env.emplace("ORVANEL_TEST_PKEXEC_DIR", dir_.path());
  options.bindMounts.emplace_back(StandInPath("pkexec"), "/usr/bin/pkexec");
  // The administrator's folders of every run are the test's own.
  options.bindMounts.emplace_back(dir_ / "etc", "/etc/orvanel");
  options.bindMounts.emplace_back(dir_ / "var", "/var/lib/orvanel");
  // Nothing of the test's own session reaches the run.
  for (const char* name : {"PKEXEC_UID", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
    options.unsetEnv.push_back(name);
  RunResult result = test::Run(argv, options);
  if (result.exitCode == 125 && result.err.empty())
    throw std::runtime_error("cannot mount the pkexec stand-in and the test's system folders");
  return result;
}

void ProgramFixture::AddStandIn(const std::string& name) {
  WriteFile(StandInPath(name), "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + RecordOf(name) + "'\n");
  if (chmod(StandInPath(name).c_str(), 0755) != 0)
    throw std::runtime_error("cannot make " + StandInPath(name) + " executable");
}

std::vector<std::string> ProgramFixture::Calls(const std::string& standIn, size_t expected,
                                               std::chrono::milliseconds wait) const {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::vector<std::string> calls = Lines(ReadFile(RecordOf(standIn)));
  while (calls.size() < expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    calls = Lines(ReadFile(RecordOf(standIn)));
  }
  return calls;
}

}  // namespace orvanel::test
