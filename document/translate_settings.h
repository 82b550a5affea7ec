// Process-wide translation settings, held once for the process and never
// stored between runs.
#pragma once

#include <cstdint>

// 0 Japanese→Chinese, 1 Chinese→Japanese. Decides the target file's
// extension (".chn" or ".jpn") at every load and store; a translation run
// starts only for 0.
extern std::int32_t translateDirection;
// 0 sentence (one source line per piece, with alignment records), 1 paragraph
// (the whole text or the selection as one piece, no records).
extern std::int32_t translateMode;

inline constexpr std::int32_t kJapaneseToChinese = 0;
inline constexpr std::int32_t kChineseToJapanese = 1;
inline constexpr std::int32_t kSentenceMode = 0;
inline constexpr std::int32_t kParagraphMode = 1;
