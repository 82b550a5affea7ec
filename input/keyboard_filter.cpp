#include "input/keyboard_filter.h"

#include <QApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <string>

#include "input/composition_wnd.h"
#include "input/input_method.h"
#include "platform/code_page.h"
#include "view/tavo_view.h"

namespace {

// A key of the key table with its codes; 0 where the key is not mapped.
struct KeyRow {
  int key;
  int plain;
  int shift;
  int ctrl;
};

constexpr KeyRow kKeyTable[] = {
    {Qt::Key_Backspace, 8, 0, 0},       {Qt::Key_Tab, 9, 794, 0},
    {Qt::Key_Backtab, 0, 794, 0},       {Qt::Key_Return, 13, 0, 1051},
    {Qt::Key_Enter, 13, 0, 1051},       {Qt::Key_Escape, 27, 0, 0},
    {Qt::Key_Pause, 273, 0, 0},         {Qt::Key_PageUp, 274, 786, 1042},
    {Qt::Key_PageDown, 275, 787, 1043}, {Qt::Key_End, 276, 788, 1044},
    {Qt::Key_Home, 277, 789, 1045},     {Qt::Key_Left, 278, 790, 1046},
    {Qt::Key_Up, 279, 791, 1047},       {Qt::Key_Right, 280, 792, 1048},
    {Qt::Key_Down, 281, 793, 1049},     {Qt::Key_Insert, 282, 0, 0},
    {Qt::Key_Delete, 283, 0, 0},        {Qt::Key_ScrollLock, 285, 0, 0},
};

constexpr int kF1 = 257;
constexpr int kShiftF1 = 769;
constexpr int kCtrlF1 = 1025;
constexpr int kCtrlA = 1281;
constexpr int kAltF1 = 513;
constexpr int kAlt0 = 528;
constexpr int kAltComma = 576;
constexpr int kAltPeriod = 577;
constexpr int kCtrlBackspace = 127;

int SystemKeyCode(int key) {
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return kAltF1 + (key - Qt::Key_F1);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return kAlt0 + (key - Qt::Key_0);
  if (key == Qt::Key_Comma) return kAltComma;
  if (key == Qt::Key_Period) return kAltPeriod;
  return 0;
}

// The widget that a key or input-method event is delivered to first: the
// focus widget of the target's window, or the window itself. Later sights
// of the same event are its propagation to the parents.
bool IsFirstReceiver(QObject* target) {
  if (!target->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(target);
  QWidget* window = widget->window();
  QWidget* focus = window->focusWidget();
  return widget == (focus != nullptr ? focus : window);
}

}  // namespace

int KeyCodeOf(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  const bool alt = modifiers.testFlag(Qt::AltModifier);
  if (modifiers.testFlag(Qt::MetaModifier)) return 0;  // the desktop's own keys
  if (ctrl) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return kCtrlA + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return kCtrlF1 + (key - Qt::Key_F1);
    if (key == Qt::Key_Backspace && !alt) return kCtrlBackspace;
    for (const KeyRow& row : kKeyTable) {
      if (row.key == key) return row.ctrl;
    }
    return 0;
  }
  // Keys with Alt, and F10 alone, are system keys.
  if (alt || (key == Qt::Key_F10 && !shift)) return SystemKeyCode(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    return (shift ? kShiftF1 : kF1) + (key - Qt::Key_F1);
  }
  for (const KeyRow& row : kKeyTable) {
    if (row.key == key) return shift ? row.shift : row.plain;
  }
  if (text.size() == 1) {
    const char16_t c = text.front().unicode();
    if (c >= 32 && c < 127) return c;
  }
  return 0;
}

void CFocusPoster::PostUserMessage(int value) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return;
  QCoreApplication::postEvent(focus, new CEditorKeyEvent(value, 1));
}

void CFocusPoster::PostCharMessage(std::uint8_t gbkByte) {
  std::string gbk;
  if (lead != 0) {
    gbk = {static_cast<char>(lead), static_cast<char>(gbkByte)};
    lead = 0;
  } else if (gbkByte >= 0x81 && gbkByte <= 0xFE) {
    lead = gbkByte;
    return;
  } else {
    gbk = std::string(1, static_cast<char>(gbkByte));
  }
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return;
  const std::u16string text = platform::GbkToUtf16(gbk);
  QCoreApplication::postEvent(focus, new CDeliveredKeyEvent(QString::fromStdU16String(text)));
}

CKeyboardFilter::CKeyboardFilter(QWidget* owner) : owner(owner) {
  theInputMethod.poster = &poster;
  if (QInputMethod* im = QGuiApplication::inputMethod(); im != nullptr) {
    connect(im, &QInputMethod::localeChanged, this, [im] { OnInputLocaleChanged(im->locale()); });
  }
}

CKeyboardFilter::~CKeyboardFilter() {
  if (theInputMethod.poster == &poster) theInputMethod.poster = nullptr;
}

CCompositionWnd* CKeyboardFilter::Window() const {
  return dynamic_cast<CCompositionWnd*>(theInputMethod.window);
}

void CKeyboardFilter::OnInputLocaleChanged(const QLocale& locale) {
  if (locale.language() == QLocale::Japanese) {
    theInputMethod.keyboardLanguage = 1;
  } else if (locale.language() == QLocale::Chinese && locale.territory() == QLocale::China) {
    theInputMethod.keyboardLanguage = 0;
  }
}

void CKeyboardFilter::OnCommitString(const QString& text) {
  if (!text.isEmpty()) theInputMethod.PostResultString(text.toStdU16String());
}

bool CKeyboardFilter::FilterMessage(QObject* target, QEvent* event) {
  // Until the tables are loaded the filter does nothing at all.
  if (theInputMethod.status != 1) return false;
  if (theInputMethod.window == nullptr && owner != nullptr && !creating) {
    // Making the window sends events of its own through here.
    creating = true;
    auto* window = new CCompositionWnd(owner);
    creating = false;
    theInputMethod.AttachWindow(window);
  }
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
      if (dynamic_cast<CDeliveredKeyEvent*>(event) != nullptr) return false;
      return FilterKey(target, static_cast<QKeyEvent*>(event),
                       event->type() == QEvent::ShortcutOverride);
    case QEvent::InputMethod:
      if (IsFirstReceiver(target)) {
        OnCommitString(static_cast<QInputMethodEvent*>(event)->commitString());
      }
      return false;  // ordinary widgets insert the commit string themselves
    default:
      return false;
  }
}

bool CKeyboardFilter::FilterKey(QObject* target, QKeyEvent* key, bool shortcutOverride) {
  // An open menu takes its keys itself.
  if (QApplication::activePopupWidget() != nullptr) return false;
  if (!IsFirstReceiver(target)) return false;
  if (!shortcutOverride && decided.valid && decided.key == key->key() &&
      decided.modifiers == key->modifiers()) {
    // ProcessKey saw this press in its shortcut override.
    decided.valid = false;
    return decided.consumed;
  }
  const int code = KeyCodeOf(key->key(), key->modifiers(), key->text());
  if (code == 0) {
    decided.valid = false;
    return false;
  }
  const bool consumed = theInputMethod.ProcessKey(code) != 0;
  if (shortcutOverride) {
    decided = {true, key->key(), key->modifiers(), consumed};
    // An accepted override keeps every shortcut of the key from firing;
    // the press then comes to the focus widget and is consumed there.
    if (consumed) key->accept();
  }
  return consumed;
}
