#include "scanner.h"

#include <system_error>

namespace brisbc {

CScanner::CScanner(const std::string& path) : tokenizer_(path), batches_(kBatches) {
  for (Batch& batch : batches_) {
    batch.tokens.resize(kBatchTokens);
    free_.push_back(&batch);
  }
  try {
    reader_ = std::thread([this] { Read(); });
  } catch (const std::system_error&) {
    // No thread to be had (a limit on processes): the parser reads each batch as it needs it.
  }
}

CScanner::~CScanner() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  freeReady_.notify_all();
  if (reader_.joinable()) reader_.join();
}

void CScanner::Read() {
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      if (free_.empty() && !stopping_) {
        readerWaits_ = true;
        freeReady_.wait(lock, [this] { return stopping_ || free_.size() >= kWakeWhenFree; });
        readerWaits_ = false;
      }
      if (stopping_) return;
      batch = free_.front();
      free_.pop_front();
    }
    Fill(*batch);
    bool wake = false;
    {
      const std::lock_guard lock(mutex_);
      read_.push_back(batch);
      wake = parserWaits_;
    }
    if (wake) readReady_.notify_one();
    if (batch->last) return;
  }
}

void CScanner::Fill(Batch& batch) {
  batch.count = 0;
  try {
    while (batch.count < kBatchTokens) {
      CToken& t = batch.tokens[batch.count++];
      tokenizer_.NextToken(t);
      if (t.kind == kEof) {
        batch.last = true;
        break;
      }
    }
  } catch (...) {
    --batch.count;  // the token that was being read
    batch.stop = std::current_exception();
    batch.last = true;
  }
}

CScanner::Batch* CScanner::Take() {
  std::unique_lock lock(mutex_);
  if (!reader_.joinable()) {
    Batch* batch = free_.front();
    free_.pop_front();
    lock.unlock();
    Fill(*batch);
    return batch;
  }
  if (read_.empty()) {
    parserWaits_ = true;
    readReady_.wait(lock, [this] { return !read_.empty(); });
    parserWaits_ = false;
  }
  Batch* batch = read_.front();
  read_.pop_front();
  return batch;
}

void CScanner::Release(Batch* batch) {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    free_.push_back(batch);
    wake = readerWaits_ && free_.size() >= kWakeWhenFree;
  }
  if (wake) freeReady_.notify_one();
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
      if (previous_) Release(previous_);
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
