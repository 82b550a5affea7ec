// Measures translation engines side by side: chrF against reference
// translations, and lines per second. Each engine is a libtavo_engine.so
// loaded with dlopen, so two engines run in one process.
//
//   engine_bench chrf ENGINE... -- SOURCES REFERENCES   (UTF-8, one sentence a line)
//   engine_bench chrf ENGINE... -- PAIRS                (source<TAB>reference lines)
//   engine_bench chrf ENGINE... -- DOMAINS              (domain<TAB>source<TAB>reference)
//   engine_bench speed ENGINE... -- LINES               (UTF-8, one line each)
//   engine_bench show ENGINE... -- SOURCES [REFERENCES] (prints every translation)
//
// chrF is the character n-gram F-score (n = 1..6, beta = 2) over the whole
// set, white space left out, in percent. With domains, each domain is scored
// on its own and the whole file as well. Every chrF run also prints the kana
// share: hiragana and katakana among the output's characters, in percent.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "platform/code_page.h"
#include "tavo/tavo_libraries.h"
#include "tools/common/tool_support.h"

namespace {

// The library is not closed again, so translate stays callable until the process ends.
struct Engine {
  std::string path;
  void* handle = nullptr;
  // The function's name is used only for its type here; the call goes to whichever library was
  // loaded.
  decltype(&tavo_translate) translate = nullptr;
};

bool Load(Engine& e) {
  // RTLD_LOCAL keeps one engine's symbols from resolving those of the next, since they export the
  // same names. RTLD_NOW makes an unresolved function fail here instead of during a measurement.
  e.handle = dlopen(e.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!e.handle) {
    std::fprintf(stderr, "engine_bench: %s\n", dlerror());
    return false;
  }
  e.translate = reinterpret_cast<decltype(&tavo_translate)>(dlsym(e.handle, "tavo_translate"));
  return e.translate != nullptr;
}

// Empty lines are kept, because sources and references are paired by line number.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The buffer is twice the input but at least 1024 bytes: 300 bytes of input get 1024, 600 get
// 1200. It starts zeroed and the result is read up to the first NUL, so an engine that writes
// nothing gives an empty string.
std::string Translate(const Engine& e, const std::string& internal) {
  std::vector<char> out(std::max<std::size_t>(1024, 2 * internal.size()));
  unit* units = nullptr;
  e.translate(internal.c_str(), out.data(), static_cast<int32_t>(out.size()), &units);
  return std::string(out.data());
}

// Works on UTF-16 units, so a character above U+FFFF becomes two elements.
std::u32string Chars(const std::string& utf8) {
  std::u16string u16 = platform::Utf8ToUtf16(utf8);
  std::u32string r;
  for (char16_t c : u16)
    if (c != u' ' && c != u'\t' && c != u'\u3000') r += c;
  return r;
}

// Sums n-gram counts over sentences; Score works on the totals and is not a mean of sentence
// scores. Index n is the n-gram length, and index 0 stays unused.
struct ChrfStats {
  double match[7] = {}, hyp[7] = {}, ref[7] = {};
  void Add(const std::u32string& h, const std::u32string& r) {
    for (int n = 1; n <= 6; ++n) {
      std::map<std::u32string, int> hc, rc;
      // Adding n to i, instead of subtracting it from the unsigned size, keeps texts shorter than
      // n from wrapping around.
      for (std::size_t i = 0; i + n <= h.size(); ++i) ++hc[h.substr(i, n)];
      for (std::size_t i = 0; i + n <= r.size(); ++i) ++rc[r.substr(i, n)];
      for (auto& [g, c] : hc) {
        auto it = rc.find(g);
        // A repeated n-gram matches at most as often as the reference has it: "ああ" against "あ"
        // gives match 1, hyp 2, ref 1 for n = 1.
        if (it != rc.end()) match[n] += std::min(c, it->second);
        hyp[n] += c;
      }
      for (auto& [g, c] : rc) ref[n] += c;
    }
  }
  // Averages precision and recall over the lengths first, then combines them. For "ああ" against
  // "あ", n = 1 gives 1/2 and 1, n = 2 gives 0 and 0, so p = 0.25, r = 0.5 and the score is 41.67.
  double Score() const {
    double p = 0, r = 0;
    int count = 0;
    for (int n = 1; n <= 6; ++n) {
      // A length that neither side reaches is left out of the average; one that only one side
      // reaches counts as zero.
      if (hyp[n] == 0 && ref[n] == 0) continue;
      p += hyp[n] > 0 ? match[n] / hyp[n] : 0;
      r += ref[n] > 0 ? match[n] / ref[n] : 0;
      ++count;
    }
    if (count == 0) return 0;
    p /= count, r /= count;
    // Beta squared, which weights recall above precision.
    const double b2 = 4;
    return p + r > 0 ? 100 * (1 + b2) * p * r / (b2 * p + r) : 0;
  }
};

int Usage() {
  std::fprintf(stderr, "usage: engine_bench chrf|speed|show [--data DIR] ENGINE.so... -- FILES\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string mode = argv[1];
  std::vector<Engine> engines;
  std::vector<std::string> files;
  bool afterDash = false;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (!afterDash && a == "--data" && i + 1 < argc) {
      tools::UseDataDirectory(argv[++i]);
    } else if (!afterDash && a == "--") {
      afterDash = true;
    } else if (afterDash) {
      files.push_back(a);
    } else {
      engines.push_back(Engine{a});
    }
  }
  if (engines.empty() || files.empty()) return Usage();
  if (!tools::LoadCodeTablesOrComplain("engine_bench")) return 1;
  for (Engine& e : engines)
    if (!Load(e)) return 1;
  std::vector<std::string> sources = ReadLines(files[0]);
  std::vector<std::string> refs;
  std::vector<std::string> domains;  // one per source, empty without domains
  if (files.size() > 1) {
    refs = ReadLines(files[1]);
  } else {
    // One file of "source<TAB>reference" or "domain<TAB>source<TAB>reference" lines.
    for (std::string& s : sources) {
      std::size_t tab = s.find('\t');
      if (tab == std::string::npos) continue;
      std::size_t second = s.find('\t', tab + 1);
      // Two tabs mean a domain comes first. In speed mode the line is cut at its first tab
      // whatever follows.
      if (second != std::string::npos && mode != "speed") {
        domains.push_back(s.substr(0, tab));
        refs.push_back(s.substr(second + 1));
        // Overwrites the line that the domain and reference are cut from, so it has to come last.
        s = s.substr(tab + 1, second - tab - 1);
      } else {
        refs.push_back(s.substr(tab + 1));
        s.resize(tab);
      }
    }
    // Each domain is pushed together with a reference, so the counts differ only if some line had
    // a single tab.
    if (!domains.empty() && domains.size() != refs.size()) {
      std::fprintf(stderr, "engine_bench: %s mixes lines with and without a domain\n",
                   files[0].c_str());
      return 1;
    }
  }
  std::vector<std::string> internal;
  // Converted ahead of the runs, so that the speed figures leave out the code conversion.
  for (const std::string& s : sources) internal.push_back(theCodeTables.ToInternal(s, kCodingUtf8));

  if (mode == "speed") {
    std::vector<double> rates;
    for (Engine& e : engines) {
      Translate(e, internal.empty() ? std::string() : internal[0]);  // warm up
      auto start = std::chrono::steady_clock::now();
      std::size_t bytes = 0;
      for (const std::string& line : internal) bytes += Translate(e, line).size();
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      double rate = internal.size() / seconds;
      rates.push_back(rate);
      std::printf("%-60s %8zu lines %8.3f s %10.0f lines/s (%zu output bytes)\n", e.path.c_str(),
                  internal.size(), seconds, rate, bytes);
    }
    // The first engine is the baseline: 300 against 200 lines/s prints 1.500.
    for (std::size_t i = 1; i < rates.size(); ++i)
      std::printf("ratio %s / %s: %.3f\n", engines[0].path.c_str(), engines[i].path.c_str(),
                  rates[0] / rates[i]);
    return 0;
  }

  if (mode == "chrf" && refs.size() != sources.size()) {
    std::fprintf(stderr, "engine_bench: %zu sources but %zu references\n", sources.size(),
                 refs.size());
    return 1;
  }
  std::vector<ChrfStats> stats(engines.size());
  // Per domain (in order of first appearance): one ChrfStats per engine.
  std::vector<std::string> domainOrder;
  // The map sorts by name, hence the separate list of first appearances.
  std::map<std::string, std::vector<ChrfStats>> byDomain;
  std::vector<double> kana(engines.size()), outChars(engines.size());
  for (std::size_t k = 0; k < sources.size(); ++k) {
    if (mode == "show") std::printf("ja   %s\n", sources[k].c_str());
    std::vector<ChrfStats>* domainStats = nullptr;
    if (k < domains.size()) {
      // Creates one zeroed ChrfStats per engine for a new domain and leaves a known one alone.
      auto [it, fresh] = byDomain.try_emplace(domains[k], engines.size());
      if (fresh) domainOrder.push_back(domains[k]);
      domainStats = &it->second;
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
      std::string out = theCodeTables.ToExternal(Translate(engines[i], internal[k]), kCodingUtf8);
      std::u32string chars = Chars(out);
      // The range runs from small ぁ to ヺ, so the long vowel mark ー (U+30FC) is not counted as
      // kana.
      for (char32_t c : chars)
        if (c >= 0x3041 && c <= 0x30FA) ++kana[i];
      outChars[i] += chars.size();
      // In show mode the references may be absent.
      if (k < refs.size()) {
        stats[i].Add(chars, Chars(refs[k]));
        if (domainStats) (*domainStats)[i].Add(chars, Chars(refs[k]));
      }
      if (mode == "show") std::printf("%zu    %s\n", i, out.c_str());
    }
    if (mode == "show" && k < refs.size()) std::printf("ref  %s\n\n", refs[k].c_str());
  }
  // Show mode prints the scores too when it was given references.
  if (mode == "chrf" || !refs.empty()) {
    for (const std::string& d : domainOrder) {
      std::printf("domain %-14s", d.c_str());
      for (std::size_t i = 0; i < engines.size(); ++i)
        std::printf(" chrF %6.2f", byDomain[d][i].Score());
      std::printf("\n");
    }
    std::vector<double> scores;
    for (std::size_t i = 0; i < engines.size(); ++i) {
      scores.push_back(stats[i].Score());
      std::printf("chrF %6.2f  kana %5.2f %%  %s (%zu sentences)\n", scores.back(),
                  outChars[i] > 0 ? 100 * kana[i] / outChars[i] : 0.0, engines[i].path.c_str(),
                  sources.size());
    }
    // First engine over each other one; 0.00 stands for a division by a zero score.
    for (std::size_t i = 1; i < scores.size(); ++i)
      std::printf("ratio %.2f (%s / %s)\n", scores[i] > 0 ? scores[0] / scores[i] : 0.0,
                  engines[0].path.c_str(), engines[i].path.c_str());
  }
  return 0;
}
