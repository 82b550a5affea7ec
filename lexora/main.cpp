// lexora, the dictionary manager: shows what the word dictionary, the
// engine and the user's glossary say about a word that the editor hands
// over, and edits the user's glossary.
//
// The hand-over: on X11 the editor finds this program's main window by its
// title, raises it and sends it the ClientMessage "unknown_word"; without an
// X11 display it calls TakeUnknownWord on the session bus, where this
// program owns net.veldane.Lexora. Either way the word waits on the
// clipboard.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "coding/code_tables.h"
#include "lexora/manager_window.h"
#include "platform/dictionary_manager.h"
#if TAVO_HAVE_X11
#include <xcb/xcb.h>

#include "platform/x11_windows.h"
#endif

namespace {

constexpr char kUsage[] =
    "Usage: lexora [WORD]\n"
    "The Japanese-Chinese dictionary manager of Tavo (window \"日汉词典管理\").\n"
    "Shows for WORD, or for each word Tavo's Translate > Dictionary hands over,\n"
    "its readings and words from the word dictionary, the engine's lexicon entry,\n"
    "the user's glossary entries and the engine's translation, and edits the\n"
    "user's glossary ($XDG_DATA_HOME/tavo/glossary.tsv).\n"
    "\n"
    "  -h, --help   show this help and exit\n";

#if TAVO_HAVE_X11
// Turns the ClientMessage "unknown_word" sent to the main window into a
// call of TakeUnknownWord, after the events before it (the clipboard's
// change of owner among them) have been handled.
class CUnknownWordFilter : public QAbstractNativeEventFilter {
 public:
  CUnknownWordFilter(CManagerWindow* window, std::uint32_t atom) : window_(window), atom_(atom) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (atom_ == 0 || type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (client->type != atom_) return false;
    QTimer::singleShot(0, window_, &CManagerWindow::TakeUnknownWord);
    return true;
  }

 private:
  CManagerWindow* window_;
  std::uint32_t atom_;
};
#endif

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  theCodeTables.LoadCodeTables();
  QApplication application(argc, argv);
  application.setApplicationName(QStringLiteral("lexora"));
  application.setOrganizationName(QStringLiteral("Veldane"));

  QStringList arguments;  // the words; after "--" a word may start with "-"
  bool options = true;
  const QStringList given = QApplication::arguments();
  for (qsizetype i = 1; i < given.size(); ++i) {
    if (options && given[i] == QStringLiteral("--")) {
      options = false;
    } else if (options && given[i].startsWith(QLatin1Char('-'))) {
      std::fprintf(stderr, "lexora: unknown option %s\n%s", qPrintable(given[i]), kUsage);
      return 2;
    } else {
      arguments << given[i];
    }
  }
  if (arguments.size() > 1) {
    std::fprintf(stderr, "lexora: one word at most\n%s", kUsage);
    return 2;
  }

  CManagerWindow window;
#if TAVO_HAVE_X11
  std::unique_ptr<CUnknownWordFilter> filter;
  std::unique_ptr<platform::CX11Display> display;
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
    display = std::make_unique<platform::CX11Display>();
    filter =
        std::make_unique<CUnknownWordFilter>(&window, display->Atom(platform::kUnknownWordMessage));
    application.installNativeEventFilter(filter.get());
    window.onShown = [&](const QString& word) {
      // Once the word is painted, so that a reader of the property sees it.
      window.repaint();
      display->SetWindowText(static_cast<platform::X11Window>(window.winId()),
                             platform::kShownWordProperty, word.toStdString());
    };
  }
#endif
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    bus.registerObject(QString::fromLatin1(platform::kManagerBusPath), &window,
                       QDBusConnection::ExportScriptableSlots);
    bus.registerService(QString::fromLatin1(platform::kManagerBusName));
  }

  window.show();
  if (!arguments.isEmpty())
    window.ShowText(theCodeTables.ToInternal(arguments.front().toStdString(), kCodingUtf8));
  const int status = application.exec();
  theCodeTables.Unload();
  return status;
}
