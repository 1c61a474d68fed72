// SPDX-License-Identifier: MIT
#include "gui/survey_worker.h"

#include <algorithm>
#include <chrono>

namespace korv {

namespace {

// Results wait at most this long for others to share their batch: the
// window repaints its columns once per batch, not once per file.
constexpr std::chrono::milliseconds kBatchTime{100};
// Files added in a burst (thousands from one dialog) are surveyed once the
// burst has been quiet this long, so that the adding has the machine to itself.
constexpr std::chrono::milliseconds kQuiet{30};

}  // namespace

SurveyWorker::SurveyWorker(Deliver deliver)
    : deliver_(std::move(deliver)), thread_([this] { Loop(); }) {}

SurveyWorker::~SurveyWorker() { Stop(); }

void SurveyWorker::SetOptions(const DecodeOptions& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_ = options;
  options_.Files = nullptr;
  options_.SourceNames = nullptr;
}

void SurveyWorker::Add(std::string path, std::optional<FileStamp> known) {
  bool wasEmpty = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    wasEmpty = queue_.empty();
    queue_.push_back({std::move(path), known});
    lastAdd_ = std::chrono::steady_clock::now();
  }
  // A worker that is busy takes the next job by itself; only an idle one is woken.
  if (wasEmpty) wake_.notify_one();
}

void SurveyWorker::Prioritise(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    auto it =
        std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.path == path; });
    Job job{path, std::nullopt};
    if (it != queue_.end()) {
      job = std::move(*it);
      queue_.erase(it);
    }
    queue_.push_front(std::move(job));
    urgent_ = true;
  }
  wake_.notify_one();
}

uint64_t SurveyWorker::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  stopScan_ = true;  // the scan under way, if any; its result is dropped
  return ++generation_;
}

void SurveyWorker::Pause(bool paused) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = paused;
  }
  wake_.notify_one();
}

void SurveyWorker::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
    stopScan_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void SurveyWorker::Loop() {
  using Clock = std::chrono::steady_clock;
  std::vector<SurveyResult> batch;
  Clock::time_point batchStart{};
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    const bool idle = queue_.empty() || paused_;
    if (!batch.empty() && (idle || stopping_ || Clock::now() - batchStart >= kBatchTime)) {
      std::vector<SurveyResult> out;
      out.swap(batch);
      lock.unlock();
      deliver_(std::move(out));
      lock.lock();
      continue;
    }
    if (stopping_) return;
    if (idle) {
      wake_.wait(lock, [this] { return stopping_ || (!queue_.empty() && !paused_); });
      continue;
    }
    if (!urgent_ && Clock::now() < lastAdd_ + kQuiet) {
      wake_.wait_until(lock, lastAdd_ + kQuiet, [this] { return stopping_ || urgent_; });
      continue;
    }
    urgent_ = false;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    const DecodeOptions options = options_;
    const uint64_t generation = generation_;
    stopScan_ = false;
    lock.unlock();

    std::optional<FileSurvey> survey;
    const FileStamp now = StampOf(job.path);
    if (!job.known || !(*job.known == now)) survey = SurveyFile(options, job.path, stopScan_);

    lock.lock();
    // The result stands for the file as it was before the scan; a file that
    // changed meanwhile is read again the next time the list is checked.
    if (survey && !stopScan_ && !stopping_ && generation == generation_) {
      if (batch.empty()) batchStart = Clock::now();
      batch.push_back({generation, std::move(job.path), std::move(*survey)});
    }
  }
}

}  // namespace korv
