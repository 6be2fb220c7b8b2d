#include "platform/printing.h"

#include <QCoreApplication>
#include <QPrinter>

namespace printing {

namespace {

struct State {
    QPrinter* printer = nullptr;
    QString pdf;
    bool pdfKnown = false;
};

State& S() {
    static State state;
    return state;
}

// The printer goes with the application object (QPrinter needs it alive).
void DropPrinter() {
    delete S().printer;
    S().printer = nullptr;
}

void Apply() {
    State& s = S();
    if (!s.printer || s.printer->printerState() == QPrinter::Active) return;  // not in the middle of a job
    if (!s.pdf.isEmpty()) {
        s.printer->setOutputFormat(QPrinter::PdfFormat);
        s.printer->setOutputFileName(s.pdf);
    } else if (s.printer->outputFormat() == QPrinter::PdfFormat) {
        // Back to the system's printer (Qt keeps PDF when the system has no printing support).
        s.printer->setOutputFileName(QString());
        s.printer->setOutputFormat(QPrinter::NativeFormat);
    }
}

}  // namespace

QString PdfOutput() {
    State& s = S();
    if (!s.pdfKnown) {
        s.pdf = qEnvironmentVariable("TAVINOR_PRINT_PDF");
        s.pdfKnown = true;
    }
    return s.pdf;
}

void SetPdfOutput(const QString& pdfPath) {
    S().pdf = pdfPath;
    S().pdfKnown = true;
    Apply();
}

QPrinter& Printer() {
    State& s = S();
    if (!s.printer) {
        s.printer = new QPrinter(QPrinter::HighResolution);
        qAddPostRoutine(DropPrinter);
    }
    PdfOutput();
    if (!s.pdf.isEmpty()) Apply();  // keeps every job going to the file
    return *s.printer;
}

}  // namespace printing
