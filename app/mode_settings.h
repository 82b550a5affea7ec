// The process-wide translation settings that the mode commands write.
#pragma once

#include "document/translate_settings.h"
