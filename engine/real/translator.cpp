/*
 * Carries one decoded text through translation: Translate cuts text.utf8 into tokens,
 * CSentenceTranslator turns them into pieces with the lexicons and the kanji converter, and
 * WritePieces receives the pieces together with out and units. The tokenizer, converter and
 * lexicons are built once with the single instance and reused by later calls.
 */
#include "engine/real/translator.h"

#include <fstream>
#include <sstream>

#include "engine/real/kanji_converter.h"
#include "engine/real/lexicon.h"
#include "engine/real/sentence.h"
#include "engine/real/tokens.h"
#include "engine/real/writer.h"
#include "platform/machine_settings.h"

namespace tavo_engine {

namespace {

// The induced lexicon of the data tree (the InstallPath of the machine
// settings), or null when it is not there.
std::unique_ptr<CLexicon> ReadInducedLexicon() {
  platform::SettingValue install =
      platform::ReadMachineSetting(platform::kSettingsKey, "InstallPath");
  // A setting that is not found or is empty counts as no induced lexicon, just like a file that
  // does not open; Translate then passes a null pointer on.
  if (install.status != platform::SettingStatus::kFound || install.value.empty()) return nullptr;
  std::ifstream in(install.value + "/" + kInducedLexiconFile, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream text;
  text << in.rdbuf();
  return std::make_unique<CLexicon>(text.str());
}

}  // namespace

struct CTranslator::Impl {
  CTokenizer tokenizer;
  CKanjiConverter kanji;
  // Only a reference is held to the built-in lexicon, while the induced one is owned here and may
  // be null.
  const CLexicon& lexicon = CLexicon::Builtin();
  std::unique_ptr<CLexicon> induced = ReadInducedLexicon();
};

CTranslator& CTranslator::Instance() {
  // Built on the first call, which therefore bears the cost of opening the dictionary and reading
  // the lexicon; C++ makes other threads wait until it is done.
  static CTranslator translator;
  return translator;
}

CTranslator::CTranslator() : impl_(std::make_unique<Impl>()) {}

CTranslator::~CTranslator() = default;

std::string CTranslator::ToSimplified(const std::string& japanese) const {
  return impl_->kanji.Simplify(japanese);
}

void CTranslator::Translate(std::string_view source, const DecodedText& text, std::string& out,
                            std::vector<unit>& units) const {
  std::vector<Token> tokens = impl_->tokenizer.Tokenize(text.utf8);
  // The tokens are views into text.utf8, which outlives this call, so moving the list leaves them
  // valid.
  Pieces pieces = CSentenceTranslator(impl_->lexicon, impl_->kanji, text.utf8, std::move(tokens),
                                      impl_->induced.get())
                      .Run();
  WritePieces(source, text, pieces, out, units);
}

}  // namespace tavo_engine
