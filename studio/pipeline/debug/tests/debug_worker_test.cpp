// The debug worker against the simulated board running debug-channel scripts,
// with a face that keeps its own terminal screen and answers the boxes.
#include <gtest/gtest.h>

#include <QDir>
#include <condition_variable>
#include <fstream>
#include <map>
#include <sstream>

#include "debug/debug_worker.h"
#include "debug/terminal_grid.h"
#include "debug/terminal_print.h"
#include "simboard_process.h"

namespace studio::build {
namespace {

constexpr auto kWaitLimit = std::chrono::seconds(10);
constexpr usb::LinkTimings kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                     std::chrono::milliseconds(0)};

// Applies what the worker asks for to a screen of its own, as the IDE's
// dialog does on the GUI thread; a test waits for what it expects to appear.
class RecordingFace : public DebugFace {
 public:
  void Print(const QString& text, bool endLine) override {
    Do([&] {
      PrintToTerminal(grid, text, endLine);
      transcript += text.toStdString() + (endLine ? "\n" : "");
    });
  }
  void Terminal(TerminalOp op, int a, int b) override {
    Do([&] {
      ApplyTerminalOp(grid, op, a, b);
      if (op == TerminalOp::NewLine) transcript += "\n";
    });
  }
  void ClearInput() override { Do([&] { ++clearInputs; }); }
  void FocusInput() override { Do([&] { ++inputWaits; }); }
  void Bell(int sound) override { Do([&] { bells.push_back(sound); }); }
  void ShowBox(int kind, const QString& text) override { Do([&] { boxes.push_back(text.toStdString()); }); }
  void ShowInputError(const QString& text) override { Do([&] { boxes.push_back(text.toStdString()); }); }
  bool AskResetDevice() override { return true; }

  // Waits, bounded, until `ready` holds (it runs under the face's lock).
  bool WaitUntil(const std::function<bool()>& ready) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kWaitLimit, ready);
  }
  std::string Row(int row) {
    std::lock_guard<std::mutex> lock(mutex_);
    return grid.RowText(row).toStdString();
  }

  TerminalGrid grid{128, 100, 20};
  std::string transcript;  // every text printed and every line end, in order
  int clearInputs = 0;
  int inputWaits = 0;
  std::vector<int> bells;
  std::vector<std::string> boxes;

 private:
  void Do(const std::function<void()>& change) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      change();
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
};

class DebugWorkerTest : public ::testing::Test {
 protected:
  DebugWorkerTest() { ::setenv("BRIS_BOARD", "sim", 1); }
  ~DebugWorkerTest() override {
    session.Stop();
    board_.reset();
  }

  // Starts the board with `script`, downloads an image so that it runs it,
  // and starts the worker over `records`.
  void Run(const std::string& script, std::map<std::uint16_t, DebugRecord> records) {
    std::ofstream(Path("program.script")) << script;
    board_ = std::make_unique<simboard::testing::SimBoardProcess>(
        SIMBOARD, std::vector<std::string>{"--script", Path("program.script"), "--log", Path("board.log")});
    ASSERT_TRUE(board_->Ready()) << board_->Error();
    link.SetTimings(kNoPauses);
    link.SetSearch({false, false, true});
    std::string mtp(55 + usb::kImageSize, '\0');
    mtp[55] = 1;
    std::ofstream(Path("prog.MTP"), std::ios::binary) << mtp;
    ASSERT_EQ(link.Open(), usb::status::kSuccess);
    int used = 0;
    ASSERT_EQ(link.DownloadFile(Path("prog.MTP"), used), usb::status::kSuccess);
    link.Close();

    env.record = [records](std::uint16_t id) {
      const auto it = records.find(id);
      return it == records.end() ? DebugRecord{} : it->second;
    };
    env.outFolder = env.inFolder = QString::fromStdString(folder.Path());
    env.outName = QStringLiteral("Debugout.txt");
    env.inName = QStringLiteral("Debugin.txt");
    session.Start([this] { DebugWorker(link, shared, face, env).Run(); });
  }
  // Enter in the input box: the line is handed over and stays in the box.
  void Type(const QString& line) {
    std::lock_guard<std::mutex> lock(shared.inputLock);
    shared.inputBuffer = shared.inputBoxText = line;
  }
  void PressKey(const QString& key) {
    std::lock_guard<std::mutex> lock(shared.inputLock);
    shared.inputBoxText = key;
  }
  std::string Path(const std::string& name) const { return folder.Path() + name; }
  std::string Log() {
    session.Stop();
    board_->Stop();
    std::ifstream in(Path("board.log"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool RowIs(int row, const std::string& text) {
    return face.WaitUntil([&] { return face.grid.RowText(row).toStdString() == text; });
  }

  simboard::testing::PrivateEndpointFolder folder;
  std::unique_ptr<simboard::testing::SimBoardProcess> board_;
  usb::CTargetLink link;
  DebugShared shared;
  RecordingFace face;
  DebugEnvironment env;
  DebugSession session{shared};
};

DebugRecord Out(const char* command, const char* types) { return {kDebugOut, command, types}; }

TEST_F(DebugWorkerTest, PrintsValuesByFormatWord) {
  Run("id 1\nout 41\nid 2\nout 41\nid 3\nout 41\nid 4\nout 41\nid 5\nout 00 00 48 41\n",
      {{1, Out("\"T=\",x,CR", "byte")},
       {2, Out("\"T=\",%HEX4R x,CR", "byte")},
       {3, Out("\"T=\",%BIN x,CR", "byte")},
       {4, Out("'\\n',\"a\\\\b&\",%CHR x", "byte")},
       // a literal argument of a format word, a repeated literal, a FLOAT query
       {5, Out("%HEX4R 255,%REP3 'ab',? f,\"end\"", "float")}});
  const std::string expected = "T=65\nT=  41\nT=01000001\nna\\b&&A  FFabababf = 12.5000\nend";
  EXPECT_TRUE(face.WaitUntil([&] { return face.transcript.size() >= expected.size(); }));
  EXPECT_EQ(face.transcript, expected);
  EXPECT_EQ(face.Row(1), "T=65");
  EXPECT_EQ(face.Row(2), "T=  41");
  EXPECT_EQ(face.Row(3), "T=01000001");
}

TEST_F(DebugWorkerTest, CursorWordsAndOperandArguments) {
  Run("id 1\nout 03 00\nout 42\n",
      {{1, Out("cls,\"abc\",csrl,bksp,csrxy(6,_s),\"X\",home,\"Y\",csrxy(300,2),\"Z\",bell(2),bell(9),%DEC x",
               "integer,byte")}});
  EXPECT_TRUE(RowIs(3, "     X"));
  EXPECT_TRUE(face.WaitUntil([&] { return face.grid.RowText(1) == "YZ66"; }));
  EXPECT_EQ(face.bells, std::vector<int>{2});
}

TEST_F(DebugWorkerTest, InputIsCheckedAndSent) {
  Run("id 1\nin 1\nid 2\nout 07\n", {{1, {kDebugIn, "b", "byte"}}, {2, Out("\"got \",x", "byte")}});
  ASSERT_TRUE(face.WaitUntil([&] { return face.inputWaits == 1; }));
  Type("256");
  ASSERT_TRUE(face.WaitUntil([&] { return !face.boxes.empty(); }));
  EXPECT_EQ(face.boxes[0], "Incorrect input value of the range. Please input again.");
  Type("7");
  EXPECT_TRUE(RowIs(1, "got 7"));
  const std::string log = Log();
  EXPECT_NE(log.find("in  DD 22 00 00 01"), std::string::npos) << log;  // the debug-input command, one byte
  EXPECT_NE(log.find("in  07 00 00 00 00 00 00 00"), std::string::npos) << log;
  EXPECT_EQ(face.boxes.size(), 1u);
}

// Enter can come before the worker reaches the input item: a line still shown
// in the box answers it; one the box no longer shows is dropped.
TEST_F(DebugWorkerTest, ALineConfirmedBeforeThePromptIsTakenAStaleOneIsNot) {
  Type("5");
  Run("id 1\nin 1\nid 1\nin 1\nid 2\nout 07\n", {{1, {kDebugIn, "b", "byte"}}, {2, Out("\"got \",x", "byte")}});
  ASSERT_TRUE(face.WaitUntil([&] { return face.inputWaits == 2; }));
  Type("6");
  EXPECT_TRUE(RowIs(1, "got 7"));
  const std::string log = Log();
  const auto first = log.find("in  05 00 00 00 00 00 00 00");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("in  05 00 00 00 00 00 00 00", first + 1), std::string::npos) << log;
  EXPECT_NE(log.find("in  06 00 00 00 00 00 00 00"), std::string::npos) << log;
}

TEST_F(DebugWorkerTest, KeysAndTheInputFile) {
  std::ofstream(Path("Debugin.txt")) << "12\r\n 34";
  Run("id 1\nin 1\nid 1\nin 1\nid 1\nin 1\nid 2\nin 1\nid 3\nin 1\n",
      {{1, {kDebugInFile, "v", "byte"}}, {2, {kKeyScan, "k", "byte"}}, {3, {kKeyIn, "k", "byte"}}});
  // Two tokens from the file, then the file starts again: the third input is 12 once more.
  ASSERT_TRUE(face.WaitUntil([&] { return face.inputWaits == 5; }));
  PressKey("A");
  ASSERT_TRUE(face.WaitUntil([&] { return face.clearInputs >= 1; }));
  const std::string log = Log();
  for (const char* sent : {"in  0C 00", "in  22 00", "in  00 00 00", "in  41 00"})
    EXPECT_NE(log.find(sent), std::string::npos) << sent << "\n" << log;
}

TEST_F(DebugWorkerTest, DebugFileRecordsGoToTheOutFile) {
  Run("id 1\nout 41\nid 2\nout 42\n", {{1, {kDebugFile, "\"v=\",x,CR", "byte"}}, {2, {kDebugFile, "x,TAB", "byte"}}});
  EXPECT_TRUE(RowIs(2, "66\n"));
  session.Stop();
  std::ifstream in(Path("Debugout.txt"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "v=65\r\n66\t");
}

TEST_F(DebugWorkerTest, TargetResetWhilePollingAndWhileReading) {
  // The first record waits for two operands, but the board restarts after one.
  Run("id 1\nout 41\nid 2\nout 42\nreset\n", {{1, Out("x,y", "byte,byte")}, {2, Out("\" two \",z,CR", "byte")}});
  // The item whose data never came shows its own text; the new id is processed
  // next; the board's own reset is seen by the poll; the program starts again.
  const std::string expected = "65Target Reset\ny two 66\nTarget Reset\n65Target Reset\n";
  EXPECT_TRUE(face.WaitUntil([&] { return face.transcript.size() >= expected.size(); }));
  EXPECT_EQ(face.transcript.substr(0, expected.size()), expected);
  EXPECT_TRUE(session.Stop());
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(shared.runFlag.load(), 0);
}

TEST_F(DebugWorkerTest, StopDuringAnInputWaitEndsTheRun) {
  Run("id 1\nin 2\n", {{1, {kDebugIn, "n", "word"}}});
  ASSERT_TRUE(face.WaitUntil([&] { return face.inputWaits == 1; }));
  EXPECT_TRUE(session.Stop());
  EXPECT_FALSE(session.Active());
  EXPECT_FALSE(link.IsOpen());
  EXPECT_GE(face.clearInputs, 1);
  EXPECT_FALSE(session.Stop());  // nothing runs any more
}

// The program went on without waiting for its input: the id read during the
// wait is the next record, not lost.
TEST_F(DebugWorkerTest, AnIdDuringAnInputWaitIsKept) {
  Run("id 1\nid 2\nout 41\n", {{1, {kDebugIn, "b", "byte"}}, {2, Out("\"next \",x", "byte")}});
  EXPECT_TRUE(RowIs(1, "next 65"));
  EXPECT_TRUE(face.WaitUntil([&] { return face.inputWaits == 1; }));
}

TEST_F(DebugWorkerTest, AnIdWithoutItemsEndsTheRun) {
  Run("id 9\n", {});
  ASSERT_TRUE(face.WaitUntil([&] { return !face.boxes.empty(); }));
  EXPECT_EQ(face.boxes[0], "Incorrect debug ID !");
  EXPECT_TRUE(face.WaitUntil([&] { return shared.runFlag.load() == 0; }));
}

}  // namespace
}  // namespace studio::build
