/*
 * Drives a print job from preparation to the final result, and supplies what the pages need: a
 * surface that draws cached glyph images, a default paper size and the shared printer.
 * RunPrintLoop works out the page sequence from range, order and copies, then calls the hooks
 * around each page with one painter for the whole job. Once OnBeginPrinting has run, OnEndPrinting
 * follows however the pages turn out.
 */
#include "view/print_loop.h"

#include <langinfo.h>
#include <locale.h>

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cstring>
#include <memory>

#include "view/painter_surface.h"

// The key holds everything that affects the picture: both sizes, both colours and the packed row
// bytes. A 16 x 22 cell adds 2 x 22 = 44 bytes of pixels to it. The returned image belongs to the
// cache.
const QImage& CPrinterGlyphCache::Image(int width, int height, const std::uint8_t* rows, int stride,
                                        platform::Colour ink, platform::Colour paper) {
  const int rowBytes = (width + 7) / 8;
  std::string key;
  key.reserve(16 + static_cast<std::size_t>(rowBytes) * height);
  for (int value : {width, height}) key.append(reinterpret_cast<const char*>(&value), sizeof value);
  for (platform::Colour value : {ink, paper}) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  // Only rowBytes of each row enter the key, so the same glyph is found again whatever stride its
  // source has.
  for (int y = 0; y < height; ++y) {
    key.append(reinterpret_cast<const char*>(rows + static_cast<std::ptrdiff_t>(y) * stride),
               rowBytes);
  }
  // One lookup serves both cases: a known key gives its image, a new one an empty entry that is
  // filled below.
  auto [it, inserted] = images.try_emplace(std::move(key));
  if (inserted) {
    // A one-bit image: bit 1 (the most significant bit leftmost, as in the
    // cell rows) in the ink colour, bit 0 in the paper colour.
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({ToQRgb(paper), ToQRgb(ink)});
    // Rows are copied one at a time because QImage pads scan lines to 4 bytes, while a 16-pixel
    // row has only 2 bytes of data.
    for (int y = 0; y < height; ++y) {
      std::memcpy(image.scanLine(y), rows + static_cast<std::ptrdiff_t>(y) * stride, rowBytes);
    }
    it->second = image;
  }
  return it->second;
}

CPrinterSurface::CPrinterSurface(QPainter* painter, const platform::Rect& printable,
                                 CPrinterGlyphCache* cache)
    : painter(painter), printable(printable), cache(cache) {}

// Edges are half-open: a cell that only touches the printable area, with its right equal to
// printable.left, is not visible. Empty cells are not visible either.
bool CPrinterSurface::RectVisible(const platform::Rect& rect) const {
  return rect.left < rect.right && rect.top < rect.bottom && rect.left < printable.right &&
         rect.right > printable.left && rect.top < printable.bottom && rect.bottom > printable.top;
}

void CPrinterSurface::PaintBits(int x, int y, int width, int height, const std::uint8_t* rows,
                                int stride, platform::Colour ink, platform::Colour paper) {
  if (width <= 0 || height <= 0 || !RectVisible({x, y, x + width, y + height})) return;
  painter->drawImage(QRect(x, y, width, height),
                     cache->Image(width, height, rows, stride, ink, paper));
}

// The hooks run in a fixed order: OnPreparePrinting before there is a painter, OnBeginPrinting
// once it is active, OnPrepareDC and OnPrint for each page, and OnEndPrinting while the painter is
// still active. If preparation is refused or the painter cannot begin, no later hook is called.
PrintResult RunPrintLoop(CPrintHooks& hooks, CPrintInfo& info) {
  QPrinter* printer = info.printer;
  if (printer == nullptr) return PrintResult::kFailed;
  if (!hooks.OnPreparePrinting(&info)) return PrintResult::kCancelled;
  info.device = printer;
  QPainter painter;
  if (!painter.begin(printer)) return PrintResult::kFailed;
  hooks.OnBeginPrinting(&painter, &info);

  // Read after OnBeginPrinting, so page limits which that hook sets in `info` take effect.
  int first = info.minPage;
  int last = info.maxPage;
  // The chosen range is cut to the document's: pages 3 to 20 of a 10-page job give 3 to 10. A
  // range beyond the end leaves the sequence empty, so no page is drawn, though the begin and end
  // hooks still run.
  if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
    first = std::max(first, printer->fromPage());
    last = std::min(last, printer->toPage() > 0 ? printer->toPage() : last);
  }
  // A printer that makes the copies itself gets each page once; otherwise the loop repeats the
  // pages.
  const int copies = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());
  const bool collate = printer->collateCopies();
  const bool reverse = printer->pageOrder() == QPrinter::LastPageFirst;
  std::vector<int> order;
  for (int page = first; page <= last; ++page) order.push_back(page);
  if (reverse) std::reverse(order.begin(), order.end());
  std::vector<int> sequence;
  // Two copies of pages 1 and 2 run 1 2 1 2 when collated, else 1 1 2 2. The reversed order is
  // already in `order`, giving 2 1 2 1 or 2 2 1 1.
  if (collate) {
    for (int c = 0; c < copies; ++c) sequence.insert(sequence.end(), order.begin(), order.end());
  } else {
    for (int page : order) sequence.insert(sequence.end(), copies, page);
  }

  bool ok = true;
  bool cancelled = false;
  const int total = static_cast<int>(sequence.size());
  for (int i = 0; i < total && ok && !cancelled; ++i) {
    // Beginning the painter has already opened the first page, so newPage() is called only between
    // pages.
    if (i > 0 && !printer->newPage()) {
      ok = false;
      break;
    }
    info.curPage = sequence[i];
    // Saved for each page, so a transform or pen set by the hooks does not carry over to the next
    // one.
    painter.save();
    hooks.OnPrepareDC(&painter, &info);
    hooks.OnPrint(&painter, &info);
    painter.restore();
    // Progress is reported after the page is drawn, and false stops the job, even after the last
    // page. Without a callback, pending events are handled but user input is held back, so no new
    // command can start in the middle of the job.
    if (info.progress) {
      cancelled = !info.progress(i + 1, total);
    } else if (!info.preview) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
  hooks.OnEndPrinting(&painter, &info);
  // The painter must end before a cancelled PDF is removed, since ending it finishes the file.
  if (!painter.end()) ok = false;
  if (printer->printerState() == QPrinter::Error) ok = false;
  // Cancelling takes precedence over an error found while the job was being closed.
  if (cancelled) {
    // A cancelled job leaves no part of a file behind.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
      QFile::remove(printer->outputFileName());
    }
    return PrintResult::kCancelled;
  }
  return ok ? PrintResult::kPrinted : PrintResult::kFailed;
}

QPageSize LocalePageSize() {
  // glibc gives the paper of the user's LC_PAPER in millimetres (210 x 297
  // in the C locale) as a number in the low 32 bits of the answer; the
  // process's own locale is left alone.
  auto number = [](const char* answer) {
    // The answer is a number carried in a pointer type, so it is converted and not dereferenced.
    return static_cast<long>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(answer)));
  };
  long width = 0;
  long height = 0;
  // If the locale cannot be made, both sizes stay 0 and the check below chooses A4.
  if (locale_t paper = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0)); paper != 0) {
    width = number(nl_langinfo_l(_NL_PAPER_WIDTH, paper));
    height = number(nl_langinfo_l(_NL_PAPER_HEIGHT, paper));
    freelocale(paper);
  }
  if (width <= 0 || height <= 0 || width > 2000 || height > 2000) return QPageSize(QPageSize::A4);
  // The fuzzy match turns a near-standard size into the named one, so 210 x 297 becomes A4.
  const QPageSize size(QSizeF(static_cast<qreal>(width), static_cast<qreal>(height)),
                       QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
  return size.isValid() ? size : QPageSize(QPageSize::A4);
}

// Made on first use and then shared, so settings made for one job are still there for the next.
// The reference must not be used after the application object is gone.
QPrinter& ThePrinter() {
  static std::unique_ptr<QPrinter> printer;
  if (!printer) {
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Only PDF output takes its paper from the locale; a real printer keeps its own default.
    if (printer->outputFormat() == QPrinter::PdfFormat) printer->setPageSize(LocalePageSize());
    // The printer goes with the application, before Qt's own objects.
    qAddPostRoutine([] { printer.reset(); });
  }
  return *printer;
}
