// CScanner: the tokens of one source as the parser takes them. A thread of
// its own reads them ahead in batches, so the parser never waits on the
// source's bytes (where no thread can be started, the parser reads them); the tokens, their order and the fatal stops are the
// tokenizer's own, each met where the parser asks for it.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/wake_word.h"
#include "token.h"
#include "tokenizer.h"

namespace brisbc {

class CScanner {
 public:
  // Throws FatalScanStop when the file cannot be opened for reading.
  explicit CScanner(const std::string& path);
  // Stops the reading thread, wherever the parser left off.
  ~CScanner();
  CScanner(const CScanner&) = delete;
  CScanner& operator=(const CScanner&) = delete;

  // The next token; peeked tokens are handed out first.
  CToken Scan() { return Next(); }
  // The same where it was read, without a copy: it and the token handed out
  // before it stay valid until the next call.
  const CToken& Next() {
    peekPos_ = 0;
    if (next_ != end_) return *next_++;
    return NextBatch();
  }
  // The token after the peek position; repeated calls look further ahead,
  // up to MostPeeked() tokens past the next one.
  // The reference holds until the next Peek or Scan.
  static constexpr std::size_t MostPeeked() { return kBatches / 2 * kBatchTokens; }
  const CToken& Peek() {
    const std::size_t k = peekPos_++;
    if (k < static_cast<std::size_t>(end_ - next_)) return next_[k];
    return TokenAhead(k);
  }
  void ResetPeek() { peekPos_ = 0; }

 private:
  // Tokens read in one go; the last batch of a source ends in its end token
  // or in the stop that ended the reading.
  struct Batch {
    std::vector<CToken> tokens;
    std::size_t count = 0;
    bool last = false;
    std::exception_ptr stop;
  };
  // Small batches, many of them: the parser, which takes a batch in tens of
  // microseconds, keeps most of them in hand while a sleeping reading thread
  // takes its time to wake (hundreds of microseconds on a virtual machine).
  // The batches go round in the order read; the reading thread and the parser
  // pass them by two counts, without a lock.
  static constexpr std::size_t kBatchTokens = 256;
  static constexpr std::size_t kBatches = 16;
  // The reading thread, once all batches are read, sleeps on a timer of its
  // own, set to when about kTargetFree batches will be free at the parser's
  // pace: a wake sent from the parser costs it tens of microseconds on a
  // virtual machine, one from the thread's own timer costs the parser nothing.
  // The parser wakes it only when the timer is late and it runs short
  // (kUrgentFree free), or when the parser was so slow that the timer found
  // nothing free (then the thread waits for kWakeWhenFree).
  static constexpr std::size_t kTargetFree = 4;
  static constexpr std::size_t kUrgentFree = 10;
  static constexpr std::size_t kWakeWhenFree = 6;
  static constexpr std::chrono::microseconds kFirstPace{150};
  static constexpr std::chrono::microseconds kLeastPace{10};
  static constexpr std::chrono::microseconds kMostPace{2000};

  const CToken& NextBatch();
  void HoldNext();  // takes the next batch read and hands out its tokens
  void Start(const Batch& batch);  // hands out the batch's tokens from its first
  // The token `k` places after the next one, reading batches as needed; the
  // end token past the end, the stop where it stood.
  CToken& TokenAhead(std::size_t k);
  // Past its end token a source has only that token (endToken_); past a stop, the stop again.
  CToken& EndOf(const Batch& last);
  Batch* Take();  // the next batch read, waiting for it
  void Release();  // gives back the oldest batch taken
  void Read();  // the reading thread
  // The reading thread's sleep once `readSoFar` batches are read and none is free.
  void WaitForFree(std::uint64_t readSoFar);
  void Fill(Batch& batch);  // reads the next batch of tokens into `batch`

  CTokenizer tokenizer_;
  std::vector<Batch> batches_;
  std::atomic<std::uint64_t> read_{0};   // batches read, by the reading thread
  std::atomic<std::uint64_t> freed_{0};  // batches given back, by the parser
  std::atomic<std::uint64_t> wakeReaderAt_{0};  // freed_ at which the parser wakes the reader; 0: it is awake
  std::atomic<bool> parserWaits_{false};
  std::atomic<bool> stopping_{false};
  plat::WakeWord readerWake_;
  plat::WakeWord parserWake_;
  plat::SleepPace pace_{kFirstPace, kLeastPace, kMostPace, kTargetFree};  // the reading thread's timer, kept by it alone
  std::thread reader_;  // not joinable where no thread could be started: Take reads

  // The parser's side: the batches it holds, the first being handed out from
  // next_ to end_, and the one before it, which holds the last token handed out.
  std::deque<Batch*> held_;
  Batch* previous_ = nullptr;
  std::uint64_t taken_ = 0;
  const CToken* next_ = nullptr;
  const CToken* end_ = nullptr;
  std::size_t peekPos_ = 0;
  CToken endToken_;
};

}  // namespace brisbc
