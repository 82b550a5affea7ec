// Benchmarks of the text buffer, each against a peer in the same run:
//   read    ReadText of a Shift JIS file        vs  iconv -f SHIFT_JIS -t UTF-8 FILE | wc -l
//   find    FindNext of an absent pattern       vs  grep -F -c PATTERN (same bytes)
//   typing  10,000 keys through HandleKey in the middle of a 100,000-line
//           buffer, with a recording pane window: median time per key
//
// usage: textbuf_bench SJIS_FILE WORK_DIR
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "coding/coding_settings.h"
#include "glyphs/glyph_fonts.h"
#include "platform/byte_stream.h"
#include "platform/image_surface.h"
#include "platform/message_box.h"
#include "platform/recording_pane_window.h"
#include "textbuf/text_buffer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Best of `runs` wall-clock times of `work`.
template <typename F>
double Best(int runs, F work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, Seconds(Clock::now() - start));
  }
  return best;
}

double BestShell(int runs, const std::string& command) {
  return Best(runs, [&] {
    if (std::system(("(" + command + ") > /dev/null").c_str()) != 0) {
      std::fprintf(stderr, "textbuf_bench: '%s' failed\n", command.c_str());
      std::exit(1);
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: textbuf_bench SJIS_FILE WORK_DIR\n");
    return 2;
  }
  const std::string sjisPath = argv[1];
  const std::string work = argv[2];
  theCodeTables.LoadCodeTables();
  if (theCodeTables.loaded != 1) {
    std::fprintf(stderr, "textbuf_bench: code tables not found in '%s'\n",
                 GetInstallPath().c_str());
    return 1;
  }
  theFonts.LoadFonts();
  platform::SetMessageBoxHook([](std::string_view, std::string_view) {});

  // --- ReadText of the Shift JIS file. ---
  // Only ReadText is timed: the buffer is made before and destroyed after.
  std::size_t lines = 0;
  double readTime = 1e30;
  for (int run = 0; run < 3; ++run) {
    fileCoding = kCodingShiftJis;
    platform::FileSource file(sjisPath);
    auto buffer = std::make_unique<CTextBuffer>();
    const auto start = Clock::now();
    const bool ok = file.IsOpen() && buffer->ReadText(file, 1);
    readTime = std::min(readTime, Seconds(Clock::now() - start));
    if (!ok) {
      std::fprintf(stderr, "textbuf_bench: cannot read '%s'\n", sjisPath.c_str());
      return 1;
    }
    lines = buffer->LineCount();
  }
  const double iconvTime = BestShell(3, "iconv -f SHIFT_JIS -t UTF-8 '" + sjisPath + "' | wc -l");
  std::printf(
      "read    %zu lines   ReadText %.3f s   iconv|wc -l %.3f s   ratio %.2f (goal <= 1.5)\n",
      lines, readTime, iconvTime, readTime / iconvTime);

  // --- FindNext of an absent pattern across 10 MB. ---
  CTextBuffer text;
  {
    fileCoding = kCodingShiftJis;
    platform::FileSource file(sjisPath);
    text.ReadText(file, 1);
  }
  // Keep the first 10 MB of lines.
  {
    std::size_t bytes = 0;
    TextLine* line = text.current;
    int index = 0;
    while (line->next != nullptr && bytes < 10u * 1000 * 1000) {
      bytes += std::char_traits<char>::length(line->Text()) + 2;
      line = line->next;
      ++index;
    }
    text.MoveCaretTo(nullptr, index, 0);
    while (text.current->next != nullptr) text.HandleKey(nullptr, EditKey::kDeleteLine);
    text.HandleKey(nullptr, EditKey::kCtrlHome);
  }
  const std::string internalPath = work + "/find.kjdd";
  {
    platform::FileSink sink(internalPath);
    text.WriteText(sink, 0);
    sink.Close();
  }
  // "文字列が見つからない" followed by ASCII: its first characters are common,
  // the whole never occurs.
  const std::string pattern =
      theCodeTables.ToInternal("\xe6\x96\x87\xe5\xad\x97\xe5\x88\x97zqxj", kCodingUtf8);
  const std::string patternPath = work + "/pattern";
  {
    platform::FileSink sink(patternPath);
    sink.Write(pattern);
    sink.Close();
  }
  std::size_t found = 0;
  const double findTime = Best(5, [&] {
    text.MoveCaretTo(nullptr, 0, 0);
    const CaretPair before = text.Caret();
    if (text.FindNext(nullptr, pattern.c_str()) != before) ++found;
  });
  const double grepTime =
      BestShell(5, "LC_ALL=C grep -F -c -f '" + patternPath + "' '" + internalPath + "' || true");
  std::printf(
      "find    %d lines    FindNext %.4f s   grep -F -c %.4f s   ratio %.2f (goal <= 2)%s\n",
      text.LineCount(), findTime, grepTime, findTime / grepTime,
      found != 0 ? "  (pattern was found!)" : "");

  // --- Typing in the middle of a 100,000-line buffer. ---
  CTextBuffer big;
  {
    std::string content;
    int n = 0;
    for (TextLine* line = text.current; n < 100000; line = line->next) {
      if (line == nullptr) line = text.current;
      content += line->Text();
      content += "\r\n";
      ++n;
    }
    platform::MemorySource source(content);
    big.ReadText(source, 0);
  }
  platform::RecordingPaneWindow window;
  platform::ImageSurface surface(121 * 8, 41 * 22, 0xFFFFFF, &window);
  surface.SetLogging(false);
  big.pageLines = 40;
  big.pageColumns = 120;
  big.MoveCaretTo(&surface, 50000, 10);
  big.topLine = 50000 - 20;
  const std::string typed = theCodeTables.ToInternal(
      "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae text, ", kCodingUtf8);
  std::vector<double> perKey;
  perKey.reserve(20000);
  int characters = 0;
  for (std::size_t i = 0; characters < 10000; ++i) {
    const auto b = static_cast<unsigned char>(typed[i % typed.size()]);
    const auto start = Clock::now();
    big.HandleKey(&surface, b);
    perKey.push_back(Seconds(Clock::now() - start));
    if (big.leadByte == 0) ++characters;
  }
  std::vector<double> sorted = perKey;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  const double p99 = sorted[sorted.size() * 99 / 100];
  std::printf(
      "typing  %d characters (%zu keys), fonts %s: median %.2f us/key, 99th percentile "
      "%.2f us, max %.2f us\n",
      characters, perKey.size(), theFonts.status == 1 ? "loaded" : "not loaded", median * 1e6,
      p99 * 1e6, sorted.back() * 1e6);

  theFonts.UnloadFonts();
  theCodeTables.Unload();
  return 0;
}
