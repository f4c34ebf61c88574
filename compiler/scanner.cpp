#include "scanner.h"

namespace brisbc {

CScanner::CScanner(const std::string& path) : tokenizer_(path), batches_(kBatches) {
  for (Batch& batch : batches_) {
    batch.tokens.resize(kBatchTokens);
    free_.push_back(&batch);
  }
  reader_ = std::thread([this] { Read(); });
}

CScanner::~CScanner() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  freeReady_.notify_all();
  reader_.join();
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
    batch->count = 0;
    try {
      while (batch->count < kBatchTokens) {
        CToken& t = batch->tokens[batch->count++];
        tokenizer_.NextToken(t);
        if (t.kind == kEof) {
          batch->last = true;
          break;
        }
      }
    } catch (...) {
      --batch->count;  // the token that was being read
      batch->stop = std::current_exception();
      batch->last = true;
    }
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

CScanner::Batch* CScanner::Take() {
  std::unique_lock lock(mutex_);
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
  CToken& end = end_;
  end.kind = endToken.kind;
  end.pos = endToken.pos;
  end.col = endToken.col;
  end.line = endToken.line;
  end.text.clear();
  return end;
}

void CScanner::NextBatch(CToken& t) {
  for (;;) {
    if (!held_.empty()) {
      Batch* front = held_.front();
      if (next_ < front->count) {
        Hand(front->tokens[next_++], t);
        return;
      }
      if (front->last) {
        const CToken& end = EndOf(*front);
        t.kind = end.kind;
        t.pos = end.pos;
        t.col = end.col;
        t.line = end.line;
        t.text.clear();
        return;
      }
      held_.pop_front();
      Release(front);
      next_ = 0;
    }
    if (held_.empty()) held_.push_back(Take());
  }
}

CToken& CScanner::TokenAhead(std::size_t k) {
  std::size_t i = next_ + k;
  for (std::size_t h = 0;; ++h) {
    if (h == held_.size()) held_.push_back(Take());
    Batch* batch = held_[h];
    if (i < batch->count) return batch->tokens[i];
    if (batch->last) return EndOf(*batch);
    i -= batch->count;
  }
}

const CToken& CScanner::Peek() { return TokenAhead(peekPos_++); }

}  // namespace brisbc
