/*
 * Start values: a run translates Japanese to Chinese, sentence by sentence.
 */
#include "document/translate_settings.h"

std::int32_t translateDirection = kJapaneseToChinese;
std::int32_t translateMode = kSentenceMode;
