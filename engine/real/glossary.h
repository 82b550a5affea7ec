// The user's glossary inside the engine: its entries win over the lexicon.
// A translation asks for the current glossary once per sentence; the file
// is read again when it has changed since the last reading (another size,
// time of change or file), so a word the translator adds in the dictionary
// manager counts from the next sentence on, without a restart.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/real/lexicon.h"

namespace tavo_engine {

// The glossary's words as lexicon entries: the Chinese of the glossary with
// the grammar flags the lexicon gives the same word, if any.
using GlossaryEntries = std::unordered_map<std::string, LexiconEntry>;

// The entries of the user's glossary file as they are now; an empty table
// when there is no file. Damaged lines are reported on standard error once
// per reading. Safe from several threads at once.
std::shared_ptr<const GlossaryEntries> CurrentUserGlossary();

// A lexicon lookup that asks the user's glossary first. It holds the
// glossary as it was when it was made, so the entries it hands out stay
// valid for its life even when the file is read again meanwhile.
class CLexiconLookup {
 public:
  explicit CLexiconLookup(const CLexicon& lexicon)
      : lexicon_(lexicon), user_(CurrentUserGlossary()) {}

  const LexiconEntry* Find(std::string_view key) const {
    if (auto it = user_->find(std::string(key)); it != user_->end()) return &it->second;
    return lexicon_.Find(key);
  }
  // The glossary holds no set phrases of its own.
  bool MayStartPhrase(std::string_view text) const { return lexicon_.MayStartPhrase(text); }

 private:
  const CLexicon& lexicon_;
  std::shared_ptr<const GlossaryEntries> user_;
};

}  // namespace tavo_engine
