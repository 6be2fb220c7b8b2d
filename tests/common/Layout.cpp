#include "common/Layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>

namespace {

bool Checked(QWidget* w) {
    if (!w->isVisibleTo(w->window())) return false;
    if (auto* l = qobject_cast<QLabel*>(w)) return !l->wordWrap() && !l->text().isEmpty() && l->pixmap().isNull();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return !b->text().isEmpty() && (qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b) ||
                                        qobject_cast<QPushButton*>(b));
    return false;
}

QString Name(QWidget* w) { return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(); }

}  // namespace

QStringList CutTexts(QWidget* window) {
    QStringList cut;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Checked(w)) continue;
        // A push button needs room for its text; the style's least button width is no cut.
        auto* push = qobject_cast<QPushButton*>(w);
        const int need = push ? push->fontMetrics().horizontalAdvance(push->text().remove(QLatin1Char('&'))) + 6
                              : w->sizeHint().width();
        if (w->width() < need) cut << QStringLiteral("%1: %2 < %3 wide").arg(Name(w)).arg(w->width()).arg(need);
        // A visible control beside it that covers part of it (its parent's other children).
        for (QObject* o : w->parentWidget()->children()) {
            auto* other = qobject_cast<QWidget*>(o);
            if (!other || other == w || !other->isVisibleTo(window) || other->isWindow()) continue;
            // Neighbours touching by a pixel or two cover nothing.
            const QRect both = other->geometry().intersected(w->geometry());
            if (both.width() > 2 && both.height() > 2 && !other->geometry().contains(w->geometry()))
                cut << QStringLiteral("%1: covered by %2").arg(Name(w), Name(other));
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
