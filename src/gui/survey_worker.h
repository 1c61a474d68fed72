// SPDX-License-Identifier: MIT
// Surveys listed files on a thread of its own, one after the other, and hands
// the results back in batches, so that adding thousands of files costs the
// window nothing and the columns fill in afterwards. A file whose status is
// known is looked at again only when that status changed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "decode/decode_options.h"
#include "gui/file_survey.h"

namespace korv {

struct SurveyResult {
  uint64_t generation = 0;  // of the Clear() before the file was queued
  std::string path;
  FileSurvey survey;
};

class SurveyWorker {
 public:
  // Called on the worker's thread with each batch of results.
  using Deliver = std::function<void(std::vector<SurveyResult>)>;

  explicit SurveyWorker(Deliver deliver);
  ~SurveyWorker();  // Stop()
  SurveyWorker(const SurveyWorker&) = delete;
  SurveyWorker& operator=(const SurveyWorker&) = delete;

  // The decode settings files queued from now on are surveyed with (the
  // file list in them is not used; the tables must outlive the worker).
  void SetOptions(const DecodeOptions& options);
  // Queues `path`. With `known`, the file is surveyed only when its status
  // differs from that stamp (a check after the list was left a while).
  void Add(std::string path, std::optional<FileStamp> known = std::nullopt);
  // Surveys `path` next, ahead of the queue (queued when it was not).
  void Prioritise(const std::string& path);
  // Forgets the queue and ends the scan under way; returns the generation
  // results of files queued from now on carry.
  uint64_t Clear();
  // While paused, nothing new is started (a decode has the disk).
  void Pause(bool paused);
  // Ends the thread; nothing is delivered afterwards.
  void Stop();

 private:
  struct Job {
    std::string path;
    std::optional<FileStamp> known;
  };
  void Loop();

  Deliver deliver_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  DecodeOptions options_;
  uint64_t generation_ = 0;
  bool paused_ = false;
  std::chrono::steady_clock::time_point lastAdd_{};
  bool urgent_ = false;  // a file was put first: no waiting for quiet
  bool stopping_ = false;
  std::atomic<bool> stopScan_{false};
  std::thread thread_;
};

}  // namespace korv
