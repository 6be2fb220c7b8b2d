#include "common/Layout.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QToolButton>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStyleOption>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QSet>
#include <QTableView>

namespace {

// A label, option box, check box or push button that shows a text.
bool Checked(QWidget* w) {
    if (!w->isVisibleTo(w->window())) return false;
    if (auto* l = qobject_cast<QLabel*>(w)) return !l->text().isEmpty() && l->pixmap().isNull();
    if (auto* t = qobject_cast<QToolButton*>(w)) return !t->text().isEmpty() && t->toolButtonStyle() != Qt::ToolButtonIconOnly;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return !b->text().isEmpty() && (qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b) ||
                                        qobject_cast<QPushButton*>(b));
    if (auto* g = qobject_cast<QGroupBox*>(w)) return !g->title().isEmpty();
    return false;
}

// The control's name; one without a name by its class and text.
QString Name(QWidget* w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString kind = QString::fromLatin1(w->metaObject()->className());
    return text.isEmpty() ? kind : QStringLiteral("%1 \"%2\"").arg(kind, text.left(40));
}

// The scroll area whose viewport `w` is, or nullptr.
QAbstractScrollArea* ScrollAreaOfViewport(QWidget* w) {
    auto* area = w ? qobject_cast<QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w ? area : nullptr;
}

// Where a label's text lies when drawn in its contents (it may be wider or taller than the label).
QRect LabelText(QLabel* l) {
    const int flags = static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
    QString text = l->text();
    if (l->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)) return l->contentsRect();
    return l->fontMetrics().boundingRect(l->contentsRect(), flags, text.remove(QLatin1Char('&')));
}

// The part of a control its text needs: a button or box whole; a label's text where its alignment
// puts it (a label may be wider or taller than its text).
QRect TextRect(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return LabelText(label).intersected(label->rect());
    return w->rect();
}

// The frame (an ancestor up to `window`) whose edge cuts `r` (in `w`'s coordinates), or nullptr.
// A scroll area's viewport cuts only in a direction it cannot scroll, and only a text it shows in
// part (one it does not show at all, such as another page of a paged legend, is not shown cut).
QWidget* CuttingFrame(QWidget* w, const QRect& r, QWidget* window) {
    if (r.isEmpty()) return nullptr;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect inP(w->mapTo(p, r.topLeft()), r.size());
        if (QAbstractScrollArea* area = ScrollAreaOfViewport(p)) {
            const QRect view = p->rect();
            const bool across = area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                                (inP.left() < view.left() || inP.right() > view.right()) && inP.right() >= view.left() &&
                                inP.left() <= view.right();
            const bool down = area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                              (inP.top() < view.top() || inP.bottom() > view.bottom()) && inP.bottom() >= view.top() &&
                              inP.top() <= view.bottom();
            return across || down ? p : nullptr;
        }
        if (!p->rect().contains(inP)) return p;
        if (p == window || p->isWindow()) return nullptr;
    }
    return nullptr;
}

// The width of a text's longest line.
int LongestLine(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// The width a group box's title needs, as the style draws it.
int TitleWidth(QGroupBox* g) {
    QStyleOptionGroupBox option;
    option.initFrom(g);
    option.text = g->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    option.textAlignment = g->alignment();
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    return label.right() + 1 + (label.left() - g->rect().left());
}

// Inside a scroll area's viewport (whose contents scroll into view).
bool InViewport(QWidget* w, QWidget* window) {
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (ScrollAreaOfViewport(p)) return true;
    return false;
}

}  // namespace

QStringList CutTexts(QWidget* window) {
    QStringList cut;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (!Checked(w)) continue;
        auto* label = qobject_cast<QLabel*>(w);
        // A push button needs room for its text; the style's least button width is no cut.
        auto* push = qobject_cast<QPushButton*>(w);
        if (!label || !label->wordWrap()) {
            auto* group = qobject_cast<QGroupBox*>(w);
        auto* tool = qobject_cast<QToolButton*>(w);
        const int need = push    ? LongestLine(push->fontMetrics(), push->text().remove(QLatin1Char('&'))) + 6
                         : group ? TitleWidth(group)
                         : tool  ? LongestLine(tool->fontMetrics(), tool->text().remove(QLatin1Char('&'))) + 4
                                 : w->sizeHint().width();
            if (w->width() < need) cut << QStringLiteral("%1: %2 < %3 wide").arg(Name(w)).arg(w->width()).arg(need);
        }
        // A label as tall as its lines (wrapped at its width).
        if (label) {
            const int need = LabelText(label).height();
            if (need > label->contentsRect().height())
                cut << QStringLiteral("%1: %2 < %3 high").arg(Name(w)).arg(label->contentsRect().height()).arg(need);
        }
        // A visible control beside it that covers part of it (its parent's other children).
        for (QObject* o : w->parentWidget()->children()) {
            auto* other = qobject_cast<QWidget*>(o);
            if (!other || other == w || !other->isVisibleTo(window) || other->isWindow()) continue;
            // Neighbours touching by a pixel or two cover nothing.
            const QRect both = other->geometry().intersected(w->geometry());
            if (both.width() > 2 && both.height() > 2 && !other->geometry().contains(w->geometry()))
                cut << QStringLiteral("%1: covered by %2").arg(Name(w), Name(other));
        }
        // The edge of a frame it sits in.
        if (QWidget* frame = CuttingFrame(w, TextRect(w), window))
            cut << QStringLiteral("%1: cut by the edge of %2").arg(Name(w), Name(frame));
    }
    // A control outside its window (the outermost one only; scrolled contents excepted).
    for (QWidget* w : all) {
        if (w->isWindow() || !w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0 || InViewport(w, window)) continue;
        QWidget* parent = w->parentWidget();
        if (parent != window && !window->rect().contains(QRect(parent->mapTo(window, QPoint(0, 0)), parent->size()))) continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!window->rect().contains(r))
            cut << QStringLiteral("%1: outside the window (%2,%3 %4x%5 in %6x%7)")
                       .arg(Name(w)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(window->width()).arg(window->height());
    }
    return cut;
}

QStringList CutCells(QTableView* grid) {
    QStringList cut;
    QAbstractItemModel* model = grid->model();
    if (!model || !grid->isVisible()) return cut;
    QStyleOptionViewItem option;
    option.initFrom(grid);
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, grid) + 1;
    const QRect view = grid->viewport()->rect();
    QSet<QString> told;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || grid->columnWidth(c) <= 0) continue;
        for (int r = 0; r < model->rowCount(); ++r) {
            if (grid->isRowHidden(r)) continue;
            const QModelIndex i = model->index(r, c);
            if (!grid->visualRect(i).intersects(view) || grid->indexWidget(i)) continue;
            const QString text = i.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || !i.data(Qt::DecorationRole).isNull()) continue;
            QFont font = grid->font();
            const QVariant f = i.data(Qt::FontRole);
            if (f.canConvert<QFont>()) font = f.value<QFont>();
            const QFontMetrics fm(font);
            const QString column = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (told.contains(column + text)) continue;
            // The cell's text room: its margins, and its grid line at the right.
            const int room = grid->columnWidth(c) - 2 * margin - (grid->showGrid() ? 1 : 0);
            if (fm.horizontalAdvance(text) <= room) continue;  // one line holds it
            if (grid->wordWrap()) {
                // Wrapped at the column's width, within the row's height (a word longer than the
                // column does not wrap).
                int word = 0;
                for (const QString& w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) word = std::max(word, fm.horizontalAdvance(w));
                const int high = fm.boundingRect(QRect(0, 0, std::max(room, 1), 10000), Qt::TextWordWrap, text).height();
                if (word > room || high > grid->rowHeight(r)) {
                    told.insert(column + text);
                    cut << QStringLiteral("%1 column \"%2\": \"%3\" %4 x %5 < %6 x %7").arg(Name(grid), column, text)
                               .arg(room).arg(grid->rowHeight(r)).arg(word).arg(high);
                }
            } else {
                told.insert(column + text);
                cut << QStringLiteral("%1 column \"%2\": \"%3\" %4 < %5 wide").arg(Name(grid), column, text)
                           .arg(grid->columnWidth(c)).arg(fm.horizontalAdvance(text) + grid->columnWidth(c) - room);
            }
        }
    }
    return cut;
}

QStringList CutListEntries(QListWidget* list, int rows) {
    QStringList cut;
    const int room = list->viewport()->width();
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        const int need = list->fontMetrics().horizontalAdvance(list->item(i)->text()) + 2 * list->spacing() + 4;
        if (std::max(need, r.width()) > room) cut << QStringLiteral("%1: \"%2\"").arg(Name(list), list->item(i)->text());
    }
    const int rowHeight = list->count() > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height() + 2;
    if (rowHeight > 0 && list->viewport()->height() / rowHeight < rows)
        cut << QStringLiteral("%1: %2 rows of %3").arg(Name(list)).arg(list->viewport()->height() / rowHeight).arg(rows);
    return cut;
}

QStringList CutHeadings(QTableView* grid) {
    QStringList cut;
    QHeaderView* header = grid->horizontalHeader();
    QAbstractItemModel* model = grid->model();
    if (!header->isVisible() || !model) return cut;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (header->isSectionHidden(c)) continue;
        const QString text = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        QFont bold = header->font();
        const QVariant font = model->headerData(c, Qt::Horizontal, Qt::FontRole);
        if (font.canConvert<QFont>()) bold = font.value<QFont>();
        bold.setBold(true);
        QStyleOptionHeader opt;
        opt.initFrom(header);
        opt.section = c;
        opt.text = text;
        opt.fontMetrics = QFontMetrics(bold);
        const int need = std::max(header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header).width(),
                                  opt.fontMetrics.horizontalAdvance(text) +
                                      2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, header));
        if (header->sectionSize(c) < need)
            cut << QStringLiteral("%1: %2 < %3 wide").arg(text).arg(header->sectionSize(c)).arg(need);
    }
    return cut;
}

QStringList CutComboEntries(QComboBox* box) {
    QStringList cut;
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.rect = box->rect();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    for (int i = 0; i < box->count(); ++i)
        if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > field.width())
            cut << QStringLiteral("%1: \"%2\"").arg(Name(box), box->itemText(i));
    return cut;
}

QStringList CoveredTitleBars(QMdiArea* area) {
    QStringList covered;
    QWidget* viewport = area->viewport();
    for (QMdiSubWindow* sub : area->subWindowList()) {
        if (!sub->isVisible()) continue;
        const int y = sub->y() + std::max(2, sub->contentsMargins().top() / 2);
        const int left = std::max(0, sub->x()) + 2;
        const int right = std::min(sub->x() + sub->width(), viewport->width()) - 2;
        if (y < 0 || y >= viewport->height() || left > right) {
            covered << QStringLiteral("%1: its title bar is out of the area (%2,%3)").arg(sub->windowTitle()).arg(sub->x()).arg(y);
            continue;
        }
        for (int x = left; x <= right; x += 8) {
            QWidget* hit = viewport->childAt(x, y);
            while (hit && !qobject_cast<QMdiSubWindow*>(hit)) hit = hit->parentWidget();
            if (hit != sub) {
                covered << QStringLiteral("%1 at %2,%3").arg(sub->windowTitle()).arg(x).arg(y);
                break;
            }
        }
    }
    return covered;
}
