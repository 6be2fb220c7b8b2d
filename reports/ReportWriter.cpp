#include "reports/ReportWriter.h"

#include "platform/printing.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace reports {

const char* const kReportFontFamily = "DejaVu Sans";

// ---- recorder -------------------------------------------------------------------------------

RecordingCanvas::RecordingCanvas(QSizeF pageSize) : size_(pageSize), device_(8, 8, QImage::Format_RGB32) {
    const int dpm = qRound(kReportDpi / 0.0254);
    device_.setDotsPerMeterX(dpm);
    device_.setDotsPerMeterY(dpm);
}

QPaintDevice* RecordingCanvas::MetricsDevice() { return &device_; }

bool RecordingCanvas::Begin(int, int) {
    begun = true;
    pages = 1;
    return true;
}

bool RecordingCanvas::NewPage() {
    if (failNewPage) return false;
    ++pages;
    return true;
}

void RecordingCanvas::Text(const QPointF& baseline, const QString& text, const QFont& font) {
    DrawOp op;
    op.kind = DrawOp::Text;
    op.page = pages;
    op.pos = QPointF(baseline.x(), baseline.y() - QFontMetricsF(font, &device_).ascent());
    op.text = text;
    op.size = font.pointSizeF();
    op.bold = font.bold();
    op.underline = font.underline();
    ops.push_back(op);
}

void RecordingCanvas::Line(const QLineF& line, double thickness) {
    DrawOp op;
    op.kind = DrawOp::Rule;
    op.page = pages;
    op.pos = line.p1();
    op.end = line.p2();
    op.thickness = thickness;
    ops.push_back(op);
}

void RecordingCanvas::Picture(const QPointF& topLeft, const QImage&, const QSizeF& size) {
    DrawOp op;
    op.kind = DrawOp::Picture;
    op.page = pages;
    op.pos = topLeft;
    op.picSize = size;
    ops.push_back(op);
}

bool RecordingCanvas::End() {
    ended = true;
    return true;
}

// ---- printer --------------------------------------------------------------------------------

PrinterCanvas::PrinterCanvas(QPrinter& printer) : printer_(printer) { printer_.setResolution(kReportDpi); }

PrinterCanvas::~PrinterCanvas() {
    if (painter_ && painter_->isActive()) painter_->end();
}

QPaintDevice* PrinterCanvas::MetricsDevice() { return &printer_; }

QSizeF PrinterCanvas::PageSize() { return printer_.pageRect(QPrinter::DevicePixel).size(); }

bool PrinterCanvas::Begin(int orientation, int copies) {
    printer_.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer_.setCopyCount(copies);
    printer_.setResolution(kReportDpi);
    painter_ = std::make_unique<QPainter>();
    return painter_->begin(&printer_);
}

bool PrinterCanvas::NewPage() { return printer_.newPage(); }

void PrinterCanvas::Text(const QPointF& baseline, const QString& text, const QFont& font) {
    painter_->setFont(font);
    painter_->setPen(Qt::black);
    painter_->drawText(baseline, text);
}

void PrinterCanvas::Line(const QLineF& line, double thickness) {
    painter_->setPen(QPen(Qt::black, thickness, Qt::SolidLine, Qt::FlatCap));
    painter_->drawLine(line);
}

void PrinterCanvas::Picture(const QPointF& topLeft, const QImage& image, const QSizeF& size) {
    painter_->drawImage(QRectF(topLeft, size), image);
}

bool PrinterCanvas::End() {
    if (!painter_) return true;
    // The painter's result alone does not tell a file cut short by a full disk.
    const QString failure = printing::CheckJob(printer_, painter_->end());
    if (!failure.isEmpty()) throw PrinterError{failure};
    return true;
}

// ---- writer ---------------------------------------------------------------------------------

ReportWriter::ReportWriter(ReportCanvas& canvas) : canvas_(canvas), page_(canvas.PageSize()) {}

QFont ReportWriter::CurrentFont() const {
    QFont f(QString::fromLatin1(kReportFontFamily));
    f.setPointSizeF(size_);
    f.setBold(bold_);
    f.setUnderline(underline_);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const QFontMetricsF& ReportWriter::Metrics() const {
    const auto key = std::make_tuple(qRound(size_ * 100), bold_, underline_);
    auto it = metrics_.find(key);
    if (it == metrics_.end())
        it = metrics_.emplace(key, std::make_unique<QFontMetricsF>(CurrentFont(), canvas_.MetricsDevice())).first;
    return *it->second;
}

double ReportWriter::LineHeight() const { return Metrics().height(); }
double ReportWriter::AverageCharWidth() const { return Metrics().averageCharWidth(); }
double ReportWriter::TextWidth(const QString& text) const { return Metrics().horizontalAdvance(text); }

void ReportWriter::EnsurePage() {
    if (drawn_page_ == page_number_) return;
    if (drawn_page_ == 0) {
        if (!canvas_.Begin(orientation_, copies_)) throw PrinterError{QStringLiteral("The printer could not start the document.")};
    } else if (!canvas_.NewPage()) {
        throw PrinterError{QStringLiteral("The printer could not start a new page.")};
    }
    drawn_page_ = page_number_;
    ++emitted_;
}

void ReportWriter::Print(const QString& text) {
    const QFontMetricsF& m = Metrics();
    // Text that would reach below the printable area goes to the top of a new sheet (one pixel of
    // rounding allowed: the footer's line height is a whole number, so its line stays at the bottom).
    if (y_ + m.height() > page_.height() + 1.0 && y_ > 0) {
        ++page_number_;
        y_ = 0;
    }
    if (!text.isEmpty()) {
        EnsurePage();
        canvas_.Text(QPointF(x_, y_ + m.ascent()), text, CurrentFont());
    }
    x_ += m.horizontalAdvance(text);
}

QString ReportWriter::NumberText(long long n) {
    return (n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n)) + QStringLiteral(" ");
}

void ReportWriter::PrintNumber(long long n) { Print(NumberText(n)); }

void ReportWriter::EndLine() {
    x_ = 0;
    y_ += LineHeight();
}

void ReportWriter::Column(int n) {
    const double target = (n - 1) * AverageCharWidth();
    if (x_ > target + 1e-6) EndLine();
    x_ = target;
}

void ReportWriter::Rule(double dx, double dy) {
    QPointF a(x_, y_), b(x_ + dx, y_ + dy);
    x_ = b.x();
    y_ = b.y();
    // Only the part inside the printable area is drawn (the rules of the reports are straight).
    auto clampX = [&](double v) { return std::clamp(v, 0.0, page_.width()); };
    auto clampY = [&](double v) { return std::clamp(v, 0.0, page_.height()); };
    if ((a.y() < 0 && b.y() < 0) || (a.y() > page_.height() && b.y() > page_.height())) return;
    if ((a.x() < 0 && b.x() < 0) || (a.x() > page_.width() && b.x() > page_.width())) return;
    if (dx == 0 || dy == 0) {
        a = QPointF(clampX(a.x()), clampY(a.y()));
        b = QPointF(clampX(b.x()), clampY(b.y()));
    }
    EnsurePage();
    canvas_.Line(QLineF(a, b), thickness_);
}

void ReportWriter::Picture(const QImage& image) {
    if (image.isNull()) return;
    const double scale = double(kReportDpi) / kScreenDpi;
    EnsurePage();
    canvas_.Picture(QPointF(x_, y_), image, QSizeF(image.width() * scale, image.height() * scale));
}

void ReportWriter::NewPage() {
    ++page_number_;
    x_ = 0;
    y_ = 0;
}

void ReportWriter::EndDoc() {
    if (ended_) return;
    ended_ = true;
    if (drawn_page_ != 0 && !canvas_.End()) throw PrinterError{QStringLiteral("The printer could not finish the document.")};
}

}  // namespace reports
