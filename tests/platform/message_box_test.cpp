/*
 * Checks how questions and messages are passed to replaceable hooks. AskMessageBox hands its text
 * and caption to the question hook and returns the hook's answer, or falls back to Cancel, or No
 * where Cancel is not offered. Hooks outlast a call, so the test clears the question hook first.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;

TEST(QuestionTest, TheHookAnswersAndWithoutOneNothingChanges) {
  // Without a hook the answer is the one that changes nothing.
  platform::SetQuestionHook(nullptr);
  EXPECT_EQ(platform::AskMessageBox("Replace it?", "Replace", MessageButtons::kYesNoCancel),
            MessageAnswer::kCancel);
  EXPECT_EQ(platform::AskMessageBox("Sure?", "Tavo", MessageButtons::kYesNo), MessageAnswer::kNo);

  std::string asked;
  // The hook writes to a local variable by reference, so it must be taken out before the test
  // ends.
  platform::SetQuestionHook([&](std::string_view text, std::string_view caption, MessageButtons) {
    asked = std::string(caption) + ": " + std::string(text);
    return MessageAnswer::kYes;
  });
  EXPECT_EQ(platform::AskMessageBox("Replace it?", "Replace", MessageButtons::kYesNoCancel),
            MessageAnswer::kYes);
  EXPECT_EQ(asked, "Replace: Replace it?");
  // The previous hook comes back, and the message box hook is separate.
  auto previous = platform::SetQuestionHook(nullptr);
  EXPECT_TRUE(static_cast<bool>(previous));
  std::string shown;
  auto oldBox = platform::SetMessageBoxHook(
      [&](std::string_view text, std::string_view) { shown = std::string(text); });
  platform::ShowMessageBox("memory is full !");
  EXPECT_EQ(shown, "memory is full !");
  platform::SetMessageBoxHook(oldBox);
}

}  // namespace
