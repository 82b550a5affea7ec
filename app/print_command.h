// The print switches of the command line:
//   tavo --print FILE               prints FILE on the default printer
//   tavo --print-to PRINTER FILE    prints FILE on PRINTER; a PRINTER that
//                                   ends in ".pdf" is a PDF file to write
// Both open the document with its companions, print its source text as
// File > Print does, and end without showing the main window.
#pragma once

#include <QString>
#include <QStringList>

struct PrintCommand {
  bool requested = false;  // a print switch was given
  bool toNamed = false;    // --print-to
  QString printer;         // the printer or PDF file of --print-to
  QString file;            // the document
  QString error;           // what is wrong with the switches, or ""
};

// True when the arguments of the process ask for a print switch (looked at
// before Qt starts, so that printing needs no display).
bool HasPrintSwitch(int argc, char** argv);

// Takes a print switch and its arguments out of `arguments`.
PrintCommand TakePrintCommand(QStringList& arguments);

// Runs the print command: 0 when printed, 1 when the document cannot be
// opened, the printer is not there or the output was not written (with a
// message on standard error), 2 for wrong switches.
int RunPrintCommand(const PrintCommand& command);
