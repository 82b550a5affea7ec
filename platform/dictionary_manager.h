// The names by which the editor and the dictionary manager find each other.
//
// On X11 the editor looks for the top-level window whose _NET_WM_NAME is
// kManagerTitle, asks the window manager to raise it (_NET_ACTIVE_WINDOW)
// and sends it a ClientMessage whose type is the atom kUnknownWordMessage;
// the word itself waits on the clipboard. Without an X11 display (a Wayland
// session) the same hand-over goes over the session bus: the manager owns
// kManagerBusName and offers Raise() and TakeUnknownWord() at
// kManagerBusPath, interface kManagerBusInterface.
#pragma once

namespace platform {

inline constexpr char kManagerTitle[] = "日汉词典管理";  // UTF-8
inline constexpr char kManagerProgram[] = "lexora";
inline constexpr char kUnknownWordMessage[] = "unknown_word";
// On X11 the manager's window carries the word it shows in this UTF8_STRING
// property, for scripts and measurements that drive it.
inline constexpr char kShownWordProperty[] = "_TAVO_SHOWN_WORD";
inline constexpr char kManagerBusName[] = "net.veldane.Lexora";
inline constexpr char kManagerBusPath[] = "/net/veldane/Lexora";
inline constexpr char kManagerBusInterface[] = "net.veldane.Lexora";

}  // namespace platform
