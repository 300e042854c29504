#include "platform/sdk/AnalyticsEventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace fs = std::filesystem;

namespace rb {
namespace {

constexpr const char* kIdFile = "analytics_distinct_id";
constexpr const char* kOutbox = "events-outbox.jsonl";
constexpr const char* kAckFile = "events-outbox.ack";

std::string randomHex(int bytes) {
  std::random_device rd;
  std::string out;
  static const char* digits = "0123456789abcdef";
  for (int i = 0; i < bytes; ++i) {
    unsigned v = rd() & 0xFFu;
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

int openAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

std::chrono::milliseconds millis(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(std::max(0.0, seconds) * 1000.0));
}

}  // namespace

AnalyticsEventLog::AnalyticsEventLog(AnalyticsEventLogConfig config) : config_(std::move(config)) {
  std::error_code ec;
  if (config_.folder.empty()) config_.folder.push_back('.');  // assigning "." trips a false -Wrestrict at -O3
  fs::create_directories(config_.folder, ec);
  if (ec) log::error("analytics: cannot create ", config_.folder, ": ", ec.message());
  loadDistinctId();
  if (!config_.endpointUrl.empty()) startUploader();
}

AnalyticsEventLog::~AnalyticsEventLog() {
  if (uploadThread_.joinable()) {
    {
      std::lock_guard lk(mu_);
      stop_ = true;
      // Cuts a post that is waiting on a silent server, so quitting never hangs on the network.
      if (client_) static_cast<httplib::Client*>(client_)->stop();
    }
    cv_.notify_all();
    uploadThread_.join();
  }
  if (dayFd_ >= 0) ::close(dayFd_);
  if (outboxFd_ >= 0) ::close(outboxFd_);
}

void AnalyticsEventLog::loadDistinctId() {
  fs::path p = fs::path(config_.folder) / kIdFile;
  std::ifstream in(p);
  std::string id;
  if (in && std::getline(in, id) && id.size() >= 16 &&
      std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    distinctId_ = id;
    return;
  }
  distinctId_ = randomHex(16);
  createdId_ = true;
  // Written beside and renamed so a kill mid-write never leaves half an id.
  fs::path tmp = p;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << distinctId_ << "\n";
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  if (ec) log::warn("analytics: cannot store the distinct id: ", ec.message());
}

std::string AnalyticsEventLog::dayFilePath(const LocalDateTime& day) const {
  char name[40];
  std::snprintf(name, sizeof name, "events-%04d-%02d-%02d.jsonl", day.year, day.month, day.day);
  return (fs::path(config_.folder) / name).string();
}

bool AnalyticsEventLog::openDayFile(const LocalDateTime& now) {
  int64_t day = now.dayNumber();
  if (dayFd_ >= 0 && day == dayNumber_) return true;
  if (dayFd_ >= 0) ::close(dayFd_);
  const std::string path = dayFilePath(now);
  // Read and write: the last byte is looked at below (appends still go to the end).
  dayFd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  dayNumber_ = day;
  if (dayFd_ < 0) {
    if (!reportedWriteError_) {
      reportedWriteError_ = true;
      log::error("analytics: cannot open ", path, ": ", std::strerror(errno));
    }
    return false;
  }
  // A record an earlier run could not finish (the disk filled) is ended first, so the next one
  // starts a line of its own instead of gluing two records into one broken line.
  struct stat st {};
  char last = '\n';
  if (::fstat(dayFd_, &st) == 0 && st.st_size > 0 && ::pread(dayFd_, &last, 1, st.st_size - 1) == 1 && last != '\n') {
    log::warn("analytics: ", path, " ends inside a record; ending its line");
    endTornLine(dayFd_);
  }
  return true;
}

bool AnalyticsEventLog::endTornLine(int fd) {
  // Appending the newline needs one byte more; on a full disk (or at the file-size limit) the
  // record's last byte makes room for it instead.
  if (::write(fd, "\n", 1) == 1) return true;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size == 0 || ::ftruncate(fd, st.st_size - 1) != 0) return false;
  return ::write(fd, "\n", 1) == 1;
}

bool AnalyticsEventLog::writeAll(int fd, std::string_view data, size_t& written) {
  written = 0;
  while (written < data.size()) {
    ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (!reportedWriteError_) {
        reportedWriteError_ = true;
        if (written > 0) {
          log::error("analytics: event log write cut short after ", written, " of ", data.size(),
                     " bytes: ", std::strerror(errno));
        } else {
          log::error("analytics: event log write failed: ", std::strerror(errno));
        }
      }
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

bool AnalyticsEventLog::append(std::string_view channel, std::string_view type, std::string_view event,
                               const nlohmann::ordered_json& properties, bool upload) {
  LocalDateTime now = Clock::now();
  nlohmann::ordered_json rec;
  rec["time"] = formatDateTime(now);
  rec["distinct_id"] = distinctId_;
  rec["channel"] = channel;
  rec["type"] = type;
  if (!event.empty()) rec["event"] = event;
  rec["properties"] = properties;
  // Invalid UTF-8 from a caller is replaced rather than throwing out of the frame.
  std::string line = rec.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  line += '\n';

  size_t written = 0;
  bool ok = openDayFile(now) && writeAll(dayFd_, line, written);
  // Part of the record is in the day file: its line is ended so that the next record stays
  // whole (the part itself is no valid record, and readers skip it).
  if (!ok && written > 0 && !endTornLine(dayFd_)) log::error("analytics: cannot end the cut-short record's line");
  if (upload && uploadThread_.joinable()) {
    std::lock_guard lk(mu_);
    if (outboxFd_ >= 0 && writeAll(outboxFd_, line, written)) {
      outboxSize_ += static_cast<int64_t>(line.size());
      ++pending_;
      if (pending_ >= config_.batchSize) {
        kick_ = true;
        cv_.notify_all();
      }
    } else if (outboxFd_ >= 0 && written > 0 && ::ftruncate(outboxFd_, outboxSize_) != 0) {
      // The outbox keeps whole lines only, as the uploader reads it by offsets.
      log::error("analytics: cannot cut a torn record off the outbox");
    }
  }
  return ok;
}

void AnalyticsEventLog::flush() {
  if (dayFd_ >= 0) ::fdatasync(dayFd_);
  if (uploadThread_.joinable()) {
    std::lock_guard lk(mu_);
    kick_ = true;
    cv_.notify_all();
  }
}

int64_t AnalyticsEventLog::pendingUploads() const {
  std::lock_guard lk(mu_);
  return pending_;
}

void AnalyticsEventLog::startUploader() {
  const std::string& url = config_.endpointUrl;
  auto sep = url.find("://");
  if (sep == std::string::npos) {
    log::error("analytics: upload endpoint is not a URL, uploads are off");
    return;
  }
  scheme_ = url.substr(0, sep);
  if (scheme_ != "http" && scheme_ != "https") {
    log::error("analytics: upload endpoint must be http or https, uploads are off");
    return;
  }
  auto slash = url.find('/', sep + 3);
  hostPort_ = url.substr(sep + 3, slash == std::string::npos ? std::string::npos : slash - sep - 3);
  path_ = slash == std::string::npos ? "/" : url.substr(slash);
  if (hostPort_.empty()) {
    log::error("analytics: upload endpoint has no host, uploads are off");
    return;
  }

  std::string outbox = (fs::path(config_.folder) / kOutbox).string();
  outboxFd_ = openAppend(outbox);
  if (outboxFd_ < 0) {
    log::error("analytics: cannot open the upload outbox: ", std::strerror(errno));
    return;
  }
  struct stat st {};
  if (::fstat(outboxFd_, &st) == 0) outboxSize_ = st.st_size;
  {
    std::ifstream ack(fs::path(config_.folder) / kAckFile);
    int64_t off = 0;
    if (ack >> off && off >= 0 && off <= outboxSize_) ackOffset_ = off;
  }
  // Count what the last run left unacknowledged, and drop a torn last line if a kill cut one.
  {
    std::ifstream in(outbox, std::ios::binary);
    in.seekg(ackOffset_);
    std::string line;
    int64_t wholeEnd = ackOffset_;
    while (std::getline(in, line) && !in.eof()) {
      ++pending_;
      wholeEnd += static_cast<int64_t>(line.size()) + 1;
    }
    if (wholeEnd < outboxSize_ && ::ftruncate(outboxFd_, wholeEnd) == 0) outboxSize_ = wholeEnd;
  }
  uploadThread_ = std::thread([this] { uploadLoop(); });
}

void AnalyticsEventLog::saveAckOffset() {
  fs::path p = fs::path(config_.folder) / kAckFile;
  fs::path tmp = p;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << ackOffset_ << "\n";
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
}

void AnalyticsEventLog::uploadLoop() {
  std::string base = scheme_ + "://" + hostPort_;
  httplib::Client client(base);
  client.set_connection_timeout(2);
  client.set_read_timeout(5);
  client.set_write_timeout(5);
  client.set_tcp_nodelay(true);
  if (!client.is_valid()) {
    log::error("analytics: upload endpoint cannot be used: ", base);
    return;
  }
  const std::string outbox = (fs::path(config_.folder) / kOutbox).string();
  double backoff = config_.initialBackoffSeconds;
  bool reportedFailure = false;

  std::unique_lock lk(mu_);
  client_ = &client;
  while (!stop_) {
    cv_.wait_for(lk, millis(config_.uploadIntervalSeconds), [&] { return stop_ || kick_; });
    if (stop_) break;
    kick_ = false;
    if (pending_ == 0) continue;

    // Read up to one batch of whole lines past the acknowledged offset. Only this thread moves
    // the offset or truncates, and appends finish under the lock before the size grows, so
    // [from, to) holds whole lines and can be read without holding up the game.
    const int64_t from = ackOffset_, to = outboxSize_;
    lk.unlock();
    std::string batch;
    int lines = 0;
    {
      std::ifstream in(outbox, std::ios::binary);
      in.seekg(from);
      std::string line;
      int64_t pos = from;
      while (lines < config_.batchSize && pos < to && std::getline(in, line)) {
        if (in.eof()) break;
        pos += static_cast<int64_t>(line.size()) + 1;
        batch += line;
        batch += '\n';
        ++lines;
      }
    }
    if (lines == 0) {
      lk.lock();
      continue;
    }

    auto res = client.Post(path_, batch, "application/x-ndjson");
    bool ok = res && res->status >= 200 && res->status < 300;
    lk.lock();

    if (ok) {
      reportedFailure = false;
      backoff = config_.initialBackoffSeconds;
      ackOffset_ += static_cast<int64_t>(batch.size());
      pending_ -= lines;
      ++ackedBatches_;
      if (ackOffset_ >= outboxSize_ && pending_ <= 0) {
        // Everything is acknowledged: start the outbox afresh so it does not grow forever.
        if (::ftruncate(outboxFd_, 0) == 0) {
          outboxSize_ = 0;
          ackOffset_ = 0;
          pending_ = 0;
        }
      }
      saveAckOffset();
      if (pending_ > 0) kick_ = true;
    } else {
      if (!reportedFailure) {
        reportedFailure = true;
        log::warn("analytics: upload failed (", res ? std::to_string(res->status) : httplib::to_string(res.error()),
                  "), retrying with back-off");
      }
      cv_.wait_for(lk, millis(backoff), [&] { return stop_; });
      backoff = std::min(backoff * 2, config_.maxBackoffSeconds);
      kick_ = true;
    }
  }
  client_ = nullptr;
}

}  // namespace rb
