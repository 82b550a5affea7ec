#include "engine/real/kana_forms.h"

#include <unordered_map>

namespace tavo_engine {

namespace {

std::unordered_map<std::string, std::string> ParseKanaForms(std::string_view text) {
  std::unordered_map<std::string, std::string> forms;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos || tab + 1 == line.size()) continue;
    forms.emplace(line.substr(0, tab), line.substr(tab + 1));
  }
  return forms;
}

}  // namespace

const std::string* KanjiFormOf(std::string_view kana) {
  static const std::unordered_map<std::string, std::string> forms = ParseKanaForms(kKanaFormsText);
  auto it = forms.find(std::string(kana));
  return it == forms.end() ? nullptr : &it->second;
}

}  // namespace tavo_engine
