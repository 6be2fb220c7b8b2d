// The printer: QPrinter/QPainter, which a setting or the environment variable TAVINOR_PRINT_PDF sends
// to a PDF file instead of a real printer (for tests).
#pragma once

#include <QString>
#include <memory>

class QPrinter;

namespace printing {

// The program's printer. When TAVINOR_PRINT_PDF names a file (or SetPdfOutput was called) every job
// goes to that file as PDF.
QPrinter& Printer();
void SetPdfOutput(const QString& pdfPath);  // "" goes back to the real printer
QString PdfOutput();

}  // namespace printing
