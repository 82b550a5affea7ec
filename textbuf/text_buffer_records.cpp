// Alignment records of CTextBuffer and the map stream.
//
// A map stream holds one group per line, first line first: the line's
// records, 24 bytes each (six little-endian 32-bit integers), then a
// terminator record whose start is -1 (FF FF FF FF and 20 zero bytes).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tavo/tavo_libraries.h"
#include "textbuf/text_buffer.h"

namespace {

constexpr int kRecordBytes = 24;

void PutInt(unsigned char* out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  out[0] = static_cast<unsigned char>(v);
  out[1] = static_cast<unsigned char>(v >> 8);
  out[2] = static_cast<unsigned char>(v >> 16);
  out[3] = static_cast<unsigned char>(v >> 24);
}

std::int32_t GetInt(const unsigned char* in) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
      (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24));
}

void EncodeRecord(const AlignRecord& r, unsigned char* out) {
  PutInt(out, r.start);
  PutInt(out + 4, r.length);
  PutInt(out + 8, r.peerStart);
  PutInt(out + 12, r.peerLength);
  PutInt(out + 16, r.peerStart2);
  PutInt(out + 20, r.peerLength2);
}

AlignRecord DecodeRecord(const unsigned char* in) {
  return {GetInt(in),      GetInt(in + 4),  GetInt(in + 8),
          GetInt(in + 12), GetInt(in + 16), GetInt(in + 20)};
}

// A line has at most kLineBytes bytes, so no sound group holds more records
// and no stretch starts or reaches beyond the end of a line.
constexpr std::size_t kMaxRecordsPerLine = kLineBytes;

bool PlausibleRecord(const AlignRecord& r) {
  return r.start >= 0 && r.start <= kLineBytes && r.length >= 0 && r.length <= kLineBytes - r.start;
}

// Reads exactly `size` bytes unless the stream ends first.
bool ReadFully(platform::ByteSource& source, unsigned char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    std::size_t n = source.Read(buffer + got, size - got);
    if (n == 0) return false;
    got += n;
  }
  return true;
}

}  // namespace

void CTextBuffer::SetRecords(const unit* units, int swap) {
  // Only the current line's records change.
  UndoScope undoScope(*this, textbuf::UndoKind::kEdit, caretLine, LineCount() - caretLine - 1);
  if (units == nullptr) return;
  std::size_t n = 0;
  while (units[n].src_offset != -1) ++n;
  auto* records = static_cast<AlignRecord*>(std::malloc((n + 1) * sizeof(AlignRecord)));
  if (records == nullptr) {
    ShowMessage("memory is full !");
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const unit& u = units[i];
    if (swap == 1) {
      records[i] = {u.dst_offset, u.dst_length, u.src_offset,
                    u.src_length, u.src_offset, u.src_length};
    } else {
      records[i] = {u.src_offset, u.src_length,  u.dst_offset,
                    u.dst_length, u.dst2_offset, u.dst2_length};
    }
  }
  records[n] = {-1, 0, 0, 0, 0, 0};
  std::free(current->records);
  current->records = records;
}

bool CTextBuffer::WriteMap(platform::ByteSink& sink) {
  // The groups go out in pieces of about 64 KB.
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  std::vector<unsigned char> out(kPiece + kRecordBytes);
  std::size_t used = 0;
  bool ok = true;
  auto put = [&](const AlignRecord& r) {
    EncodeRecord(r, out.data() + used);
    used += kRecordBytes;
    if (used >= kPiece) {
      ok = ok && sink.Write(out.data(), used);
      used = 0;
    }
  };
  const AlignRecord terminator{-1, 0, 0, 0, 0, 0};
  for (TextLine* line = FirstLine(); line != nullptr; line = line->next) {
    if (line->records != nullptr) {
      for (const AlignRecord* r = line->records; r->start != -1; ++r) put(*r);
    }
    put(terminator);
  }
  ok = ok && sink.Write(out.data(), used);
  return ok;
}

bool CTextBuffer::ReadMap(platform::ByteSource& source) {
  // A read replaces the text (or its records) as a whole: the history
  // starts afresh from what was read.
  struct HistoryReset {
    CTextBuffer& buffer;
    ~HistoryReset() { buffer.ResetHistory(); }
  } historyReset{*this};
  std::vector<AlignRecord> group;
  unsigned char bytes[kRecordBytes];
  for (TextLine* line = FirstLine(); line != nullptr; line = line->next) {
    // One group per line and no more is read. A group that is longer than a
    // line has bytes, or a record whose stretch lies outside any line, is
    // damage: that line and the rest keep no records.
    group.clear();
    bool terminated = false;
    while (ReadFully(source, bytes, kRecordBytes)) {
      AlignRecord r = DecodeRecord(bytes);
      if (r.start == -1) {
        terminated = true;
        break;
      }
      if (!PlausibleRecord(r) || group.size() == kMaxRecordsPerLine) break;
      group.push_back(r);
    }
    if (!terminated) return false;
    if (group.empty()) continue;
    auto* records =
        static_cast<AlignRecord*>(std::malloc((group.size() + 1) * sizeof(AlignRecord)));
    if (records == nullptr) {
      ShowMessage("memory is full !");
      continue;
    }
    std::memcpy(records, group.data(), group.size() * sizeof(AlignRecord));
    records[group.size()] = {-1, 0, 0, 0, 0, 0};
    std::free(line->records);
    line->records = records;
  }
  return true;
}

const AlignRecord* CTextBuffer::RecordAt(int column) const {
  if (current->records == nullptr) return nullptr;
  for (const AlignRecord* r = current->records; r->start != -1; ++r) {
    if (r->length > 0 && column >= r->start && column - r->start < r->length) return r;
  }
  return nullptr;
}

const AlignRecord* CTextBuffer::FindRecord() const {
  if (hasSelection != 1 || selStartLine != selEndLine) return nullptr;
  if (current->records == nullptr) return nullptr;
  for (const AlignRecord* r = current->records; r->start != -1; ++r) {
    if (r->start == selStartColumn && r->length == selEndColumn - selStartColumn) return r;
  }
  return nullptr;
}
