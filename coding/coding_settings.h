// Process-wide coding settings, held once for the process and never stored.
#pragma once

#include <cstdint>

// Coding of document main files; set by the External Coding dialog and by a
// byte order mark found on reading.
extern std::int32_t fileCoding;
// Coding of plain clipboard text.
extern std::int32_t clipboardCoding;
