// Loading, masking and writing back the input-method tables.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "coding/code_tables.h"
#include "input/input_method.h"
#include "platform/byte_stream.h"
#include "platform/user_data.h"

CInputMethod theInputMethod;

namespace {

// The mask: b XOR 0xA5, except that the bytes 0x00, 0x0A, 0x0D, 0x1A and
// their XOR partners (0xA5, 0xAF, 0xA8, 0xBF) stay as they are. Pairs {b,
// b ^ 0xA5} with neither member special swap, so the mapping is its own
// inverse and nothing outside the four special bytes maps onto them.
constexpr std::uint8_t kMaskKey = 0xA5;

constexpr bool IsMaskFixed(std::uint8_t b) {
  return b == 0x00 || b == 0x0A || b == 0x0D || b == 0x1A;
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  platform::FileSource source(path);
  if (!source.IsOpen()) return false;
  bytes.resize(source.Length());
  std::size_t got = 0;
  while (got < bytes.size()) {
    std::size_t n = source.Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  // A file that delivers fewer bytes than its length (a read error, or a
  // file shortened while it is read) is not used.
  return got == bytes.size();
}

const std::uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Creates the missing directories of `path`'s parent, private to the user as
// data directories of the user are made (mode 0700).
bool MakeParentDirectories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

CInputMethod::CInputMethod() = default;

CInputMethod::~CInputMethod() {
  FreeImages();
}

std::uint8_t CInputMethod::MaskByte(std::uint8_t b) {
  std::uint8_t partner = b ^ kMaskKey;
  return IsMaskFixed(b) || IsMaskFixed(partner) ? b : partner;
}

void CInputMethod::MaskBytes(std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes[i] = MaskByte(bytes[i]);
}

CInputMethod::SyllableFields CInputMethod::Fields(SyllableTable which) {
  if (which == SyllableTable::kPinyin) {
    return {pinyinIndex, &pinyinCount, &pinyinCurrent, &pinyinPage, &pinyinImage};
  }
  return {hanyinIndex, &hanyinCount, &hanyinCurrent, &hanyinPage, &hanyinImage};
}

void CInputMethod::FreeImages() {
  std::free(pinyinImage);
  std::free(hanyinImage);
  std::free(wbzxImage);
  pinyinImage = hanyinImage = wbzxImage = nullptr;
  pinyinCount = hanyinCount = wbzxCount = 0;
}

void CInputMethod::Load() {
  status = LoadTables();
  keyboardLanguage = 0;
}

bool CInputMethod::Unload() {
  bool saved = true;
  if (status == 1) saved = FreeTables();
  status = 0;
  return saved;
}

std::int32_t CInputMethod::LoadTables() {
  return LoadTablesFrom(GetInstallPath(), UserHanyinPath());
}

std::int32_t CInputMethod::LoadTablesFrom(const std::string& installDirectory,
                                          const std::string& userHanyinPath) {
  const std::string dir = JoinPath(installDirectory, "IME&Fonts");
  hanyinReadPath.clear();
  hanyinWritePath = userHanyinPath;
  if (LoadSyllableTable(JoinPath(dir, "pinyin"), SyllableTable::kPinyin) != 0) return -1;
  // The per-user copy first; when it is missing or broken, the installed
  // table (the write-back then replaces the broken copy).
  const std::string installedHanyin = JoinPath(dir, "hanyin");
  if (!userHanyinPath.empty() && LoadSyllableTable(userHanyinPath, SyllableTable::kHanyin) == 0) {
    hanyinReadPath = userHanyinPath;
  } else if (LoadSyllableTable(installedHanyin, SyllableTable::kHanyin) == 0) {
    hanyinReadPath = installedHanyin;
  } else {
    return -1;
  }
  if (LoadWbzx(JoinPath(dir, "wbzx")) != 0) return -1;
  if (LoadRoma(JoinPath(dir, "roma")) != 0) return -1;
  codeLength = 0;
  candidateState = 0;
  composing = 1;
  window = nullptr;  // the composition window is attached afterwards
  systemInputCoding = 5;
  method = kMethodAscii;
  return 1;
}

int CInputMethod::LoadSyllableTable(const std::string& path, SyllableTable which) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return -1;
  // The file is masked; LoadSyllableBytes expects it as stored.
  return LoadSyllableBytes(Bytes(bytes), bytes.size(), which);
}

int CInputMethod::LoadSyllableBytes(const std::uint8_t* bytes, std::size_t size,
                                    SyllableTable which) {
  SyllableFields f = Fields(which);
  std::free(*f.image);
  *f.image = nullptr;
  *f.count = *f.current = *f.page = 0;
  if (which == SyllableTable::kHanyin) hanyinLength = 0;
  if (size > 0x7FFFFFF0) return -1;

  const int n = static_cast<int>(size);
  auto* image = static_cast<std::uint8_t*>(std::malloc(size + 1));
  if (image == nullptr) return -1;
  if (size > 0) std::memcpy(image, bytes, size);
  image[size] = 0;
  MaskBytes(image, size);

  // Each entry: syllable CR LF candidates CR LF; after the last, 0x1A.
  auto endOfLine = [&](int from) {
    while (from < n && image[from] != 0x0D) ++from;
    return from;  // n when there is no CR
  };
  int p = 0;
  int k = 0;
  bool ok = false;
  while (p < n) {
    if (image[p] == 0x1A) {
      ok = true;
      break;
    }
    if (k == kMaxSyllableEntries) break;
    int cr = endOfLine(p);
    int length = cr - p;
    if (cr + 1 >= n || image[cr + 1] != 0x0A || length < 1 || length > kMaxSyllableLength) break;
    SyllableEntry& e = f.index[k];
    std::memset(e.syllable, 0, sizeof e.syllable);
    bool letters = true;
    for (int i = 0; i < length; ++i) {
      letters = letters && image[p + i] >= 'A' && image[p + i] <= 'Z';
      e.syllable[i] = static_cast<char>(image[p + i]);
    }
    // Ascending and unique, since the index is searched by bisection.
    if (!letters || (k > 0 && std::strcmp(f.index[k - 1].syllable, e.syllable) >= 0)) break;
    e.first = cr + 2;
    cr = endOfLine(e.first);
    if (cr + 1 >= n || image[cr + 1] != 0x0A || (cr - e.first) % 2 != 0) break;
    e.last = cr - 1;
    p = cr + 2;
    ++k;
  }
  if (!ok) {
    std::free(image);
    return -1;
  }
  *f.image = image;
  *f.count = k;
  if (which == SyllableTable::kHanyin) hanyinLength = size;
  return 0;
}

int CInputMethod::LoadWbzx(const std::string& path) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return -1;
  return LoadWbzxBytes(Bytes(bytes), bytes.size());
}

int CInputMethod::LoadWbzxBytes(const std::uint8_t* bytes, std::size_t size) {
  std::free(wbzxImage);
  wbzxImage = nullptr;
  wbzxCount = wbzxCurrent = 0;
  if (size > 0x7FFFFFF0) return -1;
  auto* image = static_cast<std::uint8_t*>(std::malloc(size + 1));
  if (image == nullptr) return -1;
  if (size > 0) std::memcpy(image, bytes, size);
  MaskBytes(image, size);
  const int lines = static_cast<int>(size / 8);  // a shorter remainder is ignored
  if (lines == 0) {
    // A real table has lines: an empty or cut file is refused.
    std::free(image);
    return -1;
  }
  for (int i = 0; i < lines; ++i) {
    const std::uint8_t* line = image + 8 * i;
    bool ok = line[6] == 0x0D && line[7] == 0x0A;
    // Capital letters, then spaces.
    bool padding = false;
    for (int j = 0; j < 4 && ok; ++j) {
      if (line[j] == ' ') {
        padding = true;
      } else {
        ok = !padding && line[j] >= 'A' && line[j] <= 'Z';
      }
    }
    if (ok && i > 0) ok = std::memcmp(line - 8, line, 4) <= 0;
    if (!ok) {
      std::free(image);
      return -1;
    }
  }
  wbzxImage = image;
  wbzxCount = lines;
  return 0;
}

int CInputMethod::LoadRoma(const std::string& path) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return -1;
  return LoadRomaBytes(Bytes(bytes), bytes.size());
}

int CInputMethod::LoadRomaBytes(const std::uint8_t* bytes, std::size_t size) {
  romaCount = 0;
  std::memset(romaTable, 0, sizeof romaTable);
  int count = 0;
  std::size_t p = 0;
  bool ok = true;
  while (ok && p < size) {
    const void* lf = std::memchr(bytes + p, '\n', size - p);
    if (lf == nullptr) break;  // a last line without a line feed is not used
    std::size_t end = static_cast<const std::uint8_t*>(lf) - bytes;
    std::size_t next = end + 1;
    if (end > p && bytes[end - 1] == '\r') --end;  // CR LF reads as one line feed
    std::size_t length = end - p;
    if (length + 1 > kMaxRomaLine || count == kMaxRomaEntries) {
      ok = false;
      break;
    }
    std::size_t spelling = 0;
    while (spelling < length && bytes[p + spelling] < 0x80) ++spelling;
    std::size_t text = length - spelling;
    ok = spelling >= 1 && spelling <= kMaxRomaSpelling && text >= 1 && text <= kMaxRomaText;
    for (std::size_t i = 0; i < length && ok; ++i) {
      std::uint8_t b = bytes[p + i];
      ok = i < spelling ? b > 0x20 && b < 0x7F : b != 0;
    }
    if (!ok) break;
    RomaEntry& e = romaTable[count++];
    std::memcpy(e.roma, bytes + p, spelling);
    std::memcpy(e.kana, bytes + p + spelling, text);
    p = next;
  }
  // A real table has lines: an empty file is refused.
  if (!ok || count == 0) {
    std::memset(romaTable, 0, sizeof romaTable);
    return -1;
  }
  romaCount = count;
  return 0;
}

std::string CInputMethod::UserHanyinPath() {
  const std::string folder = platform::UserDataDirectory();
  return folder.empty() ? std::string() : folder + "/IME&Fonts/hanyin";
}

bool CInputMethod::SaveHanyin() {
  if (hanyinImage == nullptr || hanyinWritePath.empty()) return false;
  // The whole image as read: a zero byte inside a broken line must not cut
  // the table short.
  const std::size_t n = hanyinLength;
  MaskBytes(hanyinImage, n);
  bool ok = MakeParentDirectories(hanyinWritePath);
  std::string temp = hanyinWritePath + ".XXXXXX";
  int fd = ok ? mkstemp(temp.data()) : -1;
  ok = fd >= 0;
  std::size_t written = 0;
  while (ok && written < n) {
    ssize_t w = write(fd, hanyinImage + written, n - written);
    if (w < 0 && errno == EINTR) continue;
    ok = w > 0;
    if (ok) written += static_cast<std::size_t>(w);
  }
  if (fd >= 0) {
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok) ok = chmod(temp.c_str(), 0644) == 0;
    if (ok) ok = std::rename(temp.c_str(), hanyinWritePath.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
  }
  MaskBytes(hanyinImage, n);  // the image stays usable
  return ok;
}

bool CInputMethod::FreeTables() {
  // Nothing to write back counts as done.
  const bool saved = hanyinWritePath.empty() || hanyinImage == nullptr || SaveHanyin();
  FreeImages();
  return saved;
}

void CInputMethod::ReorderHanyin(int entry, int offset) {
  if (hanyinImage == nullptr || entry < 0 || entry >= hanyinCount) return;
  const SyllableEntry& e = hanyinIndex[entry];
  int o = offset;
  if (o < e.first || o + 1 > e.last || (o - e.first) % 2 != 0) return;
  std::uint8_t lead = hanyinImage[o];
  std::uint8_t trail = hanyinImage[o + 1];
  while (o != e.first) {
    if (CCodeTables::IsKana(hanyinImage, o - 2, o - 1)) break;
    hanyinImage[o] = hanyinImage[o - 2];
    hanyinImage[o + 1] = hanyinImage[o - 1];
    o -= 2;
  }
  hanyinImage[o] = lead;
  hanyinImage[o + 1] = trail;
}
