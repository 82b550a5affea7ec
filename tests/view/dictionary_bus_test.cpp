// The Dictionary command's hand-over where there is no X11 display: over
// the session bus to the real lexora. Run inside its own bus
// (dbus-run-session) on Qt's offscreen platform.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <csignal>

#include "platform/dictionary_manager.h"
#include "view/dictionary_lookup.h"

class DictionaryBusTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() {
    if (managerPid != 0) ::kill(static_cast<pid_t>(managerPid), SIGTERM);
  }

  void findsTheManagerBesideTheProgram() {
    const QString program = DictionaryManagerProgram();
    QVERIFY2(program.endsWith(QStringLiteral("/lexora")), qPrintable(program));
    QCOMPARE(QFileInfo(program).absolutePath(), QCoreApplication::applicationDirPath());
  }

  void startsTheManagerAndWaitsForIt() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected(), "no session bus: run inside dbus-run-session");
    const QString name = QString::fromLatin1(platform::kManagerBusName);
    QVERIFY(!bus.interface()->isServiceRegistered(name).value());

    // No selection: the manager only comes up; nothing is copied.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(BringUpDictionaryManager(nullptr));
    QVERIFY(clock.elapsed() <= kManagerStartWait.count() + 500);
    QVERIFY(bus.interface()->isServiceRegistered(name).value());
    managerPid = bus.interface()->servicePid(name).value();
    QVERIFY(managerPid != 0);
  }

  void handsTheWordToTheRunningManager() {
    QVERIFY(managerPid != 0);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString name = QString::fromLatin1(platform::kManagerBusName);
    int copies = 0;
    QVERIFY(BringUpDictionaryManager([&] { ++copies; }));
    QCOMPARE(copies, 1);
    // The same manager: no second copy was started.
    QCOMPARE(bus.interface()->servicePid(name).value(), managerPid);
    // The manager took the word from a clipboard that holds nothing on this
    // platform, and is still there to say so.
    QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        name, QString::fromLatin1(platform::kManagerBusPath),
        QString::fromLatin1(platform::kManagerBusInterface), QStringLiteral("CurrentWord")));
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(reply.arguments().value(0).toString(), QString());
  }

 private:
  uint managerPid = 0;
};

QTEST_MAIN(DictionaryBusTest)
#include "dictionary_bus_test.moc"
