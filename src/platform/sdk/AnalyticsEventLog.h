// The durable local event log shared by the analytics, attribution and crash-reporting doors.
// Every record is one JSON line (local time, distinct id, channel, record type, event name,
// properties) appended with a single write(2) to the day's file in the state folder:
//   <folder>/events-YYYY-MM-DD.jsonl
// The write goes straight to the kernel, so a record accepted in one frame is on disk when the
// frame ends and survives the program being killed; flush() also asks for it to reach the
// device. A write cut short (a full disk) still ends its line, and a day file found ending
// inside a record is ended before anything is added, so one broken record never swallows the
// next.
//
// With an endpoint URL the records are also appended to an outbox that a background thread
// posts in batches (newline-separated JSON, "application/x-ndjson"). A batch leaves the outbox
// only after a 2xx answer; failures wait with doubling back-off. What has been acknowledged is
// kept as a byte offset beside the outbox, so a restart resumes where the last run stopped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/JsonFwd.h"

namespace rb {

struct AnalyticsEventLogConfig {
  std::string folder;       // the state folder
  std::string endpointUrl;  // "http(s)://host[:port]/path"; empty: local log only
  int batchSize = 100;      // records per upload
  double uploadIntervalSeconds = 10;
  double initialBackoffSeconds = 2;
  double maxBackoffSeconds = 300;
};

class AnalyticsEventLog {
 public:
  explicit AnalyticsEventLog(AnalyticsEventLogConfig config);
  ~AnalyticsEventLog();
  AnalyticsEventLog(const AnalyticsEventLog&) = delete;
  AnalyticsEventLog& operator=(const AnalyticsEventLog&) = delete;

  // Appends one record. `event` may be empty (user-profile updates carry none). Returns false
  // when the line could not be written; the reason is logged once. A record that is not to
  // `upload` stays in the day file only, whatever the endpoint.
  bool append(std::string_view channel, std::string_view type, std::string_view event,
              const nlohmann::ordered_json& properties, bool upload = true);
  // Syncs the day file to the device and wakes the uploader.
  void flush();

  const std::string& distinctId() const { return distinctId_; }
  // True when this run created the distinct id (the first launch on this device).
  bool createdDistinctId() const { return createdId_; }
  std::string dayFilePath(const LocalDateTime& day) const;
  const std::string& folder() const { return config_.folder; }

  bool uploading() const { return uploadThread_.joinable(); }
  // Records written to the outbox and not yet acknowledged.
  int64_t pendingUploads() const;
  int64_t acknowledgedBatches() const { return ackedBatches_.load(); }

 private:
  // Writes all of `data`; on failure `written` says how much of it reached the file.
  bool writeAll(int fd, std::string_view data, size_t& written);
  // Ends the last line of a file that stops inside a record; false when even that fails.
  static bool endTornLine(int fd);
  bool openDayFile(const LocalDateTime& now);
  void loadDistinctId();
  void startUploader();
  void uploadLoop();
  void saveAckOffset();

  AnalyticsEventLogConfig config_;
  std::string distinctId_;
  bool createdId_ = false;
  int dayFd_ = -1;
  int64_t dayNumber_ = INT64_MIN;
  bool reportedWriteError_ = false;

  // Outbox, shared with the upload thread under mu_.
  mutable std::mutex mu_;
  std::condition_variable cv_;
  int outboxFd_ = -1;
  int64_t outboxSize_ = 0;
  int64_t ackOffset_ = 0;
  int64_t pending_ = 0;
  bool kick_ = false;
  bool stop_ = false;
  std::string scheme_, hostPort_, path_;
  std::atomic<int64_t> ackedBatches_{0};
  void* client_ = nullptr;  // the upload thread's HTTP client while it runs
  std::thread uploadThread_;
};

}  // namespace rb
