// The names of the editor key codes, as editing scripts and the keyboard
// filter of the desktop program write them: "Home", "Shift+End", "Ctrl+Y".
#pragma once

#include <string>
#include <string_view>

// The editor key code of a named key, as the keyboard gives it to a pane:
// a key (Backspace, Tab, Enter, Escape, Pause, PageUp, PageDown, End, Home,
// Left, Up, Right, Down, Insert, Delete, ScrollLock, F1 to F12) with at most
// one of the modifiers Shift+, Ctrl+ or Alt+, or Ctrl+ with a letter A to Z,
// Alt+ with a digit, Comma or Period. Names ignore case. 0 when the name or
// the combination has no code.
int KeyCodeOfName(std::string_view name);

// The name of an editor key code in the notation of KeyCodeOfName; empty when
// the code is no named key (bytes of text, for instance).
std::string NameOfKeyCode(int code);
