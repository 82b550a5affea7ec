# cmake -DINPUTS=file[,file...] -DOUTPUT=file.cpp -P embed_text.cmake
# Writes the texts of INPUTS, one after the other, as the constant
# tavo_engine::kLexiconText.
string(REPLACE "," ";" inputs "${INPUTS}")
set(bytes "")
foreach(input IN LISTS inputs)
  file(READ ${input} text HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," part "${text}")
  # A line end between the files, in case one lacks its last.
  string(APPEND bytes "${part}'\\x0a',")
endforeach()
file(WRITE ${OUTPUT}
  "// Generated from lexicon.tsv and words.tsv; do not edit.\n"
  "namespace tavo_engine {\n"
  "namespace {\nconst char kBytes[] = {${bytes} 0};\n}\n"
  "extern const char* const kLexiconText;\n"
  "const char* const kLexiconText = kBytes;\n"
  "}  // namespace tavo_engine\n")
