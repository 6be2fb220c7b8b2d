#include "reports/ReportWriter.h"

#include "app/FileActions.h"
#include "platform/files.h"
#include "platform/printing.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace reports {

QString ReportFontFamily() {
    // The reports' columns were laid out for an office printer face with Arial's metrics; a wider
    // face pushes the right-hand columns off the page. A face counts as present when fontconfig
    // gives that face for its name (it answers every name with some face).
    static const QString family = [] {
        static const char* const faces[] = {"Liberation Sans", "Arimo", "Arial", "Nimbus Sans",
                                            "Liberation Sans Narrow", "Arial Narrow", "Nimbus Sans Narrow", "DejaVu Sans Condensed"};
        for (const char* face : faces) {
            const QString name = QString::fromLatin1(face);
            const QString got = QFontInfo(QFont(name)).family();
            if (got.compare(name, Qt::CaseInsensitive) == 0 || got.startsWith(name + QStringLiteral(" ["), Qt::CaseInsensitive))
                return name;
        }
        return QString::fromLatin1(faces[0]);
    }();
    return family;
}

QFont ReportFont(double points, bool bold, bool underline, int stretch) {
    QFont f(ReportFontFamily());
    f.setPointSizeF(points);
    if (stretch != 100) f.setStretch(stretch);
    f.setBold(bold);
    f.setUnderline(underline);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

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
    op.stretch = font.stretch() > 0 ? font.stretch() : 100;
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
    // Printing to a file: a file the user may not write is not written over, whoever runs the program;
    // a file that cannot be made is told with its name and why.
    const QString file = printer_.outputFormat() == QPrinter::PdfFormat ? printer_.outputFileName() : QString();
    if (!file.isEmpty()) {
        if (const QString why = files::WhyNotWritable(file, files::Write::InPlace); !why.isEmpty())
            throw PrinterError{FileFailureText(FileAction::PrintToFile, file, why)};
    }
    painter_ = std::make_unique<QPainter>();
    if (painter_->begin(&printer_)) return true;
    if (file.isEmpty()) return false;
    const QString why = files::WhyNotWritable(file, files::Write::InPlace);
    throw PrinterError{FileFailureText(FileAction::PrintToFile, file, why.isEmpty() ? QStringLiteral("The reason was not given.") : why)};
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

QFont ReportWriter::CurrentFont() const { return ReportFont(size_, bold_, underline_); }

const QFontMetricsF& ReportWriter::MetricsOf(double size, bool bold, bool underline) const {
    const auto key = std::make_tuple(qRound(size * 100), bold, underline);
    auto it = metrics_.find(key);
    if (it == metrics_.end())
        it = metrics_.emplace(key, std::make_unique<QFontMetricsF>(ReportFont(size, bold, underline), canvas_.MetricsDevice())).first;
    return *it->second;
}

const QFontMetricsF& ReportWriter::Metrics() const { return MetricsOf(size_, bold_, underline_); }

double ReportWriter::LineHeight() const { return Metrics().height(); }
double ReportWriter::TextWidth(const QString& text) const { return Metrics().horizontalAdvance(text); }

double ReportWriter::ColumnWidth() const {
    // Letter frequencies of English text per thousand, a to z, then the blank.
    static const int weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                    56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2, 166};
    const int key = qRound(size_ * 100);
    auto it = columnWidths_.find(key);
    if (it == columnWidths_.end()) {
        const QFontMetricsF& m = MetricsOf(size_, false, false);
        double sum = 0;
        for (int i = 0; i < 27; ++i) sum += weights[i] * m.horizontalAdvance(i < 26 ? QChar(u'a' + i) : QChar(u' '));
        it = columnWidths_.emplace(key, sum / 1000).first;
    }
    return it->second;
}

void ReportWriter::EnsurePage() {
    if (drawn_page_ == page_number_) return;
    if (drawn_page_ == 0) {
        if (!canvas_.Begin(orientation_, copies_)) throw PrinterError{QStringLiteral("The printer could not start the document.")};
    } else if (!canvas_.NewPage()) {
        throw PrinterError{QStringLiteral("The printer could not start a new page.")};
    }
    drawn_page_ = page_number_;
    ++emitted_;
    bottom_ = 0;
}

void ReportWriter::Drawn(double bottom) { bottom_ = std::max(bottom_, bottom); }

double ReportWriter::DrawnBottom() const {
    double bottom = drawn_page_ == page_number_ ? bottom_ : 0;
    for (const HeldOp& op : held_) bottom = std::max(bottom, op.bottom);
    if (pending_.active) bottom = std::max(bottom, pending_.pos.y() + MetricsOf(pending_.size, pending_.bold, pending_.underline).height());
    return bottom;
}

void ReportWriter::Emit(HeldOp op, bool held) {
    if (held) {
        held_.push_back(std::move(op));
        return;
    }
    EnsurePage();
    switch (op.kind) {
    case DrawOp::Text: canvas_.Text(op.a, op.text, op.font); break;
    case DrawOp::Rule: canvas_.Line(QLineF(op.a, op.b), op.thickness); break;
    case DrawOp::Picture:
        canvas_.Picture(op.a, op.image, op.size);
        pictures_.push_back(QRectF(op.a, op.size));
        break;
    }
    Drawn(op.bottom);
}

void ReportWriter::Commit() {
    if (held_.empty()) return;
    std::vector<HeldOp> ops;
    ops.swap(held_);
    for (HeldOp& op : ops) Emit(std::move(op), false);
    tableHeadingHeld_ = false;
}

double ReportWriter::PictureLimit(double x, double top, double height, double limit) const {
    auto beside = [&](const QRectF& pic) {
        if (pic.left() > x + 1e-6 && pic.top() < top + height - 1.0 && pic.bottom() > top + 1.0) limit = std::min(limit, pic.left());
    };
    for (const QRectF& pic : pictures_) beside(pic);
    for (const HeldOp& op : held_)
        if (op.kind == DrawOp::Picture) beside(QRectF(op.a, op.size));
    return limit;
}

void ReportWriter::FlushText(double limit) {
    if (!pending_.active) return;
    pending_.active = false;
    const QFontMetricsF& m = MetricsOf(pending_.size, pending_.bold, pending_.underline);
    const double x = pending_.pos.x(), top = pending_.pos.y(), height = m.height();
    // A picture beside the text on its line ends its room as a cell does.
    limit = PictureLimit(x, top, height, std::min(limit, page_.width()));
    QString text = pending_.text;
    // Before a next cell or a picture a blank's width stays clear, so that a reader sees where
    // the text ends and the next begins; at the page's edge the text may reach the edge.
    const bool cell = limit < page_.width() - 1e-6;
    auto roomIn = [&](const QFontMetricsF& fm) { return limit - x - (cell ? fm.horizontalAdvance(QLatin1Char(' ')) : 0.0); };
    int stretch = 100;
    if (m.horizontalAdvance(text) > roomIn(m) + 1e-6) {
        // A short word of a narrow cell ("Close" among the presets) prints whole in narrower glyphs
        // (down to four fifths of their width) where that lets it end clear of the next cell.
        for (int s = 95; cell && s >= 80; s -= 5) {
            const QFontMetricsF fm(ReportFont(pending_.size, pending_.bold, pending_.underline, s), canvas_.MetricsDevice());
            if (fm.horizontalAdvance(text) <= roomIn(fm) + 1e-6) {
                stretch = s;
                break;
            }
        }
        if (stretch == 100) {
            // Cut: as much of the text as fits, never half a character.
            const double room = roomIn(m);
            qsizetype n = text.size();
            while (n > 0 && (m.horizontalAdvance(text.left(n)) > room + 1e-6 || text.at(n - 1).isHighSurrogate())) --n;
            text = text.left(n);
            while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
            if (text.isEmpty()) return;
        }
    }
    HeldOp op;
    op.kind = DrawOp::Text;
    op.a = QPointF(x, top + m.ascent());
    op.text = text;
    op.font = ReportFont(pending_.size, pending_.bold, pending_.underline, stretch);
    op.top = top;
    op.bottom = top + height;
    Emit(std::move(op), pending_.held);
}

void ReportWriter::SetX(double x) {
    FlushText(page_.width());
    x_ = x;
}

void ReportWriter::SetY(double y) {
    FlushText(page_.width());
    Commit();
    y_ = y;
}

void ReportWriter::Advance() {
    // The held block goes along to the new sheet, unless it starts at the top of its own page
    // already (taller than a page: moving it would only leave an empty page behind).
    std::vector<HeldOp> carried;
    double top = y_;
    for (const HeldOp& op : held_) top = std::min(top, op.top);
    if (top > 0.5)
        carried.swap(held_);
    else
        Commit();
    const bool headingCarried = tableHeadingHeld_ && !carried.empty();
    const double lineY = y_;
    ++page_number_;
    pictures_.clear();
    y_ = 0;
    // The table goes on: its heading first, unless the heading itself is in the carried block.
    if (tableHeading_ && !headingCarried && !repeating_) {
        const double x = x_, size = size_;
        const bool bold = bold_, underline = underline_, keeping = keeping_;
        repeating_ = true;
        keeping_ = false;
        x_ = 0;
        tableHeading_();
        FlushText(page_.width());
        repeating_ = false;
        keeping_ = keeping;
        x_ = x;
        size_ = size;
        bold_ = bold;
        underline_ = underline;
    }
    if (carried.empty()) return;
    const double dy = y_ - top;
    for (HeldOp& op : carried) {
        op.a.ry() += dy;
        op.b.ry() += dy;
        op.top += dy;
        op.bottom += dy;
    }
    held_ = std::move(carried);
    tableHeadingHeld_ = headingCarried;
    y_ = lineY + dy;
}

void ReportWriter::Print(const QString& text) {
    FlushText(page_.width());
    const QFontMetricsF& m = Metrics();
    // Text that would reach below the printable area goes to the top of a new sheet (one pixel of
    // rounding allowed: the footer's line height is a whole number, so its line stays at the bottom).
    if (y_ + m.height() > page_.height() + 1.0 && y_ > 0) Advance();
    if (!text.isEmpty()) {
        if (!keeping_) Commit();  // the line after a kept block is placed: the block stands above it
        pending_ = {true, QPointF(x_, y_), text, bold_, underline_, size_, keeping_};
    }
    x_ += m.horizontalAdvance(text);
}

QString ReportWriter::NumberText(long long n) {
    return (n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n)) + QStringLiteral(" ");
}

void ReportWriter::PrintNumber(long long n) { Print(NumberText(n)); }

void ReportWriter::EndLine() {
    FlushText(page_.width());
    x_ = 0;
    y_ += LineHeight();
}

void ReportWriter::Column(int n) {
    const double target = (n - 1) * ColumnWidth();
    // The line's last text, when it started before this cell and ends less than a blank's width
    // (of its own font) before it or runs into it: it is cut a blank's width before the cell.
    const bool textOnLine = pending_.active && pending_.pos.x() < target - 1e-6 && std::abs(pending_.pos.y() - y_) < 1e-6;
    const double blank =
        textOnLine ? MetricsOf(pending_.size, pending_.bold, pending_.underline).horizontalAdvance(QLatin1Char(' ')) : 0.0;
    if (textOnLine && x_ > target - blank + 1e-6) {
        FlushText(target);
    } else if (x_ > target + 1e-6) {
        EndLine();
    }
    x_ = target;
}

void ReportWriter::Rule(double dx, double dy) {
    FlushText(page_.width());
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
    if (!keeping_) Commit();
    HeldOp op;
    op.kind = DrawOp::Rule;
    op.a = a;
    op.b = b;
    op.thickness = thickness_;
    op.top = std::min(a.y(), b.y()) - thickness_ / 2;
    op.bottom = std::max(a.y(), b.y()) + thickness_ / 2;
    Emit(std::move(op), keeping_);
}

QSizeF ReportWriter::PictureSize(const QImage& image) {
    const double scale = double(kReportDpi) / kScreenDpi;
    return QSizeF(image.width() * scale, image.height() * scale);
}

void ReportWriter::Picture(const QImage& image) {
    FlushText(page_.width());
    if (image.isNull()) return;
    const QSizeF size = PictureSize(image);
    // A picture that would reach below the printable area starts the next sheet, as text does, so
    // the lines printed beside it follow it there.
    if (y_ + size.height() > page_.height() + 1.0 && y_ > 0) Advance();
    if (!keeping_) Commit();
    HeldOp op;
    op.kind = DrawOp::Picture;
    op.a = QPointF(x_, y_);
    op.image = image;
    op.size = size;
    op.top = y_;
    op.bottom = y_ + size.height();
    Emit(std::move(op), keeping_);
}

void ReportWriter::BeginKeep() { keeping_ = true; }

void ReportWriter::EndKeep() { keeping_ = false; }

void ReportWriter::BeginTable(std::function<void()> heading) {
    tableHeading_ = nullptr;
    const bool keeping = keeping_;
    BeginKeep();
    if (heading) heading();
    keeping_ = keeping;
    tableHeading_ = std::move(heading);
    tableHeadingHeld_ = !held_.empty() || (pending_.active && pending_.held);
}

void ReportWriter::EndTable() { tableHeading_ = nullptr; }

void ReportWriter::NewPage() {
    FlushText(page_.width());
    Commit();
    tableHeading_ = nullptr;
    keeping_ = false;
    ++page_number_;
    pictures_.clear();
    x_ = 0;
    y_ = 0;
}

void ReportWriter::EndDoc() {
    if (ended_) return;
    FlushText(page_.width());
    Commit();
    tableHeading_ = nullptr;
    keeping_ = false;
    ended_ = true;
    if (drawn_page_ != 0 && !canvas_.End()) throw PrinterError{QStringLiteral("The printer could not finish the document.")};
}

}  // namespace reports
