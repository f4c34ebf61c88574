// CScanner: the tokens of one source as the parser takes them. A thread of
// its own reads them ahead in batches, so the parser never waits on the
// source's bytes; the tokens, their order and the fatal stops are the
// tokenizer's own, each met where the parser asks for it.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
  CToken Scan() {
    CToken t;
    ScanInto(t);
    return t;
  }
  // The same into a token whose text buffer is reused: the buffers go round
  // between the parser and the reading thread.
  void ScanInto(CToken& t) {
    peekPos_ = 0;
    if (held_.empty() || next_ == held_.front()->count) {
      NextBatch(t);
      return;
    }
    Hand(held_.front()->tokens[next_++], t);
  }
  // The token after the peek position; repeated calls look further ahead.
  // The reference holds until the next Peek or Scan.
  const CToken& Peek();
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
  static constexpr std::size_t kBatchTokens = 512;
  static constexpr std::size_t kBatches = 8;
  // The reading thread, once all batches are read, sleeps until this many are
  // free again: it is woken once for several batches, not for each.
  static constexpr std::size_t kWakeWhenFree = kBatches / 2;

  static void Hand(CToken& from, CToken& to) {
    to.kind = from.kind;
    to.pos = from.pos;
    to.col = from.col;
    to.line = from.line;
    // A short text is copied into the parser's buffer; a long one changes
    // hands, the parser's buffer going back to the batch.
    const std::size_t n = from.text.size();
    if (n == 1) to.text.assign(1, from.text[0]);
    else if (n <= kShortText) to.text.assign(from.text.data(), n);
    else to.text.swap(from.text);
  }
  static constexpr std::size_t kShortText = 15;
  void NextBatch(CToken& t);
  // The token `k` places after the next one, reading batches as needed; the
  // end token past the end, the stop where it stood.
  CToken& TokenAhead(std::size_t k);
  // Past its end token a source has only that token (end_); past a stop, the stop again.
  CToken& EndOf(const Batch& last);
  Batch* Take();  // the next batch read, waiting for it
  void Release(Batch* batch);
  void Read();  // the reading thread

  CTokenizer tokenizer_;
  std::vector<Batch> batches_;
  std::mutex mutex_;
  std::condition_variable readReady_;  // a batch was read
  std::condition_variable freeReady_;  // a batch is free, or the reading is to stop
  std::deque<Batch*> read_;
  std::deque<Batch*> free_;
  bool stopping_ = false;
  bool readerWaits_ = false;
  bool parserWaits_ = false;
  std::thread reader_;

  // The parser's side: the batches it holds, the first being handed out from next_.
  std::deque<Batch*> held_;
  std::size_t next_ = 0;
  std::size_t peekPos_ = 0;
  CToken end_;
};

}  // namespace brisbc
