// Helpers of the editor pane tests: a document of two buffers, panes made
// at an exact client size, tiny font files, and recorded status panes.
#pragma once

#include <QApplication>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "document/print_pages.h"
#include "glyphs/glyph_fonts.h"
#include "platform/byte_stream.h"
#include "textbuf/text_buffer.h"
#include "view/pane_document.h"
#include "view/status_panes.h"
#include "view/tavo_view.h"

namespace view_test {

class FakeDocument : public CPaneDocument {
 public:
  CTextBuffer buffers[2];
  bool running = false;
  bool modified = false;
  int activeRow = 0;

  CTextBuffer& Buffer(int index) override { return buffers[index]; }
  bool TranslationRunning() const override { return running; }
  void SetModifiedFlag(bool on) override { modified = on; }
  bool IsModified() const override { return modified; }
  void SetActiveRow(int row) override { activeRow = row; }
  void OnTransNext() override { ++transNext; }
  int CountPages(int row, int height) override {
    return pages.CountPages(buffers[0], buffers[1], buffers[0].bilingual, row, height);
  }
  void PrintPage(platform::Surface* surface, int row, int page) override {
    pages.PrintPage(surface, row, page);
  }
  CPrintPages pages;
  int transNext = 0;
  void SetBilingual(int on) { buffers[0].bilingual = buffers[1].bilingual = on; }
};

class RecordedStatus : public CStatusPanes {
 public:
  RecordedStatus() { SetMainStatusPanes(this); }
  ~RecordedStatus() override { SetMainStatusPanes(nullptr); }
  void SetPaneText(int pane, const QString& text) override { texts[pane] = text; }
  QString texts[3];
};

// Fills `buffer` from internal-code text, lines split at CR LF, CR or LF.
inline void Fill(CTextBuffer& buffer, const std::string& text) {
  platform::MemorySource source(text);
  buffer.ReadText(source, 0);
}

// "line 0\nline 1\n..." of `count` lines.
inline std::string NumberedLines(int count, const std::string& prefix = "line ") {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += "\n";
    text += prefix + std::to_string(i);
  }
  return text;
}

// The whole text of a buffer, lines joined by LF.
inline std::string BufferText(const CTextBuffer& buffer) {
  std::string text;
  for (int i = 0; i < buffer.LineCount(); ++i) {
    if (i > 0) text += "\n";
    text += buffer.LineText(i);
  }
  return text;
}

// A click on (line, column) of a pane whose origin is (0, 0).
inline void PlaceCaret(CTavoView& view, int line, int column) {
  const QPoint point(column * 8 + 1, line * 22 + 1);
  view.OnLButtonDown(Qt::NoModifier, point);
  view.OnLButtonUp(Qt::NoModifier, point);
}

// A drag from (line, column) to (line, column) in such a pane.
inline void Select(CTavoView& view, int fromLine, int fromColumn, int toLine, int toColumn) {
  const QPoint to(toColumn * 8 + 1, toLine * 22 + 1);
  view.OnLButtonDown(Qt::NoModifier, QPoint(fromColumn * 8 + 1, fromLine * 22 + 1));
  view.OnMouseMove(Qt::NoModifier, to);
  view.OnLButtonUp(Qt::NoModifier, to);
}

// Shows `widget` and waits until it is on the screen.
inline bool ShowAndWait(QWidget* widget) {
  widget->show();
  return QTest::qWaitForWindowExposed(widget);
}

// One pane outside a splitter (it shows buffer 0), at an exact client size.
struct SinglePane {
  FakeDocument doc;
  CTavoView view{&doc};

  SinglePane(const std::string& text, QSize client) {
    Fill(doc.buffers[0], text);
    view.resize(view.SizeForClient(client));
    ShowAndWait(&view);
    view.OnInitialUpdate();
    view.ResetPixelScroll();
  }
  CTextBuffer& buffer() { return doc.buffers[0]; }
};

// Two panes in a vertical splitter, as a child frame holds them.
struct TwoPanes {
  FakeDocument doc;
  QSplitter splitter{Qt::Vertical};
  CTavoView* upper;
  CTavoView* lower;

  TwoPanes(const std::string& source, const std::string& target, QSize client, int bilingual) {
    Fill(doc.buffers[0], source);
    Fill(doc.buffers[1], target);
    doc.SetBilingual(bilingual);
    upper = new CTavoView(&doc);
    lower = new CTavoView(&doc);
    splitter.addWidget(upper);
    splitter.addWidget(lower);
    const QSize pane = upper->SizeForClient(client);
    splitter.resize(pane.width(), 2 * pane.height() + splitter.handleWidth());
    splitter.setSizes({pane.height(), pane.height()});
    ShowAndWait(&splitter);
    upper->OnInitialUpdate();
    lower->OnInitialUpdate();
  }
};

// Tiny font files in a temporary directory: glyph n of every file shows n
// in its first row, so a painted cell tells which character it is.
class TinyFonts {
 public:
  TinyFonts();
  ~TinyFonts() { theFonts.UnloadFonts(); }
  bool loaded() const { return theFonts.status == 1; }

 private:
  QTemporaryDir dir;
};

}  // namespace view_test
