#include "posix/command_clipboard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

namespace didedudu {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A fake clipboard tool in a scratch folder. Each run records the text it
// was given (text.PID) and then its process id (in "started"), then acts
// by its first argument: "quick" ends, "hang" sleeps for a minute, "wait"
// ends once the file "release" exists, "deaf" ends without reading.
class CommandClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() /
        ("didedudu-clipboard-" +
         std::string(
             ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    tool_ = (dir_ / "tool").string();
    std::ofstream(tool_) << "#!/bin/sh\n"
                            "dir=$(dirname \"$0\")\n"
                            "if [ \"$1\" = deaf ]; then\n"
                            "  echo $$ >> \"$dir/started\"; exit 0\n"
                            "fi\n"
                            "cat > \"$dir/text.$$\"\n"
                            "echo $$ >> \"$dir/started\"\n"
                            "case \"$1\" in\n"
                            "  hang) sleep 60 ;;\n"
                            "  wait) while [ ! -e \"$dir/release\" ]; do\n"
                            "          sleep 0.02; done ;;\n"
                            "esac\n";
    chmod(tool_.c_str(), 0755);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::unique_ptr<CommandClipboard> clipboard(const std::string& mode,
                                              ClipboardToolLimits limits = {}) {
    return std::make_unique<CommandClipboard>(
        std::vector<std::vector<std::string>>{{"no-such-clipboard-tool"},
                                              {tool_, mode}},
        limits);
  }

  // The process ids of the runs so far, in order.
  std::vector<pid_t> started() {
    std::ifstream in(dir_ / "started");
    std::vector<pid_t> pids;
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    return pids;
  }
  std::string textOf(pid_t pid) {
    std::ifstream in(dir_ / ("text." + std::to_string(pid)));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Polls `done` until it holds; false after a generous bound, which only a
  // broken clipboard reaches.
  static bool eventually(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
  }
  std::vector<pid_t> waitStarted(size_t count) {
    eventually([&] { return started().size() >= count; });
    return started();
  }
  // Gone and reaped: a zombie still answers kill(pid, 0).
  static bool gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

  std::filesystem::path dir_;
  std::string tool_;
};

TEST_F(CommandClipboardTest, TheTextReachesTheToolWhichIsReaped) {
  auto board = clipboard("quick");
  const std::string text = "3 items: yeti fur boots,\nyeti skin robe\n";
  board->setText(text);
  std::vector<pid_t> pids = waitStarted(1);
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_EQ(textOf(pids[0]), text);
  EXPECT_TRUE(eventually([&] { return gone(pids[0]); }));
}

TEST_F(CommandClipboardTest, SetTextReturnsWhileTheToolHangs) {
  auto board = clipboard("hang", {seconds(60), milliseconds(100)});
  board->setText("first");
  std::vector<pid_t> pids = waitStarted(1);
  ASSERT_EQ(pids.size(), 1u);
  // Were the tool run on this thread, these would not return for a minute.
  board->setText("second");
  board->setText("third");
  EXPECT_FALSE(gone(pids[0]));
  EXPECT_EQ(started().size(), 1u);
}

TEST_F(CommandClipboardTest, AToolOverItsTimeIsKilledAndReaped) {
  auto board = clipboard("hang", {milliseconds(200), milliseconds(100)});
  board->setText("x");
  std::vector<pid_t> pids = waitStarted(1);
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_TRUE(eventually([&] { return gone(pids[0]); }));
  // The clipboard goes on working after a kill.
  board->setText("after");
  pids = waitStarted(2);
  ASSERT_EQ(pids.size(), 2u);
  EXPECT_EQ(textOf(pids[1]), "after");
}

TEST_F(CommandClipboardTest, DestroyingItEndsAHangingToolAtOnce) {
  auto board = clipboard("hang", {seconds(60), milliseconds(100)});
  board->setText("x");
  std::vector<pid_t> pids = waitStarted(1);
  ASSERT_EQ(pids.size(), 1u);
  const auto start = std::chrono::steady_clock::now();
  board.reset();
  // A generous bound on a wait of about 100 ms: shutdown must not wait out
  // the tool's minute.
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(5));
  EXPECT_TRUE(gone(pids[0]));
}

TEST_F(CommandClipboardTest, OnlyTheLatestWaitingTextIsCopied) {
  auto board = clipboard("wait");
  board->setText("one");
  ASSERT_EQ(waitStarted(1).size(), 1u);
  board->setText("two");
  board->setText("three");
  std::ofstream(dir_ / "release").flush();
  std::vector<pid_t> pids = waitStarted(2);
  ASSERT_EQ(pids.size(), 2u);
  EXPECT_EQ(textOf(pids[0]), "one");
  EXPECT_EQ(textOf(pids[1]), "three");
  EXPECT_TRUE(eventually([&] { return gone(pids[1]); }));
  board.reset();
  EXPECT_EQ(started().size(), 2u);
}

TEST_F(CommandClipboardTest, AToolThatReadsNothingDoesNotEndTheProgram) {
  // More than a pipe holds, to a tool that ends without reading: the write
  // fails with EPIPE, whose signal must not end this process.
  auto board = clipboard("deaf");
  board->setText(std::string(1 << 20, 'x'));
  std::vector<pid_t> pids = waitStarted(1);
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_TRUE(eventually([&] { return gone(pids[0]); }));
  board.reset();
}

// The one-shot query's clipboard: the tool gets the whole text and finishes
// in its own process group after the clipboard (and the program) has gone.
TEST_F(CommandClipboardTest, ALeftToolFinishesOnItsOwn) {
  auto board = std::make_unique<CommandClipboard>(
      std::vector<std::vector<std::string>>{{"no-such-clipboard-tool"},
                                            {tool_, "wait"}},
      ClipboardToolLimits{}, ClipboardHandover::kLeaveRunning);
  const std::string text(200 * 1024, 'y');  // more than a pipe holds
  board->setText(text);
  board.reset();  // does not wait for the tool, which waits for "release"
  std::vector<pid_t> pids = waitStarted(1);
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_EQ(textOf(pids[0]), text);
  EXPECT_EQ(getpgid(pids[0]), pids[0]);
  EXPECT_FALSE(gone(pids[0]));
  std::ofstream(dir_ / "release").flush();
  // Its parent is still this process, which reaps it.
  int status = 0;
  EXPECT_EQ(waitpid(pids[0], &status, 0), pids[0]);
}

TEST(DisplayReachableTest, NeedsDisplayOrWaylandDisplay) {
  const struct {
    const char* display;  // null: unset
    const char* wayland;
    bool reachable;
  } cases[] = {
      {nullptr, nullptr, false}, {"", "", false},
      {":0", nullptr, true},     {nullptr, "wayland-0", true},
      {"", "wayland-0", true},
  };
  const char* saved_display = std::getenv("DISPLAY");
  const char* saved_wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string display = saved_display ? saved_display : "";
  const std::string wayland = saved_wayland ? saved_wayland : "";
  auto set = [](const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  for (const auto& c : cases) {
    set("DISPLAY", c.display);
    set("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(CommandClipboard::displayReachable(), c.reachable)
        << (c.display ? c.display : "unset") << " / "
        << (c.wayland ? c.wayland : "unset");
  }
  set("DISPLAY", saved_display ? display.c_str() : nullptr);
  set("WAYLAND_DISPLAY", saved_wayland ? wayland.c_str() : nullptr);
}

TEST_F(CommandClipboardTest, NoToolFoundIsSilent) {
  CommandClipboard board({{"no-such-clipboard-tool"}, {"/no/such/tool"}});
  board.setText("x");
}

}  // namespace
}  // namespace didedudu
