/*
 * Parses the print switches and runs the print job without a main window. HasPrintSwitch only
 * looks at the raw arguments; TakePrintCommand turns them into a PrintCommand and leaves a mistake
 * in its error text; RunPrintCommand reports that text or prints. The printer is settled before
 * the document is loaded, so a wrong printer name fails early. A PDF goes to a temporary file that
 * CommitFile renames at the end.
 */
#include "app/print_command.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/child_frame.h"
#include "view/print_loop.h"
#include "view/tavo_view.h"

namespace {

constexpr char kPrint[] = "--print";
constexpr char kPrintTo[] = "--print-to";

void Error(const QString& text) {
  std::fprintf(stderr, "tavo: %s\n", qPrintable(text));
}

// Gives the finished file `from` the name `to`, with the permissions of the
// file it replaces, or those of a new file.
bool CommitFile(const QString& from, const QString& to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  struct stat old {};
  mode_t mode = 0;
  if (::stat(target.constData(), &old) == 0) {
    // Keeps the permission bits, with set-id and sticky, and drops the file type that st_mode also
    // carries.
    mode = old.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is cleared and put back at once. A mask of 022
    // gives a new file 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::chmod(source.constData(), mode);
  // The chmod comes first so that the new name appears with its final mode.
  return std::rename(source.constData(), target.constData()) == 0;
}

}  // namespace

bool HasPrintSwitch(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kPrint) == 0 || std::strcmp(argv[i], kPrintTo) == 0) return true;
  }
  return false;
}

PrintCommand TakePrintCommand(QStringList& arguments) {
  PrintCommand command;
  int at = arguments.indexOf(QLatin1String(kPrint));
  const int to = arguments.indexOf(QLatin1String(kPrintTo));
  if (at < 0 && to < 0) return command;
  command.requested = true;
  if (at >= 0 && to >= 0) {
    command.error = QStringLiteral("--print and --print-to cannot be given together");
    return command;
  }
  command.toNamed = to >= 0;
  if (command.toNamed) at = to;
  const int needed = command.toNamed ? 2 : 1;
  // The last operand must still lie in the list: `--print-to P F` at 0 needs index 2, so three
  // entries pass and two do not.
  if (at + needed >= arguments.size()) {
    command.error = command.toNamed ? QStringLiteral("--print-to needs PRINTER and FILE")
                                    : QStringLiteral("--print needs FILE");
    return command;
  }
  if (command.toNamed) command.printer = arguments[at + 1];
  command.file = arguments[at + needed];
  // Whatever is left over becomes an error, so the caller must have dropped the program name.
  arguments.remove(at, needed + 1);
  if (!arguments.isEmpty()) {
    command.error =
        QStringLiteral("unexpected argument '%1' with a print switch").arg(arguments[0]);
  }
  return command;
}

int RunPrintCommand(const PrintCommand& command) {
  if (!command.error.isEmpty()) {
    Error(command.error);
    return 2;
  }
  QPrinter printer(QPrinter::HighResolution);
  const bool pdf =
      command.toNamed && command.printer.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
  QString output;
  // A PDF is written beside its name and takes the name only once it is
  // whole: a failed job leaves an older file of that name as it was.
  QTemporaryFile partial;
  if (pdf) {
    output = QFileInfo(command.printer).absoluteFilePath();
    partial.setFileTemplate(output + QStringLiteral(".XXXXXX"));
    if (!partial.open()) {
      Error(QStringLiteral("cannot write %1").arg(output));
      return 1;
    }
    // Closing keeps the file and its name; the printer then writes to it by that name.
    partial.close();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(partial.fileName());
    printer.setPageSize(LocalePageSize());
  } else {
    const QPrinterInfo info = command.toNamed ? QPrinterInfo::printerInfo(command.printer)
                                              : QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
      Error(command.toNamed ? QStringLiteral("no printer named '%1'").arg(command.printer)
                            : QStringLiteral("no default printer"));
      return 1;
    }
    printer.setPrinterName(info.printerName());
    output = info.printerName();
  }

  const QFileInfo file(command.file);
  if (!file.isFile() || !file.isReadable()) {
    Error(QStringLiteral("cannot open %1").arg(command.file));
    return 1;
  }
  std::unique_ptr<CChildFrame> frame(CChildFrame::OpenDocument(command.file));
  if (!frame) return 1;  // reported by the document
  const PrintResult result = frame->ActiveView()->PrintTo(&printer);
  // The order matters: CommitFile runs only after a successful print and a non-empty PDF, so an
  // empty result does not replace an older file.
  const bool written =
      result == PrintResult::kPrinted && (!pdf || (QFileInfo(partial.fileName()).size() > 0 &&
                                                   CommitFile(partial.fileName(), output)));
  if (!written) {
    Error(pdf ? QStringLiteral("cannot write %1").arg(output)
              : QStringLiteral("printing on %1 failed").arg(output));
    return 1;
  }
  return 0;
}
