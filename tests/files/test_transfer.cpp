// The move and copy loop: files go in order, a taken name stops the loop for a question, an
// answer lets it go on, a file is never replaced by itself, failures are kept per file and the
// report names every file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "files/Transfer.h"
#include "imaging/TestSupport.h"

namespace fs = std::filesystem;
using namespace pictaro;
using State = TTransferItem::State;

namespace {

// Only source and target are set; the other fields keep their defaults, which the tests read as a
// pending item without overwrite.
TTransferItem item(const std::string& source, const std::string& target) {
  TTransferItem i;
  i.source = source;
  i.target = target;
  return i;
}

// Every test starts with empty src and dst folders inside its own TempDir.
class Transfer : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_tmp.path() / "src");
    fs::create_directories(m_tmp.path() / "dst");
  }
  // Empties the destination and makes the sources afresh, for a second pass of a test.
  void again() const {
    // A second pass needs fresh sources, because a move empties src, and an empty dst, so that no
    // earlier targets clash.
    for (const char* folder : {"src", "dst"}) {
      fs::remove_all(m_tmp.path() / folder);
      fs::create_directories(m_tmp.path() / folder);
    }
  }
  std::string path(const std::string& rel) const { return m_tmp.file(rel); }
  void write(const std::string& rel, const std::string& bytes) const { test::writeBytes(path(rel), bytes); }
  std::string read(const std::string& rel) const { return test::readBytes(path(rel)); }
  // Each name goes from src/name to `to` + name, with dst/ as the default destination.
  std::vector<TTransferItem> items(const std::vector<std::string>& names, const std::string& to = "dst/") const {
    std::vector<TTransferItem> out;
    for (const std::string& n : names) out.push_back(item(path("src/" + n), path(to + n)));
    return out;
  }
  std::vector<State> states(const std::vector<TTransferItem>& all) const {
    std::vector<State> out;
    for (const TTransferItem& i : all) out.push_back(i.state);
    return out;
  }
  test::TempDir m_tmp;
};

TEST_F(Transfer, StopsAtATakenNameAndGoesOnOnceAnswered) {
  for (const TTransferKind kind : {TTransferKind::Copy, TTransferKind::Move}) {
    SCOPED_TRACE(kind == TTransferKind::Copy ? "copy" : "move");
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) write(std::string("src/") + n, std::string("new ") + n);
    write("dst/b.jpg", "old b");
    std::vector<TTransferItem> all = items({"a.jpg", "b.jpg", "c.jpg"});
    std::vector<std::size_t> started, finished;
    std::int64_t lastBytes = 0;
    // The three callbacks receive the index of the file that started, the running byte count, and
    // the index of the file that finished.
    const TTransferProgress progress{[&](std::size_t i) { started.push_back(i); },
                                     [&](std::int64_t b) { lastBytes = b; },
                                     [&](std::size_t i) { finished.push_back(i); }};

    // The loop stops at the first clash and returns that item's index, 1 for b, without touching
    // it; a is already done.
    ASSERT_EQ(transferUntilClash(kind, all, 0, false, nullptr, progress), 1u);
    EXPECT_EQ(states(all), (std::vector<State>{State::Done, State::Pending, State::Pending}));
    EXPECT_EQ(read("dst/b.jpg"), "old b") << "nothing replaced before the answer";

    // Answering means setting overwrite on the clashing item and resuming from its index. The
    // bytes counted so far are passed back in, so the total carries on.
    all[1].overwrite = true;
    ASSERT_EQ(transferUntilClash(kind, all, 1, false, nullptr, progress, lastBytes), 3u);
    EXPECT_EQ(states(all), (std::vector<State>{State::Done, State::Done, State::Done}));
    EXPECT_EQ(started, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(finished, started);
    // Each source holds "new x.jpg", 9 bytes, so three files make 27, a's bytes from the first
    // call included.
    EXPECT_EQ(lastBytes, 3 * 9);
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) {
      EXPECT_EQ(read(std::string("dst/") + n), std::string("new ") + n);
      // A move removes its sources and a copy keeps them.
      EXPECT_EQ(fs::exists(path(std::string("src/") + n)), kind == TTransferKind::Copy);
    }
    again();
  }
}

TEST_F(Transfer, SeveralFilesInFlightStillStopAtTheFirstTakenName) {
  for (const TTransferKind kind : {TTransferKind::Copy, TTransferKind::Move}) {
    SCOPED_TRACE(kind == TTransferKind::Copy ? "copy" : "move");
    std::vector<std::string> names;
    std::int64_t total = 0;
    // The 40 files differ in size (1000 + 37·i bytes). Only f100 to f124 count towards the total,
    // since f125 clashes.
    for (int i = 0; i < 40; ++i) {
      names.push_back("f" + std::to_string(100 + i) + ".jpg");
      const std::string bytes(1000 + 37 * i, static_cast<char>('a' + i % 26));
      write("src/" + names.back(), bytes);
      if (i < 25) total += static_cast<std::int64_t>(bytes.size());
    }
    write("dst/f125.jpg", "taken");
    std::vector<TTransferItem> all = items(names);
    std::atomic<int> started{0}, finished{0};
    std::atomic<std::int64_t> lastBytes{0};
    // The counters are atomic because the callbacks may be reached from more than one thread. The
    // byte callback keeps only the largest value through the compare-exchange loop, so a late,
    // smaller report cannot lower it.
    const TTransferProgress progress{[&](std::size_t) { ++started; },
                                     [&](std::int64_t b) {
                                       std::int64_t seen = lastBytes.load();
                                       while (b > seen && !lastBytes.compare_exchange_weak(seen, b)) {
                                       }
                                     },
                                     [&](std::size_t) { ++finished; }};
    // Even with 4 as the last argument, the loop must stop at index 25, the first taken name,
    // leaving every later file pending and untouched.
    ASSERT_EQ(transferUntilClash(kind, all, 0, false, nullptr, progress, 0, 4), 25u);
    for (int i = 0; i < 40; ++i) {
      const std::string& n = names[static_cast<std::size_t>(i)];
      EXPECT_EQ(all[static_cast<std::size_t>(i)].state, i < 25 ? State::Done : State::Pending) << n;
      // dst holds the 25 transferred files plus the existing f125.jpg, so i <= 25.
      EXPECT_EQ(fs::exists(path("dst/" + n)), i <= 25) << n;
      EXPECT_EQ(fs::exists(path("src/" + n)), kind == TTransferKind::Copy || i >= 25) << n;
    }
    EXPECT_EQ(read("dst/f125.jpg"), "taken");
    EXPECT_EQ(started.load(), 25);
    EXPECT_EQ(finished.load(), 25);
    // The final byte count is exactly the sum of the 25 transferred sizes.
    EXPECT_EQ(lastBytes.load(), total);
    again();
  }
}

TEST_F(Transfer, ReplaceAllAsksNoMoreButNeverReplacesAFileByItself) {
  write("src/a.jpg", "new a");
  write("src/b.jpg", "new b");
  write("dst/a.jpg", "old a");
  // b goes to its own folder: the target is the source itself.
  std::vector<TTransferItem> all = items({"a.jpg"});
  all.push_back(item(path("src/b.jpg"), path("src/b.jpg")));
  // With replace-all, a is overwritten without stopping. b, whose target is its own source, fails
  // with kSameFileStep instead of being removed, and the loop runs to the end (2).
  ASSERT_EQ(transferUntilClash(TTransferKind::Move, all, 0, true, nullptr, {}), 2u);
  EXPECT_EQ(states(all), (std::vector<State>{State::Done, State::Failed}));
  EXPECT_EQ(read("dst/a.jpg"), "new a");
  EXPECT_EQ(all[1].failure.step, kSameFileStep);
  EXPECT_EQ(read("src/b.jpg"), "new b");
  // Without replace-all, the same folder is a clash like any other: "Rename to" can make a copy.
  all[1].state = State::Pending;
  // Without replace-all, the same file returns index 1 as a clash; giving it a new target then
  // lets the copy finish.
  EXPECT_EQ(transferUntilClash(TTransferKind::Copy, all, 1, false, nullptr, {}), 1u);
  all[1].target = path("src/b copy.jpg");
  EXPECT_EQ(transferUntilClash(TTransferKind::Copy, all, 1, false, nullptr, {}), 2u);
  EXPECT_EQ(read("src/b copy.jpg"), "new b");
  EXPECT_EQ(read("src/b.jpg"), "new b");
}

TEST_F(Transfer, AFailedFileIsKeptAndTheOthersGoOn) {
  write("src/b.jpg", "b");
  std::vector<TTransferItem> all = items({"gone.jpg", "b.jpg"});
  // The missing source fails with ENOENT and the loop still moves b, returning the full count.
  ASSERT_EQ(transferUntilClash(TTransferKind::Move, all, 0, false, nullptr, {}), 2u);
  EXPECT_EQ(states(all), (std::vector<State>{State::Failed, State::Done}));
  EXPECT_EQ(all[0].failure.error, ENOENT);
  EXPECT_FALSE(fs::exists(path("dst/gone.jpg")));
}

TEST_F(Transfer, CancelStopsBetweenFiles) {
  write("src/a.jpg", "a");
  write("src/b.jpg", "b");
  std::vector<TTransferItem> all = items({"a.jpg", "b.jpg"});
  std::atomic<bool> cancel{false};
  // Cancel pressed while the first file is copied: it arrives whole, the second stays.
  const TTransferProgress progress{[&](std::size_t) { cancel = true; }, {}, {}};
  // Cancel is only looked at between files, so a completes, b is marked Cancelled, and the loop
  // still returns the item count.
  ASSERT_EQ(transferUntilClash(TTransferKind::Copy, all, 0, false, &cancel, progress), 2u);
  EXPECT_EQ(states(all), (std::vector<State>{State::Done, State::Cancelled}));
  EXPECT_EQ(read("dst/a.jpg"), "a");
  EXPECT_FALSE(fs::exists(path("dst/b.jpg")));
}

TEST_F(Transfer, TheReportNamesEveryFileWithItsReason) {
  std::vector<TTransferItem> all = items({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
  all[0].state = State::Done;
  all[1].state = State::Failed;
  all[1].failure = {ENOSPC, "write", path("dst/b.jpg")};
  all[2].state = State::Skipped;
  all[3].state = State::Failed;
  all[3].failure = {EEXIST, kSameFileStep, path("src/d.jpg")};
  all[4].state = State::Cancelled;
  // upper wraps each translated text in angle brackets, showing which parts of the report go
  // through translation.
  const auto upper = [](const std::string& s) { return "<" + s + ">"; };
  // errno values are shown as system messages (ENOSPC here), while kSameFileStep, skipped and
  // cancelled have texts of their own; done files are listed on one line after the heading.
  EXPECT_EQ(transferReport(TTransferKind::Move, all, upper),
            "<Some files could not be moved.>\n\n<Moved:> a.jpg\n<Not moved:>\n"
            "b.jpg: <No space left on device>\nc.jpg: <skipped>\nd.jpg: <it is already in that folder>\n"
            "e.jpg: <cancelled>");
  all[1].state = State::Done;
  all[3].state = State::Skipped;
  // Skipped and cancelled items alone still give an empty report.
  EXPECT_EQ(transferReport(TTransferKind::Copy, all, upper), "") << "no failure, no message";
  all[0].state = all[1].state = State::Failed;
  all[0].failure = {EROFS, "create", path("dst/.a.jpg.pictaro-1")};
  // When nothing was done, the heading is followed by a translated "none".
  EXPECT_NE(transferReport(TTransferKind::Copy, all, upper).find("<Copied:> <none>"), std::string::npos);
}

}  // namespace
