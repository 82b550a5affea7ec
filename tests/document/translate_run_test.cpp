// The translation run on headless panes, with a recording engine and with
// libtavo_engine.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "document/headless_panes.h"
#include "tests/document/document_fixture.h"
#include "tests/support/printers.h"

namespace {

using document_test::Fill;
using document_test::Lines;
using document_test::Records;
using document_test::SameRecords;

// A number for the calling thread, never given to another thread (thread ids
// are reused once a thread has ended).
int ThreadNumber() {
  static std::atomic<int> last{0};
  thread_local int number = ++last;
  return number;
}

// A test engine: upper-cases ASCII, gives one unit per piece, records what it
// was given, and can be held inside a call until released.
struct RecordingEngine {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> sources;
  std::vector<std::int32_t> sizes;
  std::vector<int> threads;  // the thread of each call, numbered as they first call
  bool hold = false;
  std::string holdOnly;  // when set, only a call with this source is held
  int repeat = 1;        // the translation is the upper-cased source this many times
  int inside = 0;
  std::atomic<int> returned{0};
  // The engine's list, reused by every call as an engine may do.
  unit list[2];

  void Enter(const char* source, std::int32_t size) {
    std::unique_lock lock(mutex);
    sources.emplace_back(source);
    sizes.push_back(size);
    threads.push_back(ThreadNumber());
    ++inside;
    changed.notify_all();
    changed.wait(lock, [&] { return !hold || (!holdOnly.empty() && holdOnly != source); });
    --inside;
  }
  void Release() {
    std::lock_guard lock(mutex);
    hold = false;
    changed.notify_all();
  }
  void WaitInside() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return inside > 0; });
  }
};
RecordingEngine* engine = nullptr;

void Upper(const char* source, char* output, std::int32_t size) {
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(std::strlen(source));
  for (; i < n * engine->repeat && i < size - 1; ++i)
    output[i] = static_cast<char>(std::toupper(source[i % n]));
  output[i] = 0;
}

int32_t FakeTranslate(const char* source, char* output, int32_t size, unit** units) {
  engine->Enter(source, size);
  Upper(source, output, size);
  const auto n = static_cast<std::int32_t>(std::strlen(source));
  engine->list[0] = {0, n, 0, n, n, 0};
  engine->list[1] = {-1, 0, 0, 0, 0, 0};
  *units = n > 0 ? engine->list : engine->list + 1;
  ++engine->returned;
  return 0;
}

int32_t FakeTranslatePara(const char* source, char* output, int32_t size) {
  engine->Enter(source, size);
  Upper(source, output, size);
  ++engine->returned;
  return 0;
}

class TranslateRunTest : public document_test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    engine = &recorder;
    saved = theTranslationEngine;
    theTranslationEngine = {&FakeTranslate, &FakeTranslatePara};
    doc.SetPanes(&panes);
  }
  void TearDown() override {
    recorder.Release();
    doc.SetPanes(nullptr);
    theTranslationEngine = saved;
    translateStopWaitMs = 10000;
    SettingsTest::TearDown();
  }
  void Run() { ASSERT_TRUE(panes.RunTranslation(10000)); }

  RecordingEngine recorder;
  TranslationEngine saved{};
  CTavoDoc doc;
  HeadlessPanes panes{doc};
};

AlignRecord Record(int a, int b, int c, int d, int e, int f) {
  return {a, b, c, d, e, f};
}

TEST_F(TranslateRunTest, SentenceModeTranslatesLineByLineWithRecords) {
  Fill(doc.buffers[0], "ab\r\ncde\r\nf");
  Fill(doc.buffers[1], "old target");
  doc.StartTranslation();
  EXPECT_FALSE(doc.CanStartTranslation());
  EXPECT_TRUE(doc.CanStopTranslation());
  Run();
  EXPECT_EQ(recorder.sources, (std::vector<std::string>{"ab", "cde", "f"}));
  EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"AB", "CDE", "F"}));
  const int lengths[] = {2, 3, 1};
  for (int i = 0; i < 3; ++i) {
    const int n = lengths[i];
    EXPECT_TRUE(SameRecords(Records(doc.buffers[0], i), {Record(0, n, 0, n, n, 0)})) << i;
    EXPECT_TRUE(SameRecords(Records(doc.buffers[1], i), {Record(0, n, 0, n, 0, n)})) << i;
  }
  EXPECT_EQ(doc.buffers[0].Caret(), (CaretPair{0, 0}));
  EXPECT_EQ(doc.buffers[1].Caret(), (CaretPair{0, 0}));
  EXPECT_EQ(doc.bilingual, 1);
  EXPECT_EQ(doc.buffers[0].bilingual, 1);
  EXPECT_EQ(doc.buffers[1].bilingual, 1);
  EXPECT_EQ(panes.splits, 1);
  EXPECT_TRUE(doc.CanStartTranslation());
  EXPECT_EQ(doc.IsModified(), 1);
}

TEST_F(TranslateRunTest, OutputBlockIsTwiceThePieceAndAtLeast1024Bytes) {
  Fill(doc.buffers[0], "\r\n" + std::string(700, 'a') + "\r\n" + std::string(300, 'b'));
  doc.StartTranslation();
  Run();
  EXPECT_EQ(recorder.sizes, (std::vector<std::int32_t>{1024, 1400, 1024}));
  EXPECT_EQ(Lines(doc.buffers[1])[0], "");
  bool hasArray = false;
  Records(doc.buffers[0], 0, &hasArray);  // the empty list: only a terminator
  EXPECT_TRUE(hasArray);
}

TEST_F(TranslateRunTest, SelectionIsOnePieceInParagraphMode) {
  Fill(doc.buffers[0], "one\r\ntwo\r\nthree");
  doc.buffers[0].SetSelection(nullptr, {0, 1}, {1, 2});
  ASSERT_EQ(doc.buffers[0].hasSelection, 1u);
  doc.StartTranslation();
  EXPECT_EQ(translateMode, 1);
  Run();
  EXPECT_EQ(recorder.sources, std::vector<std::string>{"ne\r\ntw"});
  EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"NE", "TW"}));
  bool hasArray = true;
  Records(doc.buffers[0], 0, &hasArray);
  EXPECT_FALSE(hasArray);
  Records(doc.buffers[1], 0, &hasArray);
  EXPECT_FALSE(hasArray);
}

TEST_F(TranslateRunTest, ParagraphModeTranslatesTheWholeText) {
  translateMode = 1;
  Fill(doc.buffers[0], "one\r\ntwo");
  doc.buffers[0].LineDown();  // Start goes back to the first line
  doc.StartTranslation();
  Run();
  EXPECT_EQ(recorder.sources, std::vector<std::string>{"one\r\ntwo"});
  EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"ONE", "TWO"}));
  bool hasArray = true;
  Records(doc.buffers[1], 1, &hasArray);
  EXPECT_FALSE(hasArray);
}

TEST_F(TranslateRunTest, NothingHappensForChineseToJapaneseOrWithoutPanes) {
  Fill(doc.buffers[0], "a");
  Fill(doc.buffers[1], "kept");
  translateDirection = 1;
  doc.StartTranslation();
  EXPECT_TRUE(doc.CanStartTranslation());
  translateDirection = 0;
  panes.present = false;
  doc.StartTranslation();
  EXPECT_TRUE(doc.CanStartTranslation());
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{"kept"});
  EXPECT_EQ(doc.bilingual, 0);
  EXPECT_EQ(panes.splits, 0);
  EXPECT_TRUE(recorder.sources.empty());
}

TEST_F(TranslateRunTest, StopCompletesThePieceUnderWayAndEndsTheRun) {
  Fill(doc.buffers[0], "ab\r\ncd\r\nef");
  recorder.hold = true;
  doc.StartTranslation();
  ASSERT_TRUE(panes.DeliverNext(0) == false);
  recorder.WaitInside();
  // Keys typed by the user during the run: ignored unless forced.
  panes.SendKey(0, 281, 0);
  EXPECT_EQ(doc.buffers[0].caretLine, 0);

  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    recorder.Release();
  });
  doc.StopTranslation();  // waits for the piece
  release.join();
  EXPECT_TRUE(doc.CanStartTranslation());
  ASSERT_TRUE(panes.DeliverNext(10000));
  EXPECT_EQ(panes.PendingPosts(), 0);
  EXPECT_EQ(recorder.sources, std::vector<std::string>{"ab"});
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{"AB"});
  EXPECT_TRUE(SameRecords(Records(doc.buffers[0], 0), {Record(0, 2, 0, 2, 2, 0)}));
  // Neither pane was sent back to the first line.
  EXPECT_EQ(doc.buffers[1].Caret(), (CaretPair{0, 0}));
  EXPECT_EQ(doc.buffers[0].caretLine, 0);
  // A new run can start.
  doc.StartTranslation();
  Run();
  EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"AB", "CD", "EF"}));
}

TEST_F(TranslateRunTest, StopAbandonsAWorkerThatDoesNotEnd) {
  translateStopWaitMs = 50;
  Fill(doc.buffers[0], "ab\r\ncd");
  recorder.hold = true;
  doc.StartTranslation();
  recorder.WaitInside();
  doc.StopTranslation();
  EXPECT_TRUE(doc.CanStartTranslation());
  EXPECT_EQ(doc.resultText, nullptr);
  recorder.Release();
  // The abandoned worker ends on its own, frees its block and posts nothing.
  while (recorder.returned == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(panes.DeliverNext(100));
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{""});
}

// Stop that does not wait: the run goes on until the piece under way is
// placed, then ends there as after a stop that waited.
TEST_F(TranslateRunTest, RequestedStopEndsTheRunAfterThePieceUnderWay) {
  Fill(doc.buffers[0], "ab\r\ncd\r\nef");
  recorder.hold = true;
  doc.StartTranslation();
  recorder.WaitInside();
  doc.RequestStop();
  EXPECT_TRUE(doc.StopRequested());
  EXPECT_FALSE(doc.CanStartTranslation());  // still under way
  recorder.Release();
  Run();
  EXPECT_TRUE(doc.CanStartTranslation());
  EXPECT_FALSE(doc.StopRequested());
  EXPECT_EQ(recorder.sources, std::vector<std::string>{"ab"});
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{"AB"});
  EXPECT_TRUE(SameRecords(Records(doc.buffers[1], 0), {Record(0, 2, 0, 2, 0, 2)}));
  EXPECT_EQ(doc.buffers[1].Caret(), (CaretPair{0, 0}));
  EXPECT_EQ(doc.buffers[0].caretLine, 0);
  // The next run starts afresh and goes to its end.
  doc.StartTranslation();
  Run();
  EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"AB", "CD", "EF"}));
}

// Giving up on the wait: a worker still inside the engine is abandoned at
// once, one that has ended has its piece placed when its message arrives.
TEST_F(TranslateRunTest, StopWithoutWaitAbandonsOrPlaces) {
  Fill(doc.buffers[0], "ab\r\ncd");
  recorder.hold = true;
  doc.StartTranslation();
  recorder.WaitInside();
  doc.RequestStop();
  doc.StopTranslation(0);
  EXPECT_TRUE(doc.CanStartTranslation());
  recorder.Release();
  while (recorder.returned == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(panes.DeliverNext(100));
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{""});

  doc.StartTranslation();
  while (recorder.returned < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  doc.RequestStop();
  doc.StopTranslation(0);
  ASSERT_TRUE(panes.DeliverNext(10000));
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{"AB"});
  EXPECT_TRUE(doc.CanStartTranslation());
}

// A translation longer than its target line continues on the lines below;
// it carries no records (its offsets fit no single line), and the next
// pieces go to lines of their own after it instead of into its middle.
TEST_F(TranslateRunTest, TranslationLongerThanALineContinuesBelowAndLosesNothing) {
  const std::string longLine(600, 'x');
  Fill(doc.buffers[0], longLine + "\r\nb\r\nc");
  recorder.repeat = 2;
  doc.StartTranslation();
  Run();
  // The 1200-byte block holds 1199 bytes of text and its terminator.
  EXPECT_EQ(Lines(doc.buffers[1]),
            (std::vector<std::string>{std::string(1024, 'X'), std::string(175, 'X'), "BB", "CC"}));
  EXPECT_EQ(doc.SpilledPieces(), 1);
  EXPECT_TRUE(Records(doc.buffers[0], 0).empty());
  EXPECT_TRUE(Records(doc.buffers[1], 0).empty());
  EXPECT_TRUE(Records(doc.buffers[1], 1).empty());
  EXPECT_TRUE(SameRecords(Records(doc.buffers[1], 2), {Record(0, 1, 0, 1, 0, 1)}));
  EXPECT_TRUE(SameRecords(Records(doc.buffers[0], 1), {Record(0, 1, 0, 1, 1, 0)}));
  EXPECT_EQ(doc.buffers[1].Caret(), (CaretPair{0, 0}));
}

// What a run leaves behind, to hold one run against another.
struct RunOutcome {
  std::vector<std::string> sources;  // what the engine was given, in order
  std::vector<std::int32_t> sizes;
  std::vector<std::string> target;
  std::vector<std::vector<AlignRecord>> sourceRecords;
  std::vector<std::vector<AlignRecord>> targetRecords;
  int inserts = 0;  // TRANS_NEXT messages that placed a piece
  int spilled = 0;
  CaretPair sourceCaret;
  CaretPair targetCaret;
};

// Reading ahead changes when the worker gets its lines, nothing of what the
// run does: the same engine calls in the same order on the one worker, the
// same target lines and records (also for a translation that continues on
// the lines below), one TRANS_NEXT a piece, both panes back at the start.
TEST_F(TranslateRunTest, ReadAheadGivesTheSameRunAsOnePieceAtATime) {
  const std::string text = "ab\r\n\r\ncde\r\n" + std::string(600, 'x') + "\r\nf\r\ngh\r\ni";
  recorder.repeat = 2;
  auto run = [&](int readAhead) {
    recorder.sources.clear();
    recorder.sizes.clear();
    recorder.threads.clear();
    CTavoDoc fresh;
    HeadlessPanes freshPanes{fresh};
    fresh.SetPanes(&freshPanes);
    fresh.SetReadAhead(readAhead);
    Fill(fresh.buffers[0], text);
    RunOutcome outcome;
    freshPanes.onInsert = [&](int row, const char*) { outcome.inserts += row == 1 ? 1 : 0; };
    fresh.StartTranslation();
    EXPECT_TRUE(freshPanes.RunTranslation(10000)) << readAhead;
    outcome.sources = recorder.sources;
    outcome.sizes = recorder.sizes;
    for (int thread : recorder.threads) EXPECT_EQ(thread, recorder.threads.front()) << readAhead;
    outcome.target = Lines(fresh.buffers[1]);
    for (int i = 0; i < fresh.buffers[0].LineCount(); ++i)
      outcome.sourceRecords.push_back(Records(fresh.buffers[0], i));
    for (int i = 0; i < fresh.buffers[1].LineCount(); ++i)
      outcome.targetRecords.push_back(Records(fresh.buffers[1], i));
    outcome.spilled = fresh.SpilledPieces();
    outcome.sourceCaret = fresh.buffers[0].Caret();
    outcome.targetCaret = fresh.buffers[1].Caret();
    fresh.SetPanes(nullptr);
    return outcome;
  };
  const RunOutcome plain = run(0);
  ASSERT_EQ(plain.sources.size(), 7u);
  ASSERT_EQ(plain.spilled, 1);
  for (int readAhead : {1, 2, 5, 256}) {
    const RunOutcome ahead = run(readAhead);
    EXPECT_EQ(ahead.sources, plain.sources) << readAhead;
    EXPECT_EQ(ahead.sizes, plain.sizes) << readAhead;
    EXPECT_EQ(ahead.target, plain.target) << readAhead;
    ASSERT_EQ(ahead.sourceRecords.size(), plain.sourceRecords.size()) << readAhead;
    for (std::size_t i = 0; i < plain.sourceRecords.size(); ++i)
      EXPECT_TRUE(SameRecords(ahead.sourceRecords[i], plain.sourceRecords[i])) << readAhead << i;
    ASSERT_EQ(ahead.targetRecords.size(), plain.targetRecords.size()) << readAhead;
    for (std::size_t i = 0; i < plain.targetRecords.size(); ++i)
      EXPECT_TRUE(SameRecords(ahead.targetRecords[i], plain.targetRecords[i])) << readAhead << i;
    EXPECT_EQ(ahead.inserts, 7) << readAhead;
    EXPECT_EQ(ahead.spilled, 1) << readAhead;
    EXPECT_EQ(ahead.sourceCaret, (CaretPair{0, 0})) << readAhead;
    EXPECT_EQ(ahead.targetCaret, (CaretPair{0, 0})) << readAhead;
  }
}

// The worker translates the lines ahead without waiting for the first to be
// placed, and no more of them than the read-ahead allows.
TEST_F(TranslateRunTest, ReadAheadTranslatesLinesBeforeTheirTurn) {
  Fill(doc.buffers[0], "a\r\nb\r\nc\r\nd\r\ne\r\nf");
  doc.SetReadAhead(3);
  doc.StartTranslation();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (panes.PendingPosts() < 4 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(recorder.sources, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{""});  // nothing placed yet
  Run();
  EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
}

// A stop with lines gone ahead ends the run after the piece under way of
// the run, the oldest not yet placed: what the worker did ahead of it is not
// placed, also a line it is still translating, and the next run is not
// mixed up with any of it.
TEST_F(TranslateRunTest, StopWithReadAheadPlacesOnlyThePieceUnderWay) {
  for (const bool wait : {false, true}) {
    recorder.sources.clear();
    Fill(doc.buffers[0], "a\r\nb\r\nc\r\nd\r\ne");
    doc.SetReadAhead(3);
    recorder.hold = true;
    recorder.holdOnly = "c";
    doc.StartTranslation();
    recorder.WaitInside();  // "a" and "b" are done, "c" under way
    if (wait) {
      std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        recorder.Release();
      });
      doc.StopTranslation();
      release.join();
    } else {
      doc.RequestStop();
    }
    ASSERT_TRUE(panes.DeliverNext(10000)) << wait;
    recorder.Release();
    ASSERT_TRUE(panes.RunTranslation(1000)) << wait;
    EXPECT_TRUE(doc.CanStartTranslation()) << wait;
    EXPECT_EQ(recorder.sources, (std::vector<std::string>{"a", "b", "c"})) << wait;
    EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{"A"}) << wait;
    EXPECT_TRUE(SameRecords(Records(doc.buffers[0], 0), {Record(0, 1, 0, 1, 1, 0)})) << wait;
    EXPECT_TRUE(Records(doc.buffers[0], 1).empty()) << wait;
    EXPECT_EQ(doc.buffers[0].caretLine, 0) << wait;

    doc.StartTranslation();
    Run();
    EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"A", "B", "C", "D", "E"})) << wait;
    EXPECT_FALSE(panes.DeliverNext(50)) << wait;  // nothing from the first run is left
  }
}

TEST_F(TranslateRunTest, StaleTransNextDoesNotStartASecondWorker) {
  Fill(doc.buffers[0], "ab\r\ncd");
  doc.StartTranslation();
  doc.StopTranslation();  // the piece ended and posted; its result waits
  recorder.hold = true;
  doc.StartTranslation();  // a new run before the old TRANS_NEXT arrived
  recorder.WaitInside();
  ASSERT_TRUE(panes.DeliverNext(1000));  // the old message: nothing happens
  EXPECT_EQ(Lines(doc.buffers[1]), std::vector<std::string>{""});
  recorder.Release();
  Run();
  EXPECT_EQ(recorder.sources, (std::vector<std::string>{"ab", "ab", "cd"}));
  EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"AB", "CD"}));
}

// One worker per document: every piece of every run goes to the same
// thread, never the user-interface thread's.
TEST_F(TranslateRunTest, EveryPieceOfEveryRunGoesToTheDocumentsOneWorker) {
  Fill(doc.buffers[0], "ab\r\ncd\r\nef");
  doc.StartTranslation();
  Run();
  doc.StartTranslation();
  Run();
  ASSERT_EQ(recorder.threads.size(), 6u);
  for (int thread : recorder.threads) EXPECT_EQ(thread, recorder.threads.front());
  EXPECT_NE(recorder.threads.front(), ThreadNumber());
  EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"AB", "CD", "EF"}));
}

// A worker stuck in the engine is abandoned by Stop; the next run is served
// by a fresh worker at once, and the old one, when it comes back, places
// nothing and posts nothing.
TEST_F(TranslateRunTest, AFreshWorkerServesTheRunAfterAnAbandonedOne) {
  translateStopWaitMs = 50;
  Fill(doc.buffers[0], "stuck\r\nx");
  recorder.hold = true;
  recorder.holdOnly = "stuck";
  doc.StartTranslation();
  recorder.WaitInside();
  doc.StopTranslation();
  EXPECT_TRUE(doc.CanStartTranslation());

  Fill(doc.buffers[0], "ab\r\ncd");
  doc.StartTranslation();
  Run();
  EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"AB", "CD"}));
  ASSERT_EQ(recorder.threads.size(), 3u);
  EXPECT_NE(recorder.threads[1], recorder.threads[0]);
  EXPECT_EQ(recorder.threads[2], recorder.threads[1]);

  recorder.Release();
  while (recorder.returned < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(panes.DeliverNext(100));
  EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"AB", "CD"}));
}

// Each document has a worker of its own: one whose piece is stuck in the
// engine holds up no other document's run.
TEST_F(TranslateRunTest, ADocumentStuckInTheEngineHoldsUpNoOther) {
  Fill(doc.buffers[0], "stuck\r\nz");
  recorder.hold = true;
  recorder.holdOnly = "stuck";
  doc.StartTranslation();
  recorder.WaitInside();

  CTavoDoc other;
  HeadlessPanes otherPanes{other};
  other.SetPanes(&otherPanes);
  Fill(other.buffers[0], "ab\r\ncd\r\nef");
  other.StartTranslation();
  ASSERT_TRUE(otherPanes.RunTranslation(10000));
  EXPECT_EQ(Lines(other.buffers[1]), (std::vector<std::string>{"AB", "CD", "EF"}));
  EXPECT_FALSE(doc.CanStartTranslation());  // still inside the engine

  recorder.Release();
  Run();
  EXPECT_EQ(Lines(doc.buffers[1]), (std::vector<std::string>{"STUCK", "Z"}));
  other.SetPanes(nullptr);
}

TEST(TranslateRunDestructionTest, WaitsForTheWorkerOrAbandonsIt) {
  document_test::SettingsTest::Reset();
  RecordingEngine recorder;
  engine = &recorder;
  TranslationEngine saved = theTranslationEngine;
  theTranslationEngine = {&FakeTranslate, &FakeTranslatePara};
  {
    // The worker ends within the wait: destruction waits for it.
    auto doc = std::make_unique<CTavoDoc>();
    HeadlessPanes panes(*doc);
    doc->SetPanes(&panes);
    Fill(doc->buffers[0], "x");
    recorder.hold = true;
    doc->StartTranslation();
    recorder.WaitInside();
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      recorder.Release();
    });
    doc.reset();
    EXPECT_EQ(recorder.returned, 1);
    release.join();
    EXPECT_EQ(panes.PendingPosts(), 0);  // the panes were let go first
  }
  {
    // It does not: destruction gives up after the wait.
    translateStopWaitMs = 30;
    auto doc = std::make_unique<CTavoDoc>();
    HeadlessPanes panes(*doc);
    doc->SetPanes(&panes);
    Fill(doc->buffers[0], "y");
    recorder.hold = true;
    doc->StartTranslation();
    recorder.WaitInside();
    doc.reset();
    EXPECT_EQ(recorder.returned, 1);
    recorder.Release();
    while (recorder.returned < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the worker frees its block
    translateStopWaitMs = 10000;
  }
  theTranslationEngine = saved;
}

TEST(TranslateRunEngineTest, SeveralDocumentsTranslateAtOnceWithTheEngine) {
  document_test::SettingsTest::Reset();
  std::vector<std::unique_ptr<CTavoDoc>> docs;
  std::vector<std::unique_ptr<HeadlessPanes>> panes;
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  for (int d = 0; d < 4; ++d) {
    docs.push_back(std::make_unique<CTavoDoc>());
    panes.push_back(std::make_unique<HeadlessPanes>(*docs.back()));
    docs.back()->SetPanes(panes.back().get());
    Fill(docs.back()->buffers[0], text);
    docs.back()->StartTranslation();
  }
  // Deliver the documents' messages in turn, as one user-interface thread.
  bool running = true;
  while (running) {
    running = false;
    for (auto& p : panes) {
      if (p->PendingPosts() > 0) p->DeliverNext(0);
    }
    for (auto& d : docs) running = running || d->translateThread != nullptr;
  }
  for (auto& d : docs) {
    std::vector<std::string> lines = Lines(d->buffers[1]);
    ASSERT_EQ(lines.size(), 40u);
    for (int i = 0; i < 40; ++i) {
      EXPECT_EQ(lines[i], "line " + std::to_string(i));
      const int n = static_cast<int>(lines[i].size());
      std::vector<AlignRecord> records = Records(d->buffers[0], i);
      ASSERT_FALSE(records.empty());
      EXPECT_EQ(records.back().start + records.back().length, n);
    }
    d->SetPanes(nullptr);
  }
}

}  // namespace

namespace {

TEST(HeadlessPanesTest, MirrorsTheLineMovesOfABilingualPaneOnly) {
  struct Case {
    int code;
    int forced;
    int startLine;
    bool bilingual;
    int otherLine;  // the lower pane's caret line afterwards
  };
  const Case cases[] = {
      {281, 1, 0, true, 1},   // line down, forced
      {281, 0, 0, true, 1},   // not forced, but the caret moved
      {279, 1, 2, true, 1},   // line up
      {1044, 1, 0, true, 2},  // end of text
      {1045, 1, 2, true, 0},  // start of text
      {793, 1, 0, true, 0},   // Shift+Down moves and selects: not mirrored
      {787, 1, 0, true, 0},   // Shift+Page Down
      {280, 1, 0, true, 0},   // right
      {281, 1, 0, false, 0},  // no bilingual display
  };
  for (const Case& c : cases) {
    document_test::SettingsTest::Reset();
    CTavoDoc doc;
    HeadlessPanes panes(doc);
    Fill(doc.buffers[0], "a\r\nb\r\nc");
    Fill(doc.buffers[1], "A\r\nB\r\nC");
    doc.SetBilingual(c.bilingual ? 1 : 0);
    doc.buffers[0].MoveCaretTo(nullptr, c.startLine, 0);
    doc.buffers[1].MoveCaretTo(nullptr, 0, 0);
    panes.SendKey(0, c.code, c.forced);
    EXPECT_EQ(doc.buffers[1].caretLine, c.otherLine) << "key " << c.code;
  }
}

}  // namespace

namespace {

// A whole run is one step of each buffer's history: one undo in the lower
// pane gives back the old target with its records, one in the upper pane
// the source's records; redo brings the run's results back.
TEST_F(TranslateRunTest, ARunIsOneUndoStepOnEachBuffer) {
  struct Case {
    const char* name;
    int stopAfter;  // pieces placed before Stop; -1: the run ends by itself
  };
  for (const Case& c : {Case{"whole run", -1}, Case{"stopped", 1}}) {
    CTavoDoc run;
    HeadlessPanes runPanes{run};
    run.SetPanes(&runPanes);
    Fill(run.buffers[0], "ab\r\ncde\r\nf");
    Fill(run.buffers[1], "old target");
    run.buffers[0].modified = 0;
    run.buffers[1].modified = 0;
    const auto source = Lines(run.buffers[0]);
    run.StartTranslation();
    EXPECT_FALSE(run.buffers[1].CanUndo()) << c.name << ": no undo during the run";
    if (c.stopAfter < 0) {
      ASSERT_TRUE(runPanes.RunTranslation(10000));
    } else {
      ASSERT_TRUE(runPanes.DeliverNext(10000));
      run.StopTranslation();
      runPanes.DeliverNext(10000);
    }
    const auto target = Lines(run.buffers[1]);
    ASSERT_NE(target, std::vector<std::string>{"old target"}) << c.name;
    ASSERT_FALSE(Records(run.buffers[0], 0).empty()) << c.name;
    run.buffers[1].Undo();
    EXPECT_EQ(Lines(run.buffers[1]), std::vector<std::string>{"old target"}) << c.name;
    EXPECT_EQ(run.buffers[1].modified, 0) << c.name;
    EXPECT_FALSE(run.buffers[1].CanUndo()) << c.name;
    run.buffers[0].Undo();
    EXPECT_EQ(Lines(run.buffers[0]), source) << c.name;
    EXPECT_TRUE(Records(run.buffers[0], 0).empty()) << c.name;
    run.buffers[1].Redo();
    EXPECT_EQ(Lines(run.buffers[1]), target) << c.name;
    run.SetPanes(nullptr);
  }
}

}  // namespace
