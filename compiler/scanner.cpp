#include "scanner.h"

#include <system_error>

namespace brisbc {

CScanner::CScanner(const std::string& path) : tokenizer_(path), batches_(kBatches) {
  try {
    reader_ = std::thread([this] { Read(); });
  } catch (const std::system_error&) {
    // No thread to be had (a limit on processes): the parser reads each batch as it needs it.
  }
}

CScanner::~CScanner() {
  stopping_.store(true);
  readerWake_.Wake();
  if (reader_.joinable()) reader_.join();
}

void CScanner::Read() {
  plat::PreciseTimers();
  for (std::uint64_t n = 0;; ++n) {
    if (n - freed_.load(std::memory_order_acquire) == kBatches) WaitForFree(n);
    if (stopping_.load(std::memory_order_relaxed)) return;
    Batch& batch = batches_[n % kBatches];
    Fill(batch);
    read_.store(n + 1);
    if (parserWaits_.load() && parserWaits_.exchange(false)) parserWake_.Wake();
    if (batch.last) return;
  }
}

void CScanner::WaitForFree(std::uint64_t readSoFar) {
  using Clock = std::chrono::steady_clock;
  const std::uint64_t noneFree = readSoFar - kBatches;  // freed_ while every batch is read
  const auto slept = Clock::now();
  const auto timer = slept + pace_.Length();
  bool timed = true;
  std::uint64_t free = 0;
  for (;;) {
    const std::uint32_t seen = readerWake_.Read();
    const std::size_t enough = timed ? kUrgentFree : kWakeWhenFree;
    wakeReaderAt_.store(noneFree + enough);
    free = freed_.load() - noneFree;
    if (free >= enough || stopping_.load()) break;
    if (!timed) {
      readerWake_.Sleep(seen);
      continue;
    }
    const auto now = Clock::now();
    if (now < timer) {
      readerWake_.SleepFor(seen, std::chrono::ceil<std::chrono::microseconds>(timer - now));
      continue;
    }
    if (free > 0) break;
    // The parser took longer than the timer: from here on it wakes the thread.
    timed = false;
    pace_.Lengthen();
  }
  wakeReaderAt_.store(0);
  // The parser's pace over this sleep sets the next one.
  if (timed && free > 0) pace_.Learn(Clock::now() - slept, free);
}

void CScanner::Fill(Batch& batch) {
  batch.count = 0;
  // Whatever stops the reading, the tokenizer's stop or no memory for the
  // batch, is met by the parser where it stood, on the parser's thread.
  try {
    // Made by the thread that first fills it: the reader's, beside the pre-scan.
    if (batch.tokens.empty()) batch.tokens.resize(kBatchTokens);
    while (batch.count < kBatchTokens) {
      CToken& t = batch.tokens[batch.count];
      tokenizer_.NextToken(t);
      ++batch.count;
      if (t.kind == kEof) {
        batch.last = true;
        break;
      }
    }
  } catch (...) {
    batch.stop = std::current_exception();
    batch.last = true;
  }
}

CScanner::Batch* CScanner::Take() {
  Batch* batch = &batches_[taken_ % kBatches];
  ++taken_;
  if (!reader_.joinable()) {
    Fill(*batch);
    return batch;
  }
  while (read_.load(std::memory_order_acquire) < taken_) {
    const std::uint32_t seen = parserWake_.Read();
    parserWaits_.store(true);
    if (read_.load() >= taken_) break;
    parserWake_.Sleep(seen);
  }
  parserWaits_.store(false, std::memory_order_relaxed);
  return batch;
}

void CScanner::Release() {
  const std::uint64_t freed = freed_.load(std::memory_order_relaxed) + 1;
  freed_.store(freed);
  std::uint64_t wakeAt = wakeReaderAt_.load();
  if (wakeAt != 0 && freed >= wakeAt && wakeReaderAt_.compare_exchange_strong(wakeAt, 0)) readerWake_.Wake();
}

CToken& CScanner::EndOf(const Batch& last) {
  if (last.stop) std::rethrow_exception(last.stop);
  const CToken& endToken = last.tokens[last.count - 1];
  CToken& end = endToken_;
  end.kind = endToken.kind;
  end.pos = endToken.pos;
  end.col = endToken.col;
  end.line = endToken.line;
  end.text.clear();
  return end;
}

const CToken& CScanner::NextBatch() {
  for (;;) {
    if (!held_.empty()) {
      Batch* front = held_.front();
      if (front->last) return EndOf(*front);
      // The batch handed out becomes the previous one: its last token is still the parser's.
      if (previous_) Release();
      previous_ = front;
      held_.pop_front();
    }
    if (held_.empty()) HoldNext();
    else Start(*held_.front());
    if (next_ != end_) return *next_++;
  }
}

void CScanner::HoldNext() {
  held_.push_back(Take());
  Start(*held_.front());
}

void CScanner::Start(const Batch& batch) {
  next_ = batch.tokens.data();
  end_ = next_ + batch.count;
}

CToken& CScanner::TokenAhead(std::size_t k) {
  if (held_.empty()) HoldNext();
  std::size_t i = k + static_cast<std::size_t>(next_ - held_.front()->tokens.data());
  for (std::size_t h = 0;; ++h) {
    if (h == held_.size()) held_.push_back(Take());
    Batch* batch = held_[h];
    if (i < batch->count) return batch->tokens[i];
    if (batch->last) return EndOf(*batch);
    i -= batch->count;
  }
}

}  // namespace brisbc
