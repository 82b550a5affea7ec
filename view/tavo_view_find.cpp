// Find, Find Next and Replace of the editor pane.
#include <QApplication>
#include <string>

#include "coding/code_tables.h"
#include "platform/code_page.h"
#include "platform/message_box.h"
#include "textbuf/text_buffer.h"
#include "view/find_dialog.h"
#include "view/pane_document.h"
#include "view/tavo_view.h"

namespace {

// "Cannot find '<find text>'.", the find text shown as typed.
void ShowCannotFind() {
  // The find text is held as GBK bytes, so it goes through UTF-16 to reach the UTF-8 text of the
  // message.
  platform::ShowMessageBox("Cannot find '" + platform::Utf16ToUtf8(platform::GbkToUtf16(findWhat)) +
                           "'.");
}

}  // namespace

void CTavoView::OnEditFind() {
  CFindDlg dialog(this);
  dialog.replaceMode = 0;
  CTextBuffer* buffer = Buffer();
  if (buffer->hasSelection) {
    std::string selected;
    buffer->GetSelectedText(selected);
    // The selection comes in internal code and is converted to GBK before the dialog runs, so it
    // can be proposed there.
    findWhat = theCodeTables.ToExternal(selected, kCodingGbk);
  }
  if (dialog.exec() != QDialog::Accepted) return;
  FindNextCmd();
}

void CTavoView::FindNextCmd() {
  CaretPair caret;
  {
    // The inner block ends the surface's life before TakeMatch scrolls the pane or opens a message
    // box.
    CWindowImageSurface surface = ClientSurface();
    caret = Buffer()->FindNext(&surface, findText);
  }
  TakeMatch(caret);
}

// Must run before curLine and curColumn change, since they still hold the search's start. From (4,
// 10), a result of (4, 16) is a match, while (4, 10) again means nothing was found.
bool CTavoView::TakeMatch(CaretPair caret) {
  // A search that found nothing leaves the caret where it was.
  if (caret.line == curLine && caret.column == curColumn) {
    ShowCannotFind();
    return false;
  }
  curLine = caret.line;
  curColumn = caret.column;
  ScrollToCaret(1);
  return true;
}

void CTavoView::OnEditReplace() {
  CFindDlg dialog(this);
  dialog.replaceMode = 1;
  if (dialog.exec() != QDialog::Accepted) return;
  CTextBuffer* buffer = Buffer();
  // The document stays modified when either of its texts is.
  auto bufferModified = [this] {
    // Asking both buffers keeps an unchanged text here from clearing the flag that the other
    // pane's edits need.
    return document->Buffer(0).modified != 0 || document->Buffer(1).modified != 0;
  };
  if (dialog.replaceAll) {
    CaretPair caret;
    {
      CWindowImageSurface surface = ClientSurface();
      caret = buffer->ReplaceAll(&surface, findText, replaceText);
    }
    if (TakeMatch(caret)) SetModifiedFlag(bufferModified());
    return;
  }
  bool replaced = false;
  // Ends only when a search fails or on Cancel. After No the caret stays at the match, and the
  // next search goes on from there.
  for (;;) {
    CaretPair caret;
    {
      CWindowImageSurface surface = ClientSurface();
      caret = buffer->FindNext(&surface, findText);
    }
    if (!TakeMatch(caret)) {
      if (replaced) SetModifiedFlag(true);
      return;
    }
    // The selected match is on the screen before the question.
    InvalidateAll(true);
    RepaintNow();
    switch (
        platform::AskMessageBox("Replace it?", "Replace", platform::MessageButtons::kYesNoCancel)) {
      case platform::MessageAnswer::kYes: {
        CWindowImageSurface surface = ClientSurface();
        caret = buffer->InsertText(&surface, replaceText);
        // The next TakeMatch compares against this pair, so it must be the caret after the
        // replacement, not the match's.
        curLine = caret.line;
        curColumn = caret.column;
        replaced = true;
        break;
      }
      case platform::MessageAnswer::kNo:
        break;
      case platform::MessageAnswer::kCancel:
        SetModifiedFlag(bufferModified());
        return;
    }
  }
}
