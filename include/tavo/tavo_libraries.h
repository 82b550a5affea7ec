/* The C interface of the two outside libraries: the translation engine
 * (libtavo_engine) and the dictionary (libtavo_dic). All text that crosses it
 * is zero-terminated internal-code (KJDD) text. */
#ifndef TAVO_TAVO_LIBRARIES_H
#define TAVO_TAVO_LIBRARIES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One aligned stretch: source offset and length, then up to two stretches of
 * the translation (offset, length each), all byte offsets in internal code.
 * A list ends with a unit whose src_offset is -1. */
#pragma pack(push, 1)
struct unit {
  int32_t src_offset;
  int32_t src_length;
  int32_t dst_offset;
  int32_t dst_length;
  int32_t dst2_offset;
  int32_t dst2_length;
};

/* A dictionary word. Only `word` and `next` are read by the system; the
 * rest of the record is the library's own. */
struct word_node {
  char reserved0[102];
  char word[134]; /* zero-terminated internal-code text */
  struct word_node* next;
  char reserved1[4];
};
#pragma pack(pop)

/* Translates one sentence (no CR or LF) into `output` (outputSize bytes,
 * always zero-terminated) and points *units at the sentence's unit list or
 * null. The list stays valid at least until the next call. */
int32_t tavo_translate(const char* source, char* output, int32_t outputSize, struct unit** units);

/* Translates several lines separated by CR LF; no units. */
int32_t tavo_translate_para(const char* source, char* output, int32_t outputSize);

/* Switches the engine's translation memory on (1) or off (0). May be called
 * while a translation runs on another thread. */
void tavo_use_tm(uint8_t on);

/* The words whose reading is `kana` (at most 50 bytes), or null. The list
 * belongs to the library and stays valid until its next call. */
struct word_node* tavo_get_words_fixed_length(const char* kana);

#ifdef __cplusplus
}

static_assert(sizeof(unit) == 24, "unit is six 32-bit integers");
static_assert(offsetof(unit, dst2_length) == 20, "unit layout");
static_assert(offsetof(word_node, word) == 102, "word_node word at offset 102");
static_assert(offsetof(word_node, next) == 236, "word_node next pointer at offset 236");
static_assert(sizeof(word_node) >= 240, "word_node is at least 240 bytes");
#endif

#endif /* TAVO_TAVO_LIBRARIES_H */
