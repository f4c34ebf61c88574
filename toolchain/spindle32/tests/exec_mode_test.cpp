// The execution mode, the machine and the state shared between processes, on
// copies of the library in fresh folders (each copy has a state of its own).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/ini.h"
#include "platform/message.h"
#include "scratch_folder.h"
#include "spindle/exports.h"
#include "tooltesting/tool_run.h"

namespace {

namespace fs = std::filesystem;

class ExecModeTest : public testing::Test {
 protected:
  // Copies the library (and the simulator beside it when asked) and loads the copy.
  void Load(bool withSimulator) {
    fs::copy_file(SPINDLE32_PATH, folder_ / "libSpindle32.so");
    if (withSimulator) fs::copy_file(SIMULATOR_PATH, folder_ / "libSimulator.so");
    library_ = ::dlopen((folder_ / "libSpindle32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
    setMode = Find<decltype(&SetExecMode)>("SetExecMode");
    getMode = Find<decltype(&GetExecMode)>("GetExecMode");
    getMachine = Find<decltype(&GetMachine)>("GetMachine");
    closeSpindle = Find<decltype(&CloseSpindle)>("CloseSpindle");
    port = Find<decltype(&getport)>("getport");
  }
  void TearDown() override {
    if (library_ != nullptr) ::dlclose(library_);
  }
  template <typename F>
  F Find(const char* name) {
    return reinterpret_cast<F>(::dlsym(library_, name));
  }
  std::string SimBody() const { return plat::ini::ReadString(folder_ / "libSpindle32.ini", "Sim", "Body", "<none>"); }
  bool SimulatorLoaded() const {
    void* h = ::dlopen((folder_ / "libSimulator.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h != nullptr) ::dlclose(h);
    return h != nullptr;
  }
  // Runs the probe on the copy in `folder` and gives what it printed.
  static std::string Probe(const std::string& folder, const std::string& steps) {
    const tooltesting::ToolRun run =
        tooltesting::RunToolCapturingStderr(SPINDLE_PROBE, folder + "libSpindle32.so " + steps);
    EXPECT_TRUE(run.exitStatus.has_value());
    return run.standardError;
  }

  plat::testing::ScratchFolder folder_;
  void* library_ = nullptr;
  decltype(&SetExecMode) setMode = nullptr;
  decltype(&GetExecMode) getMode = nullptr;
  decltype(&GetMachine) getMachine = nullptr;
  decltype(&CloseSpindle) closeSpindle = nullptr;
  decltype(&getport) port = nullptr;
};

TEST_F(ExecModeTest, FreshStateAndTheEmulatorSelectedWithoutRegardToCase) {
  Load(false);
  EXPECT_STREQ(getMode(), "VK58H02");
  EXPECT_EQ(port(), 0);
  EXPECT_EQ(getMachine(), nullptr);

  spindle::Machine* machine = setMode("emulation");
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(getMachine(), machine);
  EXPECT_STREQ(getMode(), "emulation");
  EXPECT_EQ(SimBody(), "");
  EXPECT_EQ(machine->Reserved3(), 1);
  EXPECT_EQ(machine->xconnect(2), 0);  // no transport answers
  EXPECT_EQ(machine->getport(), 2);

  testing::internal::CaptureStderr();
  EXPECT_EQ(closeSpindle(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SPINDLE: delete CEmulator\n");
  EXPECT_EQ(getMachine(), nullptr);
}

TEST_F(ExecModeTest, ABodyWithoutTheSimulatorGivesNoMachineButIsKept) {
  Load(false);
  setMode("Emulation");
  EXPECT_EQ(setMode("VK58H02"), nullptr);
  EXPECT_EQ(getMachine(), nullptr);
  EXPECT_STREQ(getMode(), "VK58H02");
  EXPECT_EQ(SimBody(), "VK58H02");
}

TEST_F(ExecModeTest, ABodyIsServedByTheSimulatorWhichIsFreedOnTheWayToTheEmulator) {
  Load(true);
  spindle::Machine* simulated = setMode(getMode());
  ASSERT_NE(simulated, nullptr);
  EXPECT_TRUE(SimulatorLoaded());
  EXPECT_EQ(simulated->xconnect(0), 1);
  EXPECT_EQ(simulated->Read_core_type(), 0x80);

  spindle::Machine* emulator = setMode("EMULATION");
  ASSERT_NE(emulator, nullptr);
  EXPECT_FALSE(SimulatorLoaded());

  // Back to a body: the emulator object goes (a leak check would see it stay).
  ASSERT_NE(setMode("Body"), nullptr);
  EXPECT_EQ(SimBody(), "Body");
  testing::internal::CaptureStderr();
  EXPECT_EQ(closeSpindle(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SPINDLE: free simulator lib\n");
  EXPECT_FALSE(SimulatorLoaded());
  EXPECT_EQ(closeSpindle(), 0);
}

// Another process may switch the shared mode; this process still knows which
// object it holds and never deletes the simulator's.
TEST_F(ExecModeTest, ASwitchByAnotherProcessDoesNotMisleadTheDeletion) {
  Load(true);
  ASSERT_NE(setMode("Body"), nullptr);
  Probe(folder_.Path(), "set:Emulation");
  EXPECT_STREQ(getMode(), "Emulation");
  ASSERT_NE(setMode("Emulation"), nullptr);
  Probe(folder_.Path(), "set:Body");
  ASSERT_NE(setMode("Other"), nullptr);  // deletes our emulator although the name was a body's
}

TEST_F(ExecModeTest, ModeAndPortAreSharedWithOtherProcesses) {
  Load(false);
  setMode("Body");
  EXPECT_EQ(Probe(folder_.Path(), "get set:Other connect:2 get"), "mode=Body port=0\nmode=Other port=2\n");
  EXPECT_STREQ(getMode(), "Other");
  EXPECT_EQ(port(), 2);
}

TEST_F(ExecModeTest, TheStateStartsAfreshOnceTheLastUserHasGoneEvenByACrash) {
  fs::copy_file(SPINDLE32_PATH, folder_ / "libSpindle32.so");
  EXPECT_EQ(Probe(folder_.Path(), "set:Body connect:1 get"), "mode=Body port=1\n");
  EXPECT_EQ(Probe(folder_.Path(), "get"), "mode=VK58H02 port=0\n");
  EXPECT_EQ(Probe(folder_.Path(), "set:Body connect:1 get kill"), "mode=Body port=1\n");
  EXPECT_EQ(Probe(folder_.Path(), "get"), "mode=VK58H02 port=0\n");
}

// The watcher is another thread's window, as it would be another program's.
TEST_F(ExecModeTest, TheModeWatcherHearsOfEveryChange) {
  Load(true);
  std::mutex guard;
  std::vector<plat::msg::Message> heard;
  std::atomic<bool> stop{false};
  std::promise<bool> ready;
  std::thread watcherThread([&] {
    auto watcher = plat::msg::Window::Create("RLMCLASS", "", [&](const plat::msg::Message& m) {
      // Other tests' loaders may tell it of their own copies too.
      const std::string data(m.data.begin(), m.data.end());
      std::lock_guard<std::mutex> lock(guard);
      if (m.data.empty() || data.find(folder_.Path()) != std::string::npos) heard.push_back(m);
      return 0u;
    });
    ready.set_value(watcher != nullptr);
    while (watcher && !stop) plat::msg::Pump(std::chrono::milliseconds(10));
  });
  const bool created = ready.get_future().get();
  if (created) {
    setMode("Body");
    setMode("Emulation");
  }
  stop = true;
  watcherThread.join();
  ASSERT_TRUE(created);
  // Loaders of tests running beside this one may tell every such window of
  // their own change to emulation too (an empty text): find ours, then the
  // emulation notice after it.
  const std::string path = folder_ / "libSimulator.so";
  const auto ours = std::find_if(heard.begin(), heard.end(), [&](const plat::msg::Message& m) {
    return std::string(m.data.begin(), m.data.end()) == path + '\0';
  });
  ASSERT_NE(ours, heard.end());
  EXPECT_EQ(ours->id, plat::msg::WM_COPYDATA);
  EXPECT_EQ(ours->wParam, 0u);
  EXPECT_EQ(ours->dataWord, 2000u);
  const auto emulation = std::find_if(ours + 1, heard.end(), [](const plat::msg::Message& m) { return m.data.empty(); });
  ASSERT_NE(emulation, heard.end());
  EXPECT_EQ(emulation->dataWord, 2000u);
  EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [&](const plat::msg::Message& m) {
              return std::string(m.data.begin(), m.data.end()) == path + '\0';
            }), 1);
}

}  // namespace
