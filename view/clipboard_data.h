// What an editor pane puts on the desktop clipboard and takes from it.
//
// A copy carries the text twice: in the private format, the internal code
// unchanged with lines joined by CR LF and a terminating zero byte, so that
// text copied in one Tavo pane comes back in another exactly as it was; and
// as ordinary Unicode text for other programs, made from the text's bytes in
// the clipboard coding decoded from that coding. Paste prefers the private
// format and otherwise encodes the Unicode text into the clipboard coding and
// converts it into the internal code.
#pragma once

#include <QMimeData>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The MIME type of the private format, the same in every Tavo process.
extern const char privateFormat[];

// Both forms of internal-code `text` (lines joined by CR LF) for the
// clipboard, the plain text by way of `coding`, the coding of the moment of
// the copy. The plain text is made when a program first asks for it.
std::unique_ptr<QMimeData> MakeClipboardData(std::string text, std::int32_t coding);

// True when `data` holds the private format or plain text.
bool HasPasteableData(const QMimeData* data);

// The internal-code text that `data` holds: the private format up to its
// first zero byte when it is there, else the plain text converted from
// `coding`. Nothing when `data` holds neither, or its data could not be
// fetched.
std::optional<std::string> InternalTextOf(const QMimeData* data, std::int32_t coding);
