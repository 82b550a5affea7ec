// The message box of the system: every user message of the core goes through
// one hook, so that the desktop program shows a dialog, tests record the
// texts and command-line tools print them.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

using MessageBoxHook = std::function<void(std::string_view text, std::string_view caption)>;

// Shows `text` with an OK button. The caption of the system's own messages is
// "Tavo"; the installation-directory lookup uses its code as caption too.
void ShowMessageBox(std::string_view text, std::string_view caption = "Tavo");

// Installs `hook` and returns the previous one. An empty hook restores the
// default, which writes "caption: text" to standard error.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

}  // namespace platform
