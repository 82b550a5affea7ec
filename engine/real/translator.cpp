#include "engine/real/translator.h"

#include "engine/real/kanji_converter.h"
#include "engine/real/lexicon.h"
#include "engine/real/sentence.h"
#include "engine/real/tokens.h"
#include "engine/real/writer.h"

namespace tavo_engine {

struct CTranslator::Impl {
  CTokenizer tokenizer;
  CKanjiConverter kanji;
  const CLexicon& lexicon = CLexicon::Builtin();
};

CTranslator& CTranslator::Instance() {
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
  Pieces pieces =
      CSentenceTranslator(impl_->lexicon, impl_->kanji, text.utf8, std::move(tokens)).Run();
  WritePieces(source, text, pieces, out, units);
}

}  // namespace tavo_engine
