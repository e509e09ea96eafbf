#include "online/HttpTransfer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "online/CurlLibrary.h"
#include "online/TransferLimits.h"
#include "platform/CodePage.h"
#include "platform/Diagnostics.h"
#include "platform/Files.h"
#include "platform/Settings.h"

namespace orvanel {
namespace {

// The receive buffer of a file download, as large as the curl tool's own.
constexpr long kDownloadBlockBytes = 100 * 1024;
// What a download gathers before it writes: a few hundred writes for an installer of
// hundreds of megabytes, not tens of thousands.
constexpr size_t kDownloadWriteBytes = 1 << 20;

// Only the answer that was asked for counts: a redirect (never followed) or an error
// status carries some other page, which must not be taken for the file or the text.
bool IsSuccessStatus(long status) { return status >= 200 && status <= 299; }

long ResponseStatus(const CurlLibrary& api, CURL* curl) {
  long status = 0;
  api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// Connection, stall and total time limits; a limit that fires fails the transfer.
void SetTimeLimits(const CurlLibrary& api, CURL* curl, long totalSeconds) {
  const TransferLimits& limits = CurrentTransferLimits();
  api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
  api.easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.slowestBytesPerSecond);
  api.easySetopt(curl, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
  api.easySetopt(curl, CURLOPT_TIMEOUT, totalSeconds);
}

// Web addresses only (no file://, no other protocol, whatever the address says), and an
// HTTPS site's certificate always verified, name included: against the system's
// authorities, or only those of the CA file that the "ca_file" setting names. A
// certificate that does not verify fails the transfer; nothing falls back to plain HTTP.
// Anything but CURLE_OK means the transfer must not run.
CURLcode SetTransportSecurity(const CurlLibrary& api, CURL* curl) {
  CURLcode result = api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  if (result == CURLE_OK) result = api.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  if (result == CURLE_OK) result = api.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::optional<std::string> caFile = Setting("ORVANEL_CA_FILE", "ca_file");
  if (result != CURLE_OK || !caFile || caFile->empty()) return result;
  result = api.easySetopt(curl, CURLOPT_CAINFO, caFile->c_str());
  // OpenSSL would also trust the system's certificate folder; Schannel has none
  // (CURLE_NOT_BUILT_IN) and with a CA file trusts only that file already.
  const CURLcode noFolder = api.easySetopt(curl, CURLOPT_CAPATH, nullptr);
  if (result == CURLE_OK && noFolder != CURLE_NOT_BUILT_IN) result = noFolder;
  return result;
}

// What every transfer shares, set up once its own options are: the address, the receiver
// of the answer, the time limits and the transport security; then the transfer runs.
CURLcode Perform(const CurlLibrary& api, CURL* curl, const std::string& address,
                 curl_write_callback receive, void* receiver, long totalSeconds) {
  api.easySetopt(curl, CURLOPT_URL, address.c_str());
  api.easySetopt(curl, CURLOPT_WRITEFUNCTION, receive);
  api.easySetopt(curl, CURLOPT_WRITEDATA, receiver);
  SetTimeLimits(api, curl, totalSeconds);
  const CURLcode result = SetTransportSecurity(api, curl);
  return result == CURLE_OK ? api.easyPerform(curl) : result;
}

// The URLs are plain ASCII, so the system's narrow charset gives the same bytes
// that any other conversion would.
std::string UrlBytes(const Text& url) { return platform::WideToAnsi(url); }

// How a text fetch or a download ended.
struct Outcome {
  CURLcode result = CURLE_OK;
  long status = 0;
  bool tooLarge = false;
};

// Why the transfer did not bring what was asked for; empty when it did.
std::string FailureReason(const CurlLibrary& api, const Outcome& outcome) {
  if (outcome.tooLarge) return "the answer is larger than allowed";
  if (outcome.status != 0 && !IsSuccessStatus(outcome.status))
    return "the site answered with status " + std::to_string(outcome.status);
  if (outcome.result != CURLE_OK) return api.easyStrerror(outcome.result);
  if (!IsSuccessStatus(outcome.status)) return "no HTTP answer came";
  return std::string();
}

void ReportFailureReason(const std::string& address, const std::string& reason) {
  platform::Diagnose(address + ": " + reason);
}

// One line through the diagnostics channel for a transfer that failed; true when it did.
bool ReportFailure(const CurlLibrary& api, const std::string& address, const Outcome& outcome) {
  const std::string reason = FailureReason(api, outcome);
  if (reason.empty()) return false;
  ReportFailureReason(address, reason);
  return true;
}

// libcurl for a transfer to `address`; null, the transfer failed and told through the
// diagnostics channel, when it cannot be had.
const CurlLibrary* CurlFor(const std::string& address) {
  std::string whyNot;
  const CurlLibrary* api = LoadCurlLibrary(whyNot);
  if (!api) ReportFailureReason(address, whyNot);
  return api;
}

// What a receiver needs: the transfer (for its status), a byte budget and where to put
// the bytes. Returning less than it was given makes libcurl fail the transfer, which is
// how a refused status or an answer over budget ends it at once.
struct Receiver {
  const CurlLibrary* api = nullptr;
  CURL* curl = nullptr;
  int64_t maxBytes = 0;
  int64_t received = 0;
  bool tooLarge = false;

  // False when these bytes must not be kept.
  bool Accept(size_t bytes) {
    if (!IsSuccessStatus(ResponseStatus(*api, curl))) return false;
    received += static_cast<int64_t>(bytes);
    tooLarge = received > maxBytes;
    return !tooLarge;
  }
};

struct TextReceiver : Receiver {
  std::string text;
};

size_t ReceiveText(char* data, size_t size, size_t count, void* receiver) {
  auto& text = *static_cast<TextReceiver*>(receiver);
  if (!text.Accept(size * count)) return 0;
  text.text.append(data, size * count);
  return size * count;
}

// A download's file and what it gathered for it: the receiver is handed a few kilobytes
// at a time, which are written out a mebibyte at a time.
struct FileReceiver : Receiver {
  std::FILE* file = nullptr;
  std::unique_ptr<char[]> gathered{new char[kDownloadWriteBytes]};
  size_t gatheredBytes = 0;

  bool WriteGathered() {
    const size_t bytes = std::exchange(gatheredBytes, 0);
    return std::fwrite(gathered.get(), 1, bytes, file) == bytes;
  }
};

size_t ReceiveIntoFile(char* data, size_t size, size_t count, void* receiver) {
  auto& file = *static_cast<FileReceiver*>(receiver);
  const size_t bytes = size * count;
  if (!file.Accept(bytes)) return 0;
  if (file.gatheredBytes + bytes > kDownloadWriteBytes && !file.WriteGathered()) return 0;
  if (bytes >= kDownloadWriteBytes) return std::fwrite(data, 1, bytes, file.file);
  std::memcpy(file.gathered.get() + file.gatheredBytes, data, bytes);
  file.gatheredBytes += bytes;
  return bytes;
}

// A report's answer is of no use, but goes to standard output, as much of it as a text
// answer may hold; whatever its status. It is the site's text on the user's terminal:
// control characters other than line ends and tabs (escape sequences that could move
// the cursor, retitle the window or feed input back) are left out.
size_t ReceiveReportAnswer(char* data, size_t size, size_t count, void* receiver) {
  auto& answer = *static_cast<Receiver*>(receiver);
  answer.received += static_cast<int64_t>(size * count);
  if (answer.received > answer.maxBytes) return 0;
  std::string shown;
  shown.reserve(size * count);
  for (size_t i = 0; i < size * count; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c >= 0x20 ? c != 0x7F : (c == '\n' || c == '\r' || c == '\t')) shown.push_back(static_cast<char>(c));
  }
  if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size()) return 0;
  return size * count;
}

// The progress window of the download in progress and the last position it was
// given: the bar only moves when the whole percentage changes, so only changes
// are sent, and the transfer does not wait on the window for every block.
struct ProgressReport {
  platform::ui::ProgressWindow* window = nullptr;
  int lastPosition = -1;
};

int ReportProgress(void* report, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto& progress = *static_cast<ProgressReport*>(report);
  // Division first, then truncation: 29 of 100 bytes shows 28. An unknown total shows 0.
  int position = 0;
  if (total > 0) {
    position = static_cast<int>(static_cast<double>(now) / static_cast<double>(total) * 100.0);
  }
  if (progress.window && position != progress.lastPosition) {
    progress.lastPosition = position;
    progress.window->SetPosition(position);
  }
  return 0;
}

// The file a download writes, empty. A new or empty file is opened as it is: truncating
// a file, even an empty one, makes ext4 write all of it out to the disk when it is closed
// (its guard for files rewritten in place), which would cost a large download most of
// its speed. Only a file with something in it is cut.
std::FILE* OpenDownloadDestination(const Text& destination) {
  if (std::FILE* existing = platform::OpenFile(destination, "r+b")) {
    if (std::fseek(existing, 0, SEEK_END) == 0 && std::ftell(existing) == 0) return existing;
    std::fclose(existing);
  }
  return platform::OpenFile(destination, "wb");
}

}  // namespace

void HttpPing(const Text& url) {
  const std::string address = UrlBytes(url);
  const CurlLibrary* api = CurlFor(address);
  if (!api) return;
  CURL* curl = api->easyInit();
  if (!curl) return;
  Receiver answer{api, curl, static_cast<int64_t>(CurrentTransferLimits().textMaxBytes)};
  const CURLcode result = Perform(*api, curl, address, ReceiveReportAnswer, &answer,
                                  CurrentTransferLimits().textTotalSeconds);
  std::fflush(stdout);
  if (result != CURLE_OK)
    platform::ReportDiagnostic(std::string("curl_easy_perform() failed: ") +
                               api->easyStrerror(result));
  api->easyCleanup(curl);
}

std::optional<std::string> HttpGetText(const Text& url) {
  const std::string address = UrlBytes(url);
  const CurlLibrary* api = CurlFor(address);
  if (!api) return std::nullopt;
  const TransferLimits& limits = CurrentTransferLimits();
  TextReceiver receiver;
  Outcome outcome{CURLE_FAILED_INIT};
  if (CURL* curl = api->easyInit()) {
    receiver.api = api;
    receiver.curl = curl;
    receiver.maxBytes = static_cast<int64_t>(limits.textMaxBytes);
    // An answer that declares itself too long is refused before its body comes.
    api->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.textMaxBytes));
    outcome.result =
        Perform(*api, curl, address, ReceiveText, &receiver, limits.textTotalSeconds);
    outcome.status = ResponseStatus(*api, curl);
    outcome.tooLarge = receiver.tooLarge || outcome.result == CURLE_FILESIZE_EXCEEDED;
    api->easyCleanup(curl);
  }
  // The text fetch alone releases libcurl's library-wide state when it ends (the next
  // easyInit sets it up again); a ping and a download leave it set up for the run.
  api->globalCleanup();
  // A part of an answer is no answer: "12" cut from "120" would be read as a version.
  if (ReportFailure(*api, address, outcome)) return std::nullopt;
  return std::move(receiver.text);
}

bool HttpDownloadFile(const Text& url, const Text& destination,
                      platform::ui::ProgressWindow* progress) {
  FileReceiver receiver;  // first: its buffer is the one thing here that may throw
  const std::string address = UrlBytes(url);
  const CurlLibrary* api = CurlFor(address);
  if (!api) return false;
  CURL* curl = api->easyInit();
  if (!curl) return false;
  std::FILE* file = OpenDownloadDestination(destination);
  if (!file) {
    api->easyCleanup(curl);
    return false;
  }
  const TransferLimits& limits = CurrentTransferLimits();
  receiver.api = api;
  receiver.curl = curl;
  receiver.maxBytes = limits.downloadMaxBytes;
  receiver.file = file;
  ProgressReport report{progress};
  api->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
  api->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, ReportProgress);
  api->easySetopt(curl, CURLOPT_XFERINFODATA, &report);
  api->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                  static_cast<curl_off_t>(limits.downloadMaxBytes));
  // Large blocks: an installer of many megabytes then costs a few thousand calls
  // of the receiver, not tens of thousands.
  api->easySetopt(curl, CURLOPT_BUFFERSIZE, kDownloadBlockBytes);
  Outcome outcome;
  outcome.result = Perform(*api, curl, address, ReceiveIntoFile, &receiver,
                           limits.downloadTotalSeconds);
  outcome.status = ResponseStatus(*api, curl);
  outcome.tooLarge = receiver.tooLarge || outcome.result == CURLE_FILESIZE_EXCEEDED;
  api->easyCleanup(curl);
  // A file whose last bytes could not be written out is no complete download either.
  const bool written = receiver.WriteGathered();
  const bool closed = std::fclose(file) == 0;
  if (ReportFailure(*api, address, outcome)) return false;
  return written && closed;
}

}  // namespace orvanel
