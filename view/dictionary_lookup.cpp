#include "view/dictionary_lookup.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "platform/dictionary_manager.h"
#if TAVO_HAVE_X11
#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/x11_windows.h"
#endif

namespace {

// True says only that the process was launched; its window or bus name may appear later, hence
// WaitForManager.
bool StartManager() {
  const QString program = DictionaryManagerProgram();
  return !program.isEmpty() && QProcess::startDetached(program, {});
}

// Asks `present` until it holds or the start wait is over.
template <typename Find>
auto WaitForManager(Find find) {
  // Blocks the calling thread, asking about every 20 milliseconds and at least once. On timeout
  // the last, false result is returned.
  QElapsedTimer clock;
  clock.start();
  while (true) {
    auto found = find();
    if (found || clock.elapsed() >= kManagerStartWait.count()) return found;
    QThread::msleep(20);
  }
}

#if TAVO_HAVE_X11
// Lets the X server handle what this program's own windows still have on
// their way (a menu's release of the keyboard among it) before another
// connection asks the window manager to move the focus, which a grab that
// is still held would keep where it is.
void SyncOwnConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  // The reply's content is not needed: waiting for it ensures that the server has handled the
  // earlier requests on this connection.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// A window manager can leave the focus where it is when the request comes
// while the menu that chose the command is still on its way out (seen on a
// loaded machine: the active window did not change at all). So the request
// is made again, here and now, while the window that was active before stays
// active, for a short while; asking later from a timer could take the focus
// back from a window the user has gone to since.
constexpr int kActivateTries = 6;
constexpr std::chrono::milliseconds kActivateRetry{50};

void ActivateUntilActive(platform::CX11Display& display, platform::X11Window window) {
  const platform::X11Window before = display.ActiveWindow();
  display.Activate(window);
  if (before == window || before == 0) return;  // already there, or no window manager says
  for (int i = 0; i < kActivateTries; ++i) {
    QThread::msleep(static_cast<unsigned long>(kActivateRetry.count()));
    const platform::X11Window active = display.ActiveWindow();
    if (active != before) return;  // the manager, or a window the user chose
    display.Activate(window);
  }
}

bool BringUpOverX11(const std::function<void()>& copy) {
  SyncOwnConnection();
  platform::CX11Display display;
  if (!display.IsOpen()) return false;
  auto find = [&] { return display.FindWindowByTitle(platform::kManagerTitle); };
  platform::X11Window window = find();
  if (window == 0) {
    if (!StartManager()) return false;
    window = WaitForManager(find);
    if (window == 0) return false;
  }
  ActivateUntilActive(display, window);
  if (copy) {
    copy();
    display.SendMessage(window, platform::kUnknownWordMessage);
  }
  return true;
}
#endif

bool BringUpOverBus(const std::function<void()>& copy) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  const QString name = QString::fromLatin1(platform::kManagerBusName);
  auto find = [&] { return bus.interface()->isServiceRegistered(name).value(); };
  if (!find()) {
    if (!StartManager() || !WaitForManager(find)) return false;
  }
  auto call = [&](const char* method) {
    // Does not wait for an answer, so a true result means the calls were issued, not that they
    // succeeded.
    bus.call(QDBusMessage::createMethodCall(name, QString::fromLatin1(platform::kManagerBusPath),
                                            QString::fromLatin1(platform::kManagerBusInterface),
                                            QString::fromLatin1(method)),
             QDBus::NoBlock);
  };
  call("Raise");
  if (copy) {
    copy();
    call("TakeUnknownWord");
  }
  return true;
}

}  // namespace

QString DictionaryManagerProgram() {
  const QString name = QString::fromLatin1(platform::kManagerProgram);
  // A manager in this program's own directory wins over one on the search path; an empty result
  // makes StartManager fail.
  const QString beside =
      QStandardPaths::findExecutable(name, {QCoreApplication::applicationDirPath()});
  return beside.isEmpty() ? QStandardPaths::findExecutable(name) : beside;
}

bool BringUpDictionaryManager(const std::function<void()>& copy) {
#if TAVO_HAVE_X11
  // Asked at run time, since a build with X11 support can also run on another Qt platform.
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) return BringUpOverX11(copy);
#endif
  return BringUpOverBus(copy);
}
