// The keyboard filter of the input methods in the desktop program, and the
// poster that delivers what they produce.
//
// CKeyboardFilter::FilterMessage sees every event of the application before
// it is delivered. It turns key presses into key codes (KeyCodeOf) and hands
// them to theInputMethod.ProcessKey: a consumed key goes no further and also
// keeps Qt's shortcuts for it from firing (Alt+F4 selects HanYin instead of
// closing a window; Ctrl+C while a PinYin code is typed is swallowed); a key
// passed on continues as usual. It takes the commit string of the desktop's
// own input method (fcitx5, ibus) and delivers its bytes to the focused
// window, and it follows the input method's locale for the keyboard
// language. It creates the composition window on the first event it sees
// once the tables are loaded; with the tables missing it does nothing at all.
#pragma once

#include <QKeyEvent>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "input/input_poster.h"

class CCompositionWnd;
class QWidget;

// The key code of a key press (key, modifiers, the text it types), or 0 when
// the key is not mapped:
//   - the key table: F1..F12, Backspace, Tab, Enter, Esc, Pause, the page
//     and arrow keys, Insert, Delete, Scroll Lock in the no-modifier, Shift
//     and Ctrl columns, Ctrl+A..Z; Ctrl is tested first, so with Ctrl held
//     Shift does not matter;
//   - the system column, keys with Alt (without Ctrl) and F10 alone:
//     Alt+F1..F12 513..524, Alt+0..9 528..537, Alt+"," 576, Alt+"." 577;
//   - otherwise, without Ctrl and Alt, a printable ASCII character typed:
//     its code, 32 to 126; Ctrl+Backspace types 127.
// Other characters (from a double-byte layout or the system input method)
// are not mapped: they reach the focus window unprocessed.
int KeyCodeOf(int key, Qt::KeyboardModifiers modifiers, const QString& text);

// The key event that carries a chosen character to an ordinary widget (the
// two GBK bytes of the character message pair, as one character of text).
// The filter lets it through untouched.
class CDeliveredKeyEvent final : public QKeyEvent {
 public:
  explicit CDeliveredKeyEvent(const QString& text)
      : QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text) {}
};

// Posts the deliveries to the widget that has the keyboard focus at the
// moment of posting: WM_USER values as editor key events (forced), each GBK
// character of the WM_CHAR pairs as one CDeliveredKeyEvent. Without a focus
// widget a delivery is dropped.
class CFocusPoster final : public InputPoster {
 public:
  void PostUserMessage(int value) override;
  void PostCharMessage(std::uint8_t gbkByte) override;

 private:
  std::uint8_t lead = 0;  // a GBK lead byte waiting for its trail byte
};

class CKeyboardFilter : public QObject {
 public:
  // `owner` is the main window: the composition window's owner. The filter
  // becomes theInputMethod's poster until it is destroyed.
  explicit CKeyboardFilter(QWidget* owner);
  ~CKeyboardFilter() override;

  // True when the event is consumed.
  bool FilterMessage(QObject* target, QEvent* event);

  // The keyboard language follows the input method's locale: Japanese 1,
  // Chinese of China 0, any other leaves it unchanged.
  static void OnInputLocaleChanged(const QLocale& locale);
  // Converts a commit string of the system input method to GBK ("?" for
  // what GBK lacks), then to the internal code when the keyboard language is
  // Japanese, and posts it byte by byte as WM_USER deliveries.
  void OnCommitString(const QString& text);

  CCompositionWnd* Window() const;

 private:
  bool FilterKey(QObject* target, QKeyEvent* key, bool shortcutOverride);

  QPointer<QWidget> owner;
  CFocusPoster poster;
  bool creating = false;
  // The key press that ProcessKey already saw (in its shortcut override):
  // the press itself is then consumed or passed on as decided there.
  struct Decision {
    bool valid = false;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool consumed = false;
  } decided;
};
