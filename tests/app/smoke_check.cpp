// Checks a screenshot of the program: the rectangle of the upper pane must
// show text, that is dark glyph pixels on a mostly white page, and the first
// text row of the sample must hold some of them.
//   smoke_check SCREENSHOT.png X Y WIDTH HEIGHT
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: smoke_check SCREENSHOT.png X Y WIDTH HEIGHT\n");
    return 2;
  }
  const QImage image(QString::fromLocal8Bit(argv[1]));
  if (image.isNull()) {
    std::fprintf(stderr, "smoke_check: cannot read %s\n", argv[1]);
    return 1;
  }
  const QRect pane(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  if (pane.width() < 100 || pane.height() < 44 || !image.rect().contains(pane)) {
    std::fprintf(stderr, "smoke_check: the upper pane %dx%d+%d+%d is not on the %dx%d picture\n",
                 pane.width(), pane.height(), pane.x(), pane.y(), image.width(), image.height());
    return 1;
  }
  long dark = 0, white = 0, firstRow = 0;
  for (int y = pane.top(); y <= pane.bottom(); ++y) {
    for (int x = pane.left(); x <= pane.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int grey = qGray(p);
      if (grey < 96) {
        ++dark;
        if (y < pane.top() + 22) ++firstRow;
      } else if (grey > 250) {
        ++white;
      }
    }
  }
  const long all = static_cast<long>(pane.width()) * pane.height();
  std::printf("upper pane %dx%d: %ld dark pixels, %ld on the first line, %ld white\n", pane.width(),
              pane.height(), dark, firstRow, white);
  if (dark < 1000 || firstRow < 50 || white * 2 < all) {
    std::fprintf(stderr, "smoke_check: no text painted in the upper pane\n");
    return 1;
  }
  return 0;
}
