// The coding choice that the Open and Save As dialogs show below their file
// lists.
#pragma once

#include <cstdint>

class QComboBox;
class QFileDialog;

// Adds a "Coding:" box (object name "codingChoice") to `dialog`, Qt's own
// dialog: the seven codings, after "As the file coding setting" and
// "Detect" when `forReading`; `current` comes up chosen.
QComboBox* AddCodingChoice(QFileDialog& dialog, bool forReading, std::int32_t current);
