// Cut, Copy and Paste of the editor pane, and its Dictionary command, which
// hands the selection to the dictionary manager by the same copy.
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <string>
#include <utility>

#include "coding/coding_settings.h"
#include "textbuf/text_buffer.h"
#include "view/clipboard_data.h"
#include "view/dictionary_lookup.h"
#include "view/tavo_view.h"

bool CTavoView::ClipboardHasText() {
  return HasPasteableData(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
}

bool CTavoView::CopySelectionToClipboard() {
  CTextBuffer* buffer = Buffer();
  if (!buffer->hasSelection) return false;
  std::string text;
  buffer->GetSelectedText(text);
  QClipboard* clipboard = QGuiApplication::clipboard();
  std::unique_ptr<QMimeData> data = MakeClipboardData(std::move(text), clipboardCoding);
  const QMimeData* offered = data.get();
  clipboard->setMimeData(data.release(), QClipboard::Clipboard);
  // The clipboard shows our data back only while it holds it; when the
  // desktop refused it, it shows someone else's.
  return clipboard->mimeData(QClipboard::Clipboard) == offered;
}

void CTavoView::OnEditCopy() {
  CopySelectionToClipboard();
}

void CTavoView::OnEditCut() {
  // Without the copy on the clipboard the cut text would be lost.
  if (!CopySelectionToClipboard()) return;
  {
    CWindowImageSurface surface = ClientSurface();
    const CaretPair caret = Buffer()->DeleteSelection(&surface);
    curLine = caret.line;
    curColumn = caret.column;
  }
  SetModifiedFlag(true);
  ScrollToCaret(0);
}

void CTavoView::OnEditPaste() {
  const std::optional<std::string> text = InternalTextOf(
      QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard), clipboardCoding);
  if (!text) return;
  InsertIntoPane(text->c_str());
}

void CTavoView::OnDictionary() {
  // Once the menu or the key that chose the command is done with the focus,
  // so that the raised manager keeps it.
  QTimer::singleShot(0, this, [this] {
    if (Buffer()->hasSelection) {
      BringUpDictionaryManager([this] { CopySelectionToClipboard(); });
    } else {
      BringUpDictionaryManager(nullptr);  // the clipboard is left alone
    }
  });
}
