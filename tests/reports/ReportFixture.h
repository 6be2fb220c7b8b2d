// A small report project: the built template with units, zones, scenes and presets, accessories with
// buttons, panels with circuits, events, calendar exceptions, a super sequence, wallstation control
// and a location, the catalogs linked. Helpers run a section on the recorder and find its texts.
#pragma once

#include "common/Fixtures.h"
#include "reports/ReportSections.h"

#include <QString>
#include <vector>

class ReportProject {
public:
    ReportProject();
    ~ReportProject();
    jet::Database& Db() { return db_; }
    QString Path() const { return path_; }
    void Exec(const QString& sql, const jet::Params& params = {});
    // Makes this the largest project one system holds, with the longest texts its fields and the
    // catalogs take: a 24-zone unit, a 24-zone interface unit and a 16-zone unit, every accessory
    // address, 16 panels, long schedules.
    void MakeLargest();
    // A context on this project: English locale, 24-hour clock, a fixed date.
    reports::ReportContext Context();

private:
    TempDir dir_;
    QString path_;
    jet::Database db_;
    QString savedAppPath_;
};

// The name MakeLargest gives the accessory at an address.
QString AccessoryNameOfLargest(int address);

// Every section, unit and accessory chosen, with the project information.
void SelectAll(reports::PrintSelection& ps);

// The texts one run of the recorder drew, with their character columns in their own font.
struct RecordedText {
    QString text;
    int page;
    double x, y;
    int column;            // 1-based, x / column width + 1 (rounded), at the text's size
    double width, height;  // of the text's box in its own font
    double size;
    bool bold, underline;
    int stretch = 100;
};

struct Recording {
    reports::RecordingCanvas canvas;
    std::vector<RecordedText> texts;
    void Collect();
    const RecordedText* Find(const QString& text, int nth = 0) const;
    const RecordedText* Starting(const QString& prefix, int nth = 0) const;
    // The text at character column `column` on the line of `t`.
    const RecordedText* OnLineAt(const RecordedText& t, int column) const;
    // Texts on the same line (same page and y) as the given one, left to right.
    std::vector<RecordedText> LineOf(const RecordedText& t) const;
    QString Dump() const;
    double LineHeight(double size, bool bold = false) const;
};
