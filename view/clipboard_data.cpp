#include "view/clipboard_data.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "coding/code_tables.h"
#include "coding/unicode_text.h"

const char privateFormat[] = "application/x-CF_TAVO";

namespace {

// A copy on the clipboard: the private block made at once, the plain text
// made from it when someone first asks for it, so that a large copy costs
// its conversion only when it is pasted as text.
class CClipboardData : public QMimeData {
 public:
  CClipboardData(std::string text, std::int32_t coding)
      : coding_(coding), block_(QByteArray::fromStdString(text)) {
    // The block is the text and its terminating zero, as other Tavo
    // programs read it.
    block_.append('\0');
  }

  QStringList formats() const override {
    return {QString::fromLatin1(privateFormat), QStringLiteral("text/plain")};
  }
  bool hasFormat(const QString& type) const override { return formats().contains(type); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    if (type == QLatin1String(privateFormat)) return block_;
    if (type != QLatin1String("text/plain")) return {};
    if (!plainMade_) {
      const std::u16string plain = UnicodeOfInternal(
          theCodeTables,
          std::string_view(block_.constData(), static_cast<std::size_t>(block_.size() - 1)),
          coding_);
      plain_ = QString::fromUtf16(plain.data(), static_cast<qsizetype>(plain.size()));
      plainMade_ = true;
    }
    return plain_;
  }

 private:
  std::int32_t coding_;
  QByteArray block_;
  mutable bool plainMade_ = false;
  mutable QString plain_;
};

}  // namespace

std::unique_ptr<QMimeData> MakeClipboardData(std::string text, std::int32_t coding) {
  return std::make_unique<CClipboardData>(std::move(text), coding);
}

bool HasPasteableData(const QMimeData* data) {
  return data != nullptr &&
         (data->hasFormat(QString::fromLatin1(privateFormat)) || data->hasText());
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
