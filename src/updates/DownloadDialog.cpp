#include "updates/DownloadDialog.h"

#include <exception>
#include <string>

#include "common/DataFiles.h"
#include "online/HttpTransfer.h"
#include "platform/DataFolder.h"
#include "platform/Diagnostics.h"
#include "platform/Files.h"
#include "platform/Ui.h"
#include "platform/WorkerThread.h"

namespace orvanel {
namespace {

// The caption of the update dialog's window.
const Text kCaption = u"Orvanel Update";

// What the worker needs, written on the calling thread before the worker starts and
// only read by it afterwards.
struct DownloadState {
  bool running = false;
  Text url;
  Text tmpPath;
  Text targetPath;
  bool replaced = false;  // written by the worker, read after it has been joined
};

DownloadState& State() {
  static DownloadState state;
  return state;
}

// Says why a download stopped in an exception. Nothing may leave the worker, not even
// when the line itself cannot be made for want of memory: the failed result remains.
void ReportStopped(const Text& url, const std::exception& error) noexcept {
  try {
    platform::Diagnose("the download of " + WideToUtf8(url) +
                       " stopped: " + error.what());
  } catch (const std::exception&) {
  }
}

// The worker's body. Whatever happens, the window is closed at the end, so the
// dialog never outlives the transfer.
void DownloadAndReplace(platform::ui::ProgressWindow& window) {
  DownloadState& state = State();
  try {
    if (HttpDownloadFile(state.url, state.tmpPath, &window))
      state.replaced = platform::ReplaceFile(state.tmpPath, state.targetPath);
  } catch (const std::exception& error) {
    // Out of memory or the like inside the transfer: it counts as failed, and is the
    // one failure the transfer has not told of itself.
    ReportStopped(state.url, error);
  }
  // What a failed download left (a part of the file, or all of a file that could not
  // take the target's place) is of no use, and the next download starts afresh.
  if (!state.replaced) platform::RemoveFile(state.tmpPath);
  window.Close();
}

}  // namespace

bool RunDownloadDialog(const Text& url, const Text& fileName) {
  DownloadState& state = State();
  if (state.running) return false;
  state.running = true;
  state.url = url;
  // A file of this download's own: another download, or something in its place, is
  // never written through.
  state.tmpPath = platform::CreateUniqueFile(StoredDataFolderPath() + kTemporaryFileName);
  state.targetPath = StoredDataFolderPath() + fileName;
  state.replaced = false;

  platform::WorkerThread worker;
  platform::ui::RunProgressWindow(kCaption, [&worker](platform::ui::ProgressWindow& window) {
    // No thread for the transfer: nothing is downloaded, the window closes again.
    if (!worker.Start([&window] { DownloadAndReplace(window); })) window.Close();
  });
  worker.Join();

  state.running = false;
  return state.replaced;
}

}  // namespace orvanel
