// The report printer: a print position in printer pixels, a font state (size, bold, underline) kept
// across sections and pages, character columns, numbers with their blanks, rules, pictures, the page
// advance at the bottom and lazily begun pages. It draws through a ReportCanvas: the real printer
// (QPainter on a QPrinter) or a recorder that keeps every drawing for tests.
//
// Promises: a page on which nothing is drawn is never begun on the canvas, so a job with nothing
// printed produces no page; page numbers count every page of the job, begun or not; every job uses
// one fixed resolution and one font face, so columns and page breaks are the same on every machine.
// Nothing is printed over anything on its line: a text is cut where the next cell of its line starts
// (the next column taken on the line, a picture beside it) and at the right edge of the printable area.
// A heading never ends a page without what follows it: lines printed as a kept block wait for the
// next line, and when that line goes to a new page they go along ahead of it; a table that goes on
// over a page break prints its column heading again at the top of the new page.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class QPaintDevice;
class QPainter;
class QPrinter;

namespace reports {

constexpr int kReportDpi = 600;      // printer pixels per inch of every job
constexpr int kScreenDpi = 96;       // pictures are drawn at their screen size

// The one face of every report: a face with Arial's metrics (Liberation Sans, found through
// fontconfig), else a narrow face, so the reports' character columns fit the printable width.
QString ReportFontFamily();
// `stretch`: the width of the glyphs in percent (a text condensed to fit its cell).
QFont ReportFont(double points, bool bold = false, bool underline = false, int stretch = 100);

// Where the writer's drawings go.
class ReportCanvas {
public:
    virtual ~ReportCanvas() = default;
    // The device the font metrics come from (kReportDpi).
    virtual QPaintDevice* MetricsDevice() = 0;
    // The printable area in printer pixels.
    virtual QSizeF PageSize() = 0;
    // First drawing of the job: begins the document with its first page. False when it cannot (or
    // PrinterError, naming what it could not write).
    virtual bool Begin(int orientation, int copies) = 0;
    virtual bool NewPage() = 0;
    virtual void Text(const QPointF& baseline, const QString& text, const QFont& font) = 0;
    virtual void Line(const QLineF& line, double thickness) = 0;
    virtual void Picture(const QPointF& topLeft, const QImage& image, const QSizeF& size) = 0;
    virtual bool End() = 0;
};

// One drawing kept by the recorder.
struct DrawOp {
    enum Kind { Text, Rule, Picture };
    Kind kind = Text;
    int page = 0;        // the physical page (1 = first page begun)
    QPointF pos;         // text: top left; rule: start; picture: top left
    QPointF end;         // rule: end
    QString text;
    double size = 0;     // points
    bool bold = false, underline = false;
    int stretch = 100;   // the glyphs' width in percent
    double thickness = 0;
    QSizeF picSize;
};

// Keeps every drawing (for tests); page 8.5 by 11 inches less quarter-inch margins unless given.
class RecordingCanvas : public ReportCanvas {
public:
    explicit RecordingCanvas(QSizeF pageSize = QSizeF(8.0 * kReportDpi, 10.5 * kReportDpi));
    QPaintDevice* MetricsDevice() override;
    QSizeF PageSize() override { return size_; }
    bool Begin(int orientation, int copies) override;
    bool NewPage() override;
    void Text(const QPointF& baseline, const QString& text, const QFont& font) override;
    void Line(const QLineF& line, double thickness) override;
    void Picture(const QPointF& topLeft, const QImage& image, const QSizeF& size) override;
    bool End() override;

    std::vector<DrawOp> ops;
    int pages = 0;       // physical pages begun
    bool begun = false, ended = false;
    bool failNewPage = false;  // for tests of a failing printer

private:
    QSizeF size_;
    QImage device_;
};

// QPainter on the program's QPrinter (or any QPrinter).
class PrinterCanvas : public ReportCanvas {
public:
    explicit PrinterCanvas(QPrinter& printer);
    ~PrinterCanvas() override;
    QPaintDevice* MetricsDevice() override;
    QSizeF PageSize() override;
    bool Begin(int orientation, int copies) override;
    bool NewPage() override;
    void Text(const QPointF& baseline, const QString& text, const QFont& font) override;
    void Line(const QLineF& line, double thickness) override;
    void Picture(const QPointF& topLeft, const QImage& image, const QSizeF& size) override;
    bool End() override;

private:
    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
};

// Thrown when the canvas fails (printer not ready, file not writable).
struct PrinterError {
    QString what;
};

class ReportWriter {
public:
    explicit ReportWriter(ReportCanvas& canvas);

    // Print position.
    double X() const { return x_; }
    double Y() const { return y_; }
    void SetX(double x);
    void SetY(double y);
    double PageWidth() const { return page_.width(); }
    double PageHeight() const { return page_.height(); }

    // Font state.
    void SetFontSize(double points) { size_ = points; }
    void SetBold(bool on) { bold_ = on; }
    void SetUnderline(bool on) { underline_ = on; }
    double FontSize() const { return size_; }
    bool Bold() const { return bold_; }
    bool Underline() const { return underline_; }
    QFont CurrentFont() const;
    double LineHeight() const;       // of the current font
    // One character column: the average width of a letter of running text (the classic weighting
    // of a to z and the blank) in the regular weight of the current size, so a bold heading and
    // the regular values under it start at the same x.
    double ColumnWidth() const;
    double TextWidth(const QString& text) const;

    // Printing.
    void Print(const QString& text);            // line left open
    void PrintLine(const QString& text = QString()) { Print(text); EndLine(); }
    void PrintNumber(long long n);              // " 5 ", "-5 "
    static QString NumberText(long long n);
    void EndLine();
    // Character column n, counted from 1. When the line's last text runs past column n, that text is
    // cut where the column starts and the position stays on the line; when the position is past
    // column n otherwise (the column lies left of the line's last text), column n of the next line.
    void Column(int n);
    void Rule(double dx, double dy);             // from the position, in the line thickness
    // At the position, screen size scaled; the position is kept (at the top of the next sheet when
    // the picture would reach below the printable area).
    void Picture(const QImage& image);
    // The size Picture draws the image at, in printer pixels.
    static QSizeF PictureSize(const QImage& image);

    // Printer state.
    void SetLineThickness(double px) { thickness_ = px; }
    double LineThickness() const { return thickness_; }
    void SetOrientation(int o) { orientation_ = o; }
    void SetCopies(int c) { copies_ = c; }
    int Page() const { return page_number_; }
    void NewPage();                              // ends the page; position (0, 0)
    void EndDoc();                               // sends what was drawn; no empty trailing page

    // Keeping headings with their rows. What is printed from BeginKeep to EndKeep (texts, rules,
    // pictures, empty lines) is held back until the next text, rule or picture after EndKeep is
    // placed: when that one goes to the top of a new page, the held block goes along ahead of it
    // (unless the block already starts at the top of its page). Blocks kept one after the other
    // with nothing printed between them stay together.
    void BeginKeep();
    void EndKeep();
    // A table's column heading: `heading` prints its line(s) now, kept with the table's first row,
    // and again at the top of every page the table goes on to by the page advance, until EndTable
    // (or a new page). `heading` prints whole lines with Column, Print and EndLine.
    void BeginTable(std::function<void()> heading);
    void EndTable();

    // Pages begun on the canvas so far.
    int PagesEmitted() const { return emitted_; }
    // The lowest edge of what is drawn on the current page (0 when nothing is yet).
    double DrawnBottom() const;

private:
    // The line's last text waits until the next step of the line shows where its room ends.
    struct PendingText {
        bool active = false;
        QPointF pos;  // top left
        QString text;
        bool bold = false, underline = false;
        double size = 0;
        bool held = false;  // printed in a kept block
    };
    // A drawing held back in a kept block, in page coordinates.
    struct HeldOp {
        DrawOp::Kind kind = DrawOp::Text;
        QPointF a, b;  // text: baseline start; rule: ends; picture: top left
        QString text;
        QFont font;
        QImage image;
        QSizeF size;
        double thickness = 0;
        double top = 0, bottom = 0;
    };
    void EnsurePage();
    void FlushText(double limit);  // draws the waiting text, cut to end before `limit` (and the page edge)
    void Drawn(double bottom);
    void Emit(HeldOp op, bool held);  // draws now, or holds it in the kept block
    void Commit();                    // draws the held block where it stands
    void Advance();                   // the page advance: the next sheet, with the held block and the table heading
    double PictureLimit(double x, double top, double height, double limit) const;
    const QFontMetricsF& Metrics() const;
    const QFontMetricsF& MetricsOf(double size, bool bold, bool underline) const;

    ReportCanvas& canvas_;
    QSizeF page_;
    double x_ = 0, y_ = 0;
    double size_ = 10;
    bool bold_ = false, underline_ = false;
    double thickness_ = 1;
    int orientation_ = 1, copies_ = 1;
    int page_number_ = 1;
    int drawn_page_ = 0;   // logical page last drawn on (0: none yet)
    int emitted_ = 0;
    bool ended_ = false;
    PendingText pending_;
    std::vector<QRectF> pictures_;  // drawn on the current page
    std::vector<HeldOp> held_;      // the kept block waiting for its next line
    bool keeping_ = false;
    std::function<void()> tableHeading_;
    bool tableHeadingHeld_ = false;  // the table's own heading is still in the held block
    bool repeating_ = false;
    double bottom_ = 0;             // of what is drawn on the page drawn last
    mutable std::map<std::tuple<int, bool, bool>, std::unique_ptr<QFontMetricsF>> metrics_;
    mutable std::map<int, double> columnWidths_;  // by size in hundredths of a point
};

}  // namespace reports
