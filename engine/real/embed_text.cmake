# cmake -DINPUT=file -DOUTPUT=file.cpp -P embed_text.cmake
# Writes the text of INPUT as the constant tavo_engine::kLexiconText.
file(READ ${INPUT} text HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${text}")
file(WRITE ${OUTPUT}
  "// Generated from lexicon.tsv; do not edit.\n"
  "namespace tavo_engine {\n"
  "namespace {\nconst char kBytes[] = {${bytes} 0};\n}\n"
  "extern const char* const kLexiconText;\n"
  "const char* const kLexiconText = kBytes;\n"
  "}  // namespace tavo_engine\n")
