/*
 * Makes a fresh QPrinter for each print job out of remembered settings and checks afterwards
 * whether the output is complete. The settings sit in one process-wide State: KeepSetup copies a
 * printer's choices into it and MakePrinter applies them to a new printer. NewJobPrinter adds the
 * PDF redirection on top. CheckJob belongs after the painter has ended, since it reads the
 * finished PDF back.
 */
#include "platform/printing.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QStringList>

namespace printing {

// What Print Setup chose, kept as plain values.
struct Setup {
    bool chosen = false;
    QString printerName;
    QPageLayout layout;
    QPrinter::ColorMode colorMode = QPrinter::GrayScale;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::OutputFormat format = QPrinter::NativeFormat;
    QString outputFile;  // "Print to file" chosen in the dialog
};

namespace {

struct State {
    Setup setup;
    QString pdf;
    // True once pdf is settled, by the environment or by SetPdfOutput. An empty pdf is a valid
    // answer, so emptiness can't stand for "not asked yet".
    bool pdfKnown = false;
};

State& S() {
    static State state;
    return state;
}

std::unique_ptr<QPrinter> MakePrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const Setup& s = S().setup;
    if (s.chosen) {
        if (s.format == QPrinter::PdfFormat) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(s.outputFile);
        } else if (!s.printerName.isEmpty()) {
            printer->setPrinterName(s.printerName);
        }
        // Set after the destination, since the page sizes a QPrinter accepts depend on the printer
        // it is set to.
        printer->setPageLayout(s.layout);
        printer->setColorMode(s.colorMode);
        printer->setDuplex(s.duplex);
    }
    return printer;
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
}

std::unique_ptr<QPrinter> NewJobPrinter() {
    std::unique_ptr<QPrinter> printer = MakePrinter();
    const QString pdf = PdfOutput();
    // The redirection wins over the printer or file chosen in Print Setup; the page layout chosen
    // there still applies.
    if (!pdf.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
    }
    return printer;
}

// Leaves PdfOutput out, so a KeepSetup on this printer doesn't record the redirection as a choice.
std::unique_ptr<QPrinter> SetupPrinter() { return MakePrinter(); }

void KeepSetup(const QPrinter& printer) {
    Setup& s = S().setup;
    s.chosen = true;
    s.format = printer.outputFormat();
    s.outputFile = printer.outputFileName();
    s.printerName = printer.printerName();
    s.layout = printer.pageLayout();
    s.colorMode = printer.colorMode();
    s.duplex = printer.duplex();
}

SetupChoices SetupChoices::Now() {
    SetupChoices now;
    // A copy, so a later KeepSetup doesn't change what this object puts back.
    now.setup_ = std::make_shared<const Setup>(S().setup);
    return now;
}

void SetupChoices::PutBack() const {
    // An object not made by Now holds no snapshot and changes nothing; a snapshot with chosen
    // false brings back Qt's defaults.
    if (setup_) S().setup = *setup_;
}

QString SetupChoices::Text() const {
    if (!setup_ || !setup_->chosen) return QStringLiteral("nothing chosen");
    const Setup& s = *setup_;
    const QPageLayout& l = s.layout;
    return QStringList{QStringLiteral("printer %1").arg(s.printerName),
                       QStringLiteral("format %1, file %2").arg(int(s.format)).arg(s.outputFile),
                       QStringLiteral("page %1, %2").arg(l.pageSize().name()).arg(l.orientation() == QPageLayout::Landscape ? "landscape" : "portrait"),
                       QStringLiteral("colour %1, duplex %2").arg(int(s.colorMode)).arg(int(s.duplex))}
        .join(QLatin1Char('\n'));
}

QString CheckJob(QPrinter& printer, bool ended) {
    if (!ended || printer.printerState() == QPrinter::Error) {
        return printer.outputFileName().isEmpty()
                   ? QStringLiteral("The printer did not accept the document.")
                   : QStringLiteral("The file %1 could not be written.").arg(printer.outputFileName());
    }
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) return QString();
    // The PDF writer does not report a failed write: the file itself tells whether it is whole.
    const QString path = printer.outputFileName();
    QFile f(path);
    bool whole = false;
    if (f.open(QIODevice::ReadOnly) && f.size() > 0) {
        // The end marker stands in a PDF's last bytes, so the tail is enough: a 1000-byte file is
        // read from offset 936, a 40-byte one from 0.
        f.seek(std::max<qint64>(0, f.size() - 64));
        whole = f.readAll().contains("%%EOF");
    }
    if (whole) return QString();
    f.close();
    if (QFileInfo(path).isFile()) QFile::remove(path);  // a broken report, never a device
    return QStringLiteral("The file %1 could not be written in full; the disk may be full.").arg(path);
}

}  // namespace printing
