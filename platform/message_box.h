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

// A question to the user, such as "Replace it?" with Yes, No and Cancel.
enum class MessageButtons { kYesNo, kYesNoCancel };
enum class MessageAnswer { kYes, kNo, kCancel };

using QuestionHook = std::function<MessageAnswer(std::string_view text, std::string_view caption,
                                                 MessageButtons buttons)>;

// Asks `text` with the given buttons and returns the answer.
MessageAnswer AskMessageBox(std::string_view text, std::string_view caption,
                            MessageButtons buttons);

// Installs `hook` and returns the previous one. Without a hook the question
// is written to standard error and answered with the answer that changes
// nothing: Cancel, or No when there is no Cancel button.
QuestionHook SetQuestionHook(QuestionHook hook);

}  // namespace platform
