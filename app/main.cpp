// The desktop program. The process-wide objects are loaded here in the
// start-up order and unloaded in reverse after the message loop:
//   1 theCodeTables, 2 theFonts, 4 the application object (Qt's application
//   and CTavoApp), 6 theInputMethod. A missing data file leaves its object
//   unloaded and start-up goes on.
#include <unistd.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/print_command.h"
#include "app/tavo_app.h"
#include "coding/code_tables.h"
#include "glyphs/glyph_fonts.h"
#include "input/input_method.h"
#include "platform/message_box.h"
#include "platform/standard_streams.h"
#include "platform/termination_signals.h"
#include "view/tavo_view.h"

namespace {

// --screenshot FILE (for tests): once the main window has painted, saves
// what the screen shows of it to FILE, prints where the active document's
// upper pane lies in that picture ("upper-pane X Y WIDTH HEIGHT") and ends
// the program.
QString TakeScreenshotOption(QStringList& arguments) {
  const int i = arguments.indexOf(QStringLiteral("--screenshot"));
  if (i < 0 || i + 1 >= arguments.size()) return QString();
  const QString file = arguments[i + 1];
  arguments.remove(i, 2);
  return file;
}

int SaveScreenshot(CTavoApp& app, const QString& file) {
  CMainFrame* frame = app.MainFrame();
  QScreen* screen = frame->screen();
  const QPixmap shot = screen->grabWindow(frame->winId());
  if (shot.isNull() || !shot.save(file)) {
    std::fprintf(stderr, "tavo: cannot write %s\n", qPrintable(file));
    return 1;
  }
  if (CChildFrame* child = frame->ActiveChildFrame(); child != nullptr) {
    QWidget* pane = child->View(0)->viewport();
    const QPoint at = pane->mapTo(frame, QPoint(0, 0));
    std::printf("upper-pane %d %d %d %d\n", at.x(), at.y(), pane->width(), pane->height());
  }
  return 0;
}

constexpr char kUsage[] =
    "Usage: tavo [FILE.jpn]\n"
    "       tavo --print FILE.jpn\n"
    "       tavo --print-to PRINTER FILE.jpn\n"
    "Opens FILE with its companion files (.chn, .map), or a new document.\n"
    "  --print FILE             print FILE on the default printer and exit\n"
    "  --print-to PRINTER FILE  print FILE on PRINTER and exit; a PRINTER ending\n"
    "                           in .pdf is a PDF file to write (the locale's\n"
    "                           paper, A4 by default)\n"
    "Printing exits 0 when printed, 1 when FILE cannot be opened or the output\n"
    "not written, 2 for wrong switches.\n";

// SIGTERM, SIGINT and SIGHUP end the program as File > Exit would, but
// without asking: nobody may be there to answer. Nothing is saved, and what
// was saved stays; the shared tables go with the normal end. A session
// manager that allows it is asked through commitDataRequest instead, where
// every modified document is asked about, and a Cancel cancels the logout.
void EndOnTerminationSignals(CTavoApp& app) {
  const int fd = platform::TerminationSignalPipe();
  if (fd >= 0) {
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [fd] {
      char signal = 0;
      if (read(fd, &signal, 1) == 1) QApplication::exit(128 + signal);
    });
  }
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, [&app](QSessionManager& manager) {
    if (!manager.allowsInteraction()) return;  // save nothing, ask nothing
    CMainFrame* frame = app.MainFrame();
    const QList<CChildFrame*> children =
        frame != nullptr ? frame->findChildren<CChildFrame*>() : QList<CChildFrame*>();
    for (CChildFrame* child : children) {
      if (!child->SaveModified()) {
        manager.cancel();
        break;
      }
    }
    manager.release();
  });
}

}  // namespace

static int Run(int argc, char** argv) {
  // The usage needs neither Qt nor a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  theCodeTables.LoadCodeTables();
  if (theCodeTables.loaded != 1 && !theCodeTables.problem.empty()) {
    std::fprintf(stderr, "tavo: code tables %s in '%s': %s; text is not converted\n",
                 theCodeTables.damaged ? "damaged" : "not found", GetInstallPath().c_str(),
                 theCodeTables.problem.c_str());
  }
  theFonts.LoadFonts();

  if (HasPrintSwitch(argc, argv)) {
    // Printing from the command line shows no window and needs no display;
    // its messages go to standard error.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int status = 2;
    {
      QApplication qtApp(argc, argv);
      QApplication::setApplicationName(QString::fromLatin1(kAppTitle));
      QStringList arguments = QApplication::arguments();
      arguments.removeFirst();
      status = RunPrintCommand(TakePrintCommand(arguments));
    }
    theFonts.UnloadFonts();
    theCodeTables.Unload();
    return status;
  }

  int status = 1;
  {
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kAppTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const QString screenshot = TakeScreenshotOption(arguments);

    auto previousHook =
        platform::SetMessageBoxHook([](std::string_view text, std::string_view caption) {
          QMessageBox box(QMessageBox::NoIcon,
                          QString::fromUtf8(caption.data(), static_cast<int>(caption.size())),
                          QString::fromUtf8(text.data(), static_cast<int>(text.size())),
                          QMessageBox::Ok, QApplication::activeWindow());
          box.exec();
        });
    auto previousQuestion = platform::SetQuestionHook(
        [](std::string_view text, std::string_view caption, platform::MessageButtons buttons) {
          QMessageBox::StandardButtons set = QMessageBox::Yes | QMessageBox::No;
          if (buttons == platform::MessageButtons::kYesNoCancel) set |= QMessageBox::Cancel;
          QMessageBox box(QMessageBox::NoIcon,
                          QString::fromUtf8(caption.data(), static_cast<int>(caption.size())),
                          QString::fromUtf8(text.data(), static_cast<int>(text.size())), set,
                          QApplication::activeWindow());
          const int answer = box.exec();
          if (answer == QMessageBox::Yes) return platform::MessageAnswer::kYes;
          if (answer == QMessageBox::No) return platform::MessageAnswer::kNo;
          return buttons == platform::MessageButtons::kYesNo ? platform::MessageAnswer::kNo
                                                             : platform::MessageAnswer::kCancel;
        });
    if (!screenshot.isEmpty()) {
      // Nobody is there to answer a message box: print it instead.
      platform::SetMessageBoxHook({});
      platform::SetQuestionHook({});
    }

    CTavoApp app;
    theInputMethod.Load();
    EndOnTerminationSignals(app);
    if (app.InitInstance(arguments)) {
      if (theCodeTables.damaged) {
        // Once the window shows: a damaged installation is no silent one.
        const std::string text =
            "The code tables are damaged (" + theCodeTables.problem + "). Text is not converted.";
        QTimer::singleShot(0, [text] { platform::ShowMessageBox(text, kAppTitle); });
      }
      if (!screenshot.isEmpty()) {
        QTimer::singleShot(
            1500, [&app, screenshot] { QApplication::exit(SaveScreenshot(app, screenshot)); });
      }
      status = QApplication::exec();
    }
    theInputMethod.Unload();
    platform::SetMessageBoxHook(std::move(previousHook));
    platform::SetQuestionHook(std::move(previousQuestion));
  }

  theFonts.UnloadFonts();
  theCodeTables.Unload();
  return status;
}

int main(int argc, char** argv) {
  platform::EnsureStandardStreams();  // before anything is opened
  platform::EndCleanlyOnSignals();    // until the event loop takes the signals
  // Nothing escapes as an abort: memory that ran out anywhere ends the
  // program with a message (what was saved stays saved).
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("tavo: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavo: %s\n", error.what());
  }
  return 1;
}
