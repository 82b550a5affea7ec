#include "view/clipboard_data.h"

#include <QByteArray>
#include <QString>

#include "coding/code_tables.h"
#include "coding/unicode_text.h"

const char privateFormat[] = "application/x-CF_TAVO";

std::unique_ptr<QMimeData> MakeClipboardData(std::string_view text, std::int32_t coding) {
  auto data = std::make_unique<QMimeData>();
  const std::u16string plain = UnicodeOfInternal(theCodeTables, text, coding);
  data->setText(QString::fromUtf16(plain.data(), static_cast<qsizetype>(plain.size())));
  // The block is the text and its terminating zero, as other Tavo programs
  // read it.
  QByteArray block(text.data(), static_cast<qsizetype>(text.size()));
  block.append('\0');
  data->setData(QString::fromLatin1(privateFormat), block);
  return data;
}

bool HasPasteableData(const QMimeData* data) {
  return data != nullptr && (data->hasFormat(QString::fromLatin1(privateFormat)) || data->hasText());
}

std::optional<std::string> InternalTextOf(const QMimeData* data, std::int32_t coding) {
  if (data == nullptr) return std::nullopt;
  const QString format = QString::fromLatin1(privateFormat);
  if (data->hasFormat(format)) {
    const QByteArray block = data->data(format);
    // A block always holds at least its zero byte; an empty one could not
    // be fetched.
    if (block.isEmpty()) return std::nullopt;
    const qsizetype end = block.indexOf('\0');
    return std::string(block.constData(), end < 0 ? block.size() : end);
  }
  if (!data->hasText()) return std::nullopt;
  const QString text = data->text();
  if (text.isEmpty()) return std::nullopt;
  return InternalOfUnicode(theCodeTables,
                           std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                               static_cast<std::size_t>(text.size())),
                           coding);
}
