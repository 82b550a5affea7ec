/*
 * Routes messages and questions to replaceable hooks, falling back to standard error when none is
 * installed. Both hooks are process-wide and guarded by one mutex. Showing or asking copies the
 * hook under the lock and calls the copy after releasing it, so a hook may itself show a message
 * or install another hook without deadlock.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

void PrintToStderr(std::string_view text, std::string_view caption) {
  // A string_view need not end in a zero byte, so the lengths are passed as precisions.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
}

}  // namespace

void ShowMessageBox(std::string_view text, std::string_view caption) {
  MessageBoxHook hook;
  {
    std::lock_guard lock(HookMutex());
    hook = Hook();
  }
  if (hook) {
    hook(text, caption);
  } else {
    PrintToStderr(text, caption);
  }
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard lock(HookMutex());
  // The swap happens in one step under the lock; keep the returned hook to put it back later.
  return std::exchange(Hook(), std::move(hook));
}

namespace {

QuestionHook& Question() {
  static QuestionHook hook;
  return hook;
}

}  // namespace

MessageAnswer AskMessageBox(std::string_view text, std::string_view caption,
                            MessageButtons buttons) {
  QuestionHook hook;
  {
    std::lock_guard lock(HookMutex());
    hook = Question();
  }
  if (hook) return hook(text, caption, buttons);
  PrintToStderr(text, caption);
  return buttons == MessageButtons::kYesNoCancel ? MessageAnswer::kCancel : MessageAnswer::kNo;
}

QuestionHook SetQuestionHook(QuestionHook hook) {
  std::lock_guard lock(HookMutex());
  return std::exchange(Question(), std::move(hook));
}

}  // namespace platform
