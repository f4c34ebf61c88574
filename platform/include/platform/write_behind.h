// A file written on a thread of its own: the runs of bytes handed over are
// written in order to the file's sibling (see AtomicFile) while the caller
// goes on; the caller completes the file once every run is written. Where no
// thread can be started, each run is written as it is handed over.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/binio.h"

namespace plat {

class WriteBehind {
 public:
  // The sibling of the file at `path` is created on the thread.
  explicit WriteBehind(std::string path);
  // A file not finished goes, and the old one stays.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // A run: pieces written one after another, their bytes held by `owner`
  // until then.
  void Hand(std::shared_ptr<const void> owner, std::vector<std::span<const std::uint8_t>> pieces);
  // Waits until every run handed over is written, and gives the file for
  // the caller to complete (WriteAt, Commit); null when it could not be
  // created or a write failed, `why` then giving the reason as WriteFailureReason does.
  std::unique_ptr<AtomicFile> Finish(std::string& why);

 private:
  struct Run {
    std::shared_ptr<const void> owner;
    std::vector<std::span<const std::uint8_t>> pieces;
  };
  void WriteRuns();
  void Fail();  // notes the failure just told by the writer, and drops the file

  const std::string path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Run> runs_;  // handed over and not yet written
  bool last_ = false;     // no run comes after those handed over
  bool abandon_ = false;  // the file is not wanted: the thread stops at once
  bool failed_ = false;   // the file could not be created or written
  std::unique_ptr<AtomicFile> file_;  // once the thread has written every run; from the start without a thread
  std::string why_;
  std::thread writer_;  // not joinable where no thread could be started
};

}  // namespace plat
