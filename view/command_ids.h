// Command ids of the menus, the tool bar and the accelerators. The same id
// names a command wherever it is given: a menu item, a tool bar button or a
// key, and the pane, the document and the main frame route it by this id.
#pragma once

namespace command {

// File
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintDirect = 57608;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kFileMruFirst = 57616;  // recent files: 57616 .. 57631
inline constexpr int kAppExit = 57665;

// Edit
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditFind = 57636;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditReplace = 57641;
inline constexpr int kEditUndo = 57643;  // also Alt+Backspace
inline constexpr int kEditRedo = 57644;
inline constexpr int kFindNext = 32773;
inline constexpr int kSelectAll = 32786;
inline constexpr int kClearAll = 32778;
inline constexpr int kSplitSentences = 32802;

// View
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kBilingual = 32771;

// Translate
inline constexpr int kTranslateStart = 32777;
inline constexpr int kTranslateStop = 32785;
inline constexpr int kDictionary = 32804;

// Options
inline constexpr int kExternalCoding = 32788;
inline constexpr int kInputAscii = 32792;
inline constexpr int kInputQuWei = 32793;
inline constexpr int kInputPinYin = 32794;
inline constexpr int kInputQuDian = 32796;
inline constexpr int kInputHanYin = 32797;
inline constexpr int kInputRoma = 32798;
inline constexpr int kLangJapaneseToChinese = 32805;
inline constexpr int kLangChineseToJapanese = 32806;
inline constexpr int kModeSentence = 32800;
inline constexpr int kModeParagraph = 32801;
inline constexpr int kUseTransMem = 32808;
inline constexpr int kAddToMemory = 32812;   // Translate > Add to Memory
inline constexpr int kExportMemory = 32813;  // File > Export Memory...

// Window
inline constexpr int kWindowArrange = 57649;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTile = 57651;
inline constexpr int kWindowSplit = 57653;

// Help
inline constexpr int kAppAbout = 57664;

}  // namespace command

// What an update handler reports for one command: whether it is enabled and
// whether its item carries a check mark. A command without an update handler
// stays enabled and unchecked.
struct CCmdUI {
  bool enabled = true;
  bool checked = false;
  bool handled = false;  // an update handler has answered
  void Enable(bool on) {
    enabled = on;
    handled = true;
  }
  void SetCheck(bool on) {
    checked = on;
    handled = true;
  }
};
