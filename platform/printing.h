// The printer: QPrinter/QPainter, which a setting or the environment variable TAVINOR_PRINT_PDF sends
// to a PDF file instead of a real printer (for tests).
//
// No printer lives across jobs: Print Setup keeps the choices made, and every job gets a printer of
// its own made from them, so nothing a failed job left in a printer (a file that could not be
// written, an engine in its error state) reaches the next one.
#pragma once

#include <QString>
#include <memory>

class QPrinter;

namespace printing {

// A new printer for one job: the printer and page chosen in Print Setup, or the PDF file when
// TAVINOR_PRINT_PDF names one (or SetPdfOutput was called).
std::unique_ptr<QPrinter> NewJobPrinter();

// Print Setup: a printer holding the current choices for the set-up dialog to change, and the
// choices made on it kept for the next jobs.
std::unique_ptr<QPrinter> SetupPrinter();
void KeepSetup(const QPrinter& printer);

// The choices Print Setup holds at a moment, to put back (a window's Cancel takes back a set-up
// made from it), and in words, one line each.
struct Setup;
class SetupChoices {
public:
    static SetupChoices Now();
    void PutBack() const;
    QString Text() const;

private:
    std::shared_ptr<const Setup> setup_;
};

void SetPdfOutput(const QString& pdfPath);  // "" goes back to the real printer
QString PdfOutput();

// After a job's painter ended (`ended` its result): "" when the output is complete, otherwise why
// not, in a sentence. A PDF file must exist, end as a complete PDF and have been written in full
// (a full disk leaves it empty or cut short); a file so left is removed.
QString CheckJob(QPrinter& printer, bool ended);

}  // namespace printing
