// The Dictionary command: brings the dictionary manager (lexora, window
// "日汉词典管理") to the front and hands it a word.
//
// The manager is looked for by its window title on X11, or by its name on
// the session bus where there is no X11 display (platform/
// dictionary_manager.h). When it is not there, `lexora` is started, found
// by name: first beside the running program (so that a build tree's tavo
// starts the same build's lexora and an installed tavo the installed one),
// then along PATH; the command then waits up to kManagerStartWait for its
// window or bus name, so that the first command after the start hands its
// word over too.
#pragma once

#include <QString>
#include <chrono>
#include <functional>

inline constexpr std::chrono::milliseconds kManagerStartWait{2000};

// Raises the manager, starting it when needed; then, when `copy` is given,
// runs it (the copy that puts the word on the clipboard) and tells the
// manager to take the word. Returns false when the manager could not be
// reached, before anything was copied.
bool BringUpDictionaryManager(const std::function<void()>& copy);

// The program that is started when the manager is not running: `lexora`
// beside the running program, else along PATH; "" when there is none.
QString DictionaryManagerProgram();
