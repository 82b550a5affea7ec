#include "input/keyboard_filter.h"

#include <QApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <string>

#include "input/composition_wnd.h"
#include "input/input_method.h"
#include "platform/code_page.h"
#include "textbuf/key_names.h"
#include "view/tavo_view.h"

namespace {

// The keys that have codes of their own, by their names in the notation of
// textbuf/key_names.h.
struct KeyRow {
  int key;
  const char* name;
};

constexpr KeyRow kKeyTable[] = {
    {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backtab, "Tab"},
    {Qt::Key_Return, "Enter"},
    {Qt::Key_Enter, "Enter"},
    {Qt::Key_Escape, "Escape"},
    {Qt::Key_Pause, "Pause"},
    {Qt::Key_PageUp, "PageUp"},
    {Qt::Key_PageDown, "PageDown"},
    {Qt::Key_End, "End"},
    {Qt::Key_Home, "Home"},
    {Qt::Key_Left, "Left"},
    {Qt::Key_Up, "Up"},
    {Qt::Key_Right, "Right"},
    {Qt::Key_Down, "Down"},
    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Delete, "Delete"},
    {Qt::Key_ScrollLock, "ScrollLock"},
};

// The name of a letter, digit, function key, comma or period; empty for
// other keys.
std::string CharacterKeyName(int key) {
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return "F" + std::to_string(key - Qt::Key_F1 + 1);
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    return std::string(1, static_cast<char>('A' + key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return std::string(1, static_cast<char>('0' + key - Qt::Key_0));
  if (key == Qt::Key_Comma) return "Comma";
  if (key == Qt::Key_Period) return "Period";
  return "";
}

const char* TableKeyName(int key) {
  for (const KeyRow& row : kKeyTable) {
    if (row.key == key) return row.name;
  }
  return nullptr;
}

// The code of `name` with `modifier` ("", "Shift+", "Ctrl+", "Alt+"); 0 when
// the key has no name or the combination no code.
int CodeWith(const char* modifier, const std::string& name) {
  return name.empty() ? 0 : KeyCodeOfName(modifier + name);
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
  const char* tableName = TableKeyName(key);
  if (ctrl) {
    // Ctrl with a letter or a function key, or with a key of the table;
    // Ctrl+Alt+Backspace is the desktop's.
    if (key == Qt::Key_Backspace && alt) return 0;
    if (const std::string name = CharacterKeyName(key);
        !name.empty() && (key < Qt::Key_0 || key > Qt::Key_9) && key != Qt::Key_Comma &&
        key != Qt::Key_Period) {
      return CodeWith("Ctrl+", name);
    }
    return tableName != nullptr ? CodeWith("Ctrl+", tableName) : 0;
  }
  // Keys with Alt, and F10 alone, are system keys.
  if (alt || (key == Qt::Key_F10 && !shift)) return CodeWith("Alt+", CharacterKeyName(key));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    return CodeWith(shift ? "Shift+" : "", CharacterKeyName(key));
  }
  if (tableName != nullptr) {
    if (key == Qt::Key_Backtab && !shift) return 0;  // Backtab is Shift+Tab only
    return CodeWith(shift ? "Shift+" : "", tableName);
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
