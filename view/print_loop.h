// The print loop of the desktop program: the job on a printer (or a PDF
// file, or the preview) page by page through the hooks of a view.
//
// Order: OnPreparePrinting (the print dialog, unless the job is a preview or
// a direct print); OnBeginPrinting, which sets the job's last page; then for
// every page of the range OnPrepareDC and OnPrint; OnEndPrinting. Pages are
// in units of 1/168 inch from the printable area's top-left corner.
#pragma once

#include <QImage>
#include <QPageSize>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/surface.h"

class QPaintDevice;
class QPainter;
class QPrinter;

// The images of the printer glyph cells that a job has painted, one per
// distinct cell: a glyph that repeats is the same image on every page, which
// a PDF stores once.
class CPrinterGlyphCache {
 public:
  const QImage& Image(int width, int height, const std::uint8_t* rows, int stride,
                      platform::Colour ink, platform::Colour paper);
  std::size_t Size() const { return images.size(); }

 private:
  std::unordered_map<std::string, QImage> images;
};

// A printer page: glyph cells go to the painter in the page's units; the
// printable area cuts what lies beyond it.
class CPrinterSurface : public platform::Surface {
 public:
  CPrinterSurface(QPainter* painter, const platform::Rect& printable, CPrinterGlyphCache* cache);
  bool RectVisible(const platform::Rect& rect) const override;
  void PaintBits(int x, int y, int width, int height, const std::uint8_t* rows, int stride,
                 platform::Colour ink, platform::Colour paper) override;
  platform::PaneWindow* Window() const override { return nullptr; }

 private:
  QPainter* painter;
  platform::Rect printable;
  CPrinterGlyphCache* cache;
};

struct CPrintInfo {
  static constexpr int kNoLastPage = 0xFFFF;
  QPrinter* printer = nullptr;     // the job's printer
  QPaintDevice* device = nullptr;  // what is painted on: the printer, or any paint device
  bool preview = false;            // painting for Print Preview
  bool direct = false;             // printing without the print dialog
  int minPage = 1;
  int maxPage = kNoLastPage;  // the job's last page, set when printing begins
  int curPage = 1;            // the page being printed
  // The printable area in units of 1/168 inch, set when printing begins.
  platform::Rect printable;
  CPrinterGlyphCache glyphs;
  // Called after each page with the pages done and the pages of the job;
  // false cancels the job. Without it the loop itself handles the posted
  // events between pages, holding the user's input back.
  std::function<bool(int done, int total)> progress;
};

// The hooks of the print loop that a view overrides.
class CPrintHooks {
 public:
  virtual ~CPrintHooks() = default;
  // Before the job: false cancels it.
  virtual bool OnPreparePrinting(CPrintInfo* info) = 0;
  virtual void OnBeginPrinting(QPainter* painter, CPrintInfo* info) = 0;
  // Before each page, on a painter whose state the loop restores afterwards.
  virtual void OnPrepareDC(QPainter* painter, CPrintInfo* info) = 0;
  virtual void OnPrint(QPainter* painter, CPrintInfo* info) = 0;
  virtual void OnEndPrinting(QPainter* painter, CPrintInfo* info) = 0;
};

enum class PrintResult { kPrinted, kCancelled, kFailed };

// Runs the job of `info` (its printer set) through `hooks`: the printer's
// page range within the job's pages, its copies when the printer does not
// make them itself, its page order. Between pages the events already posted
// (a translation run's placements, repaints) are handled; the user's input
// waits. kFailed when the printer or the output file could not be opened or
// written; kCancelled when the dialog or the progress cancelled it (the
// output file of a cancelled PDF job is removed).
PrintResult RunPrintLoop(CPrintHooks& hooks, CPrintInfo& info);

// The printer settings of the process, which Print Setup, Print and Print
// Preview share: the default printer, or a PDF file when there is none.
QPrinter& ThePrinter();

// The page size of the user's locale (LC_PAPER): A4 unless it names
// another.
QPageSize LocalePageSize();

// The text shown when a job fails.
inline constexpr char kPrintFailed[] =
    "Cannot print: the printer or the output file could not be written.";
