/*
 * Turns glossary text into entries and back, and moves that text to and from disk.
 * ReadGlossaryFile takes in the whole file and passes it to ParseGlossary, which sorts the lines
 * into entries and numbered problems. WriteGlossaryFile goes the other way, through FormatGlossary
 * and one replacement of the file. Repeated sources are all kept here, in file order.
 */
#include "engine/real/glossary_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/user_data.h"

namespace tavo_glossary {

namespace {

// The length of the UTF-8 sequence at `s[i]`, or 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned minimum;
  unsigned code;
  // 0xC0 and 0xC1 could only begin overlong forms, 0xF5 and above would pass U+10FFFF, and 0x80 to
  // 0xBF only continue a sequence; all of these end in the return of 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // The bit pattern alone is not enough: E0 80 80 gives 0, below the minimum 0x800, and ED A0 80
  // gives 0xD800, a surrogate.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Why `line` is no good text for a field, or "" when it is.
std::string TextProblem(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    // Control characters are valid UTF-8, so they need a test of their own. The tab passes because
    // it separates the fields.
    if ((c < 0x20 && c != '\t') || c == 0x7F) return "control character in the line";
    const std::size_t length = Utf8Length(line, i);
    if (length == 0) return "not UTF-8 text";
    i += length;
  }
  return {};
}

// Without spaces and zero-width no-break spaces (U+FEFF, a byte order mark
// that an editor left inside the file) at either end: a line that shows as a
// comment is one, and a word read back from a written file is the same word.
std::string_view Trim(std::string_view s) {
  constexpr std::string_view kNoBreak = "\xEF\xBB\xBF";
  // Spaces and marks may alternate, so passes go on until one removes nothing. For space, mark,
  // space, word, the first pass takes the space and the mark, the second the other space, and the
  // third ends the loop.
  for (bool more = true; more;) {
    more = false;
    if (!s.empty() && s.front() == ' ') s.remove_prefix(1), more = true;
    if (s.substr(0, 3) == kNoBreak) s.remove_prefix(3), more = true;
  }
  for (bool more = true; more;) {
    more = false;
    if (!s.empty() && s.back() == ' ') s.remove_suffix(1), more = true;
    if (s.size() >= 3 && s.substr(s.size() - 3) == kNoBreak) s.remove_suffix(3), more = true;
  }
  return s;
}

std::string FieldText(const std::string& field) {
  // Replaced one for one, so a CR LF inside a field becomes two spaces.
  std::string out = field;
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace

GlossaryText ParseGlossary(std::string_view text) {
  GlossaryText result;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Without a final LF this moves one past the size, which also ends the loop. A final LF adds
    // no empty line.
    start = end + 1;
    // Counted before any line is skipped, so that the number in a problem matches the line an
    // editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Comes before the text check: a comment with bad bytes is not reported. A line with only a
    // tab is not empty here, since Trim leaves tabs, and is reported below as having no Japanese
    // word.
    if (Trim(line).empty() || Trim(line).front() == '#') continue;
    if (std::string problem = TextProblem(line); !problem.empty()) {
      result.problems.push_back({number, problem});
      continue;
    }
    std::string_view fields[4];
    std::size_t count = 0;
    // Fields not reached stay empty, and columns after the fourth are ignored. Two tabs in a row
    // give an empty field, so a line with source, target, nothing and reading still puts the
    // reading in fields[3].
    for (std::size_t at = 0; count < 4;) {
      const std::size_t tab = line.find('\t', at);
      fields[count++] = Trim(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
      if (tab == std::string_view::npos) break;
      at = tab + 1;
    }
    if (fields[0].empty()) {
      result.problems.push_back({number, "no Japanese word"});
    } else if (count < 2 || fields[1].empty()) {
      result.problems.push_back({number, "no Chinese translation"});
    } else {
      result.entries.push_back({std::string(fields[0]), std::string(fields[1]),
                                std::string(fields[2]), std::string(fields[3])});
    }
  }
  return result;
}

std::string FormatGlossary(const std::vector<GlossaryEntry>& entries) {
  std::string out;
  for (const GlossaryEntry& e : entries) {
    out += FieldText(e.source) + '\t' + FieldText(e.target);
    // The note's tab is written even for an empty note when a reading follows; otherwise the
    // reading would be read back as the note.
    if (!e.note.empty() || !e.reading.empty()) out += '\t' + FieldText(e.note);
    if (!e.reading.empty()) out += '\t' + FieldText(e.reading);
    out += '\n';
  }
  return out;
}

std::string UserGlossaryPath() {
  const std::string folder = platform::UserDataDirectory();
  return folder.empty() ? std::string() : folder + "/glossary.tsv";
}

bool ReadGlossaryFile(const std::string& path, GlossaryText& out, std::string& error) {
  out = GlossaryText();
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    // `out` was cleared above, so a missing file leaves an empty glossary.
    if (errno == ENOENT) return true;
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  // An empty file sets the fail state of `text` only; its string is still empty and parses to no
  // entries.
  text << file.rdbuf();
  if (file.bad()) {
    error = path + ": cannot be read";
    return false;
  }
  out = ParseGlossary(text.str());
  return true;
}

bool WriteGlossaryFile(const std::string& path, const std::vector<GlossaryEntry>& entries,
                       std::string& error) {
  if (path.empty()) {
    error = "no glossary file: neither XDG_DATA_HOME nor HOME names a folder";
    return false;
  }
  // A bare file name, or a file directly under the root, has no folder to create.
  if (const std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0) {
    if (!platform::MakeDirectories(path.substr(0, slash), error)) return false;
  }
  return platform::ReplaceFile(path, FormatGlossary(entries), error);
}

}  // namespace tavo_glossary
