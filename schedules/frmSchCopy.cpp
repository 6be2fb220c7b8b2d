/*
 * Lets the user copy the events of one of four schedules to another, either by dragging a name
 * from the left list to the right one or by pressing Insert. Both ways end in listCopyTo_DragDrop,
 * which asks for confirmation and then calls CopyScheduleEvents to do the copy through
 * EventsStore. The target is whatever is current in the right list, so the drag code moves that
 * selection before the drop is handled. The event type and copy option are read from the radio
 * buttons only when the copy runs.
 */
#include "schedules/frmSchCopy.h"

#include "platform/jet/jet.h"
#include "platform/keys.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "app/Strings.h"
#include "schedules/EventsStore.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Splits the payload at its first newline: "3\nSpecial 1" gives source 3 and text "Special 1".
// When the format or the newline is missing it returns false and leaves both outputs untouched.
// The format must match what eventFilter writes when it starts a drag.
bool ReadCopyDrag(const QMimeData* data, int& source, QString& text) {
    if (!data || !data->hasFormat(QLatin1String(kScheduleCopyMime))) return false;
    const QString s = QString::fromUtf8(data->data(QLatin1String(kScheduleCopyMime)));
    const int nl = s.indexOf(QLatin1Char('\n'));
    if (nl < 0) return false;
    source = s.left(nl).toInt();
    text = s.mid(nl + 1);
    return true;
}

}  // namespace

// Builds the widgets and their layout; the visible captions are set in Form_Load.
frmSchCopy::frmSchCopy() : forms::Form(QStringLiteral("frmSchCopy"), false) {
    frameFrom = new QGroupBox(this);
    frameTo = new QGroupBox(this);
    frameTypes = new QGroupBox(this);
    frameOptions = new QGroupBox(this);
    listCopyFrom = new QListWidget(frameFrom);
    listCopyFrom->setObjectName(QStringLiteral("listCopyFrom"));
    listCopyTo = new QListWidget(frameTo);
    listCopyTo->setObjectName(QStringLiteral("listCopyTo"));
    listCopyTo->viewport()->setAcceptDrops(true);
    listCopyTo->setAcceptDrops(true);
    const char* names[] = {"Weekday", "Weekend", "Special 1", "Special 2"};
    for (int i = 0; i < 4; ++i) {
        for (QListWidget* list : {listCopyFrom, listCopyTo}) {
            auto* item = new QListWidgetItem(QLatin1String(names[i]), list);
            // The schedule number, 1 to 4, travels with the item, so "Special 1" in row 2 carries
            // 3. The drag payload and the copy use this number, not the row.
            item->setData(Qt::UserRole, i + 1);
        }
    }
    lblSchedule = new QLabel(this);
    lblSchedule->setObjectName(QStringLiteral("lblSchedule"));
    lblSchedule->setTextFormat(Qt::PlainText);
    lblSchedule->hide();
    pnlHelp = new QLabel(this);
    pnlHelp->setObjectName(QStringLiteral("pnlHelp"));
    pnlHelp->setFrameShape(QFrame::Panel);
    pnlHelp->setFrameShadow(QFrame::Sunken);
    pnlHelp->setStyleSheet(QStringLiteral("background: #ffffe1;"));
    pnlHelp->hide();
    // The array index is the value EventTypes returns, so the order here must agree with the
    // captions in Form_Load. Radio buttons exclude each other within one parent, and the separate
    // frames keep types and options as two independent choices.
    for (int i = 0; i < 3; ++i) {
        optCopyType[i] = new QRadioButton(frameTypes);
        optCopyType[i]->setObjectName(QStringLiteral("optCopyType_%1").arg(i));
    }
    for (int i = 0; i < 2; ++i) {
        optCopy[i] = new QRadioButton(frameOptions);
        optCopy[i]->setObjectName(QStringLiteral("optCopy_%1").arg(i));
    }
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setDefault(true);  // Enter presses Done
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    // Key presses arrive at the list itself, while mouse and drag events arrive at its viewport,
    // so the filter is needed on both.
    for (QListWidget* list : {listCopyFrom, listCopyTo}) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        list->setAccessibleDescription(QStringLiteral("Insert copies the schedule chosen in Copy From to the one chosen in Copy To"));
    }

    auto* fromLayout = new QVBoxLayout(frameFrom);
    fromLayout->addWidget(listCopyFrom);
    auto* toLayout = new QVBoxLayout(frameTo);
    toLayout->addWidget(listCopyTo);
    auto* typesLayout = new QVBoxLayout(frameTypes);
    for (auto* o : optCopyType) typesLayout->addWidget(o);
    auto* optionsLayout = new QVBoxLayout(frameOptions);
    for (auto* o : optCopy) optionsLayout->addWidget(o);
    auto* grid = new QGridLayout(this);
    grid->addWidget(frameFrom, 0, 0);
    grid->addWidget(frameTo, 0, 1);
    grid->addWidget(pnlHelp, 1, 0, 1, 2);
    grid->addWidget(frameTypes, 2, 0);
    grid->addWidget(frameOptions, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDone);
    grid->addLayout(buttons, 3, 0, 1, 2);
    listCopyFrom->setMinimumHeight(90);
    listCopyTo->setMinimumHeight(90);
    resize(440, 340);
}

void frmSchCopy::Form_Load() {
    SetCaption(RS(360, "Copy Schedule"));
    frameFrom->setTitle(RS(361, "Copy From"));
    frameTo->setTitle(RS(362, "Copy To"));
    frameTypes->setTitle(RS(363, "Event Types to Copy"));
    optCopyType[0]->setText(RS(364, "Real Time Events Only"));
    optCopyType[1]->setText(RS(365, "Astronomic Events Only"));
    optCopyType[2]->setText(RS(366, "Both"));
    frameOptions->setTitle(RS(367, "Copy Options"));
    optCopy[0]->setText(RS(368, "Delete Existing Events First"));
    optCopy[1]->setText(RS(369, "Append to Existing Events"));
    pnlHelp->setText(RS(371, "Drag to Copy To"));
    cmdDone->setText(RS(901, "&Done"));
}

// Sets the choices back to "Both" and "Delete Existing Events First" on each call, dropping what
// was chosen before.
void frmSchCopy::Form_Activate() {
    optCopyType[2]->setChecked(true);
    optCopy[0]->setChecked(true);
}

// What the copy takes is read from the options as they stand, however they were chosen.
int frmSchCopy::EventTypes() const {
    for (int i = 0; i < 3; ++i)
        if (optCopyType[i]->isChecked()) return i;
    // With no button checked the result is the same as for "Both".
    return 2;
}

// 0 deletes the target's existing events first, 1 appends to them.
int frmSchCopy::CopyOption() const { return optCopy[1]->isChecked() ? 1 : 0; }

void frmSchCopy::cmdDone_Click() { forms::Forms::Unload(this); }

// Shared end of a drop and of the Insert key. The caller must have made the target current in
// listCopyTo; without a current item nothing is asked or copied. The help panel is hidden in every
// case, including after a No.
void frmSchCopy::listCopyTo_DragDrop(int source, const QString& sourceText) {
    QListWidgetItem* target = listCopyTo->currentItem();
    if (target) {
        const int answer = ui::MsgBox(RS(372, "Copy ") + sourceText + RS(373, " to ") + target->text() + QStringLiteral("?"),
                                      ui::vbYesNo);
        if (answer == ui::vbYes) CopyScheduleEvents(source, target->data(Qt::UserRole).toInt());
    }
    pnlHelp->hide();
}

void frmSchCopy::CopyChosen() {
    QListWidgetItem* from = listCopyFrom->currentItem();
    if (!from || !listCopyTo->currentItem()) {
        keys::Beep();
        return;
    }
    listCopyTo_DragDrop(from->data(Qt::UserRole).toInt(), from->text());
}

// Passes the schedule numbers and the current options to the store and reports the outcome. Every
// result except a finished copy returns early, so gSaved is cleared only when events were really
// copied.
void frmSchCopy::CopyScheduleEvents(int source, int target) {
    ui::HourglassScope hourglass;
    EventsStore::CopyOutcome copied = EventsStore::CopyOutcome::NothingToCopy;
    try {
        copied = EventsStore::CopySchedule(gProjectDB, source, target, EventTypes(), CopyOption());
    } catch (const vb::Error& e) {
        ShowRefusal(QStringLiteral("The events could not be copied"), e);  // nothing of the copy was kept
        return;
    } catch (const std::exception& e) {
        ShowRefusal(QStringLiteral("The events could not be copied"), vb::Error(0, QString::fromUtf8(e.what())));
        return;
    }
    if (copied == EventsStore::CopyOutcome::NothingToCopy) {
        ui::MsgBox(RS(374, "No Events To Copy"), ui::vbOKOnly);
        return;
    }
    if (copied == EventsStore::CopyOutcome::PastTheLimit) {  // nothing was copied
        ui::MsgBox(KeptEventsLimitText(QStringLiteral("copied")), ui::vbOKOnly);
        return;
    }
    ui::MsgBox(RS(375, "Event Copy Complete!"), ui::vbOKOnly);
    gSaved = vb::False;
}

bool frmSchCopy::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Enter stays Done's: Insert is the copy's key.
    if ((watched == listCopyFrom || watched == listCopyTo) && type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert && keys::IsInsertKey(key)) {
            CopyChosen();
            return true;
        }
        // Other keys go on to the list, so the arrow keys still move its selection.
        return false;
    }
    if (watched == listCopyFrom->viewport()) {
        if (type == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (QListWidgetItem* item = listCopyFrom->itemAt(me->position().toPoint())) {
                listCopyFrom->setCurrentItem(item);
                pressed_ = true;
                pressPos_ = me->position().toPoint();
            }
            // The press is consumed, so the list does not select by itself; that is why the
            // current item is set above. A press on blank space arms no drag.
            return true;
        }
        if (type == QEvent::MouseMove && pressed_) {
            auto* me = static_cast<QMouseEvent*>(event);
            // Small movements are swallowed until the drag distance is reached. With a distance of
            // 10, a move of 6 across and 3 down (9) does nothing, while 6 and 4 starts the drag.
            if ((me->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return true;
            // Cleared before the drag starts, because the drag takes over the mouse and the
            // release may not reach this filter; a later move would otherwise start a second drag.
            pressed_ = false;
            QListWidgetItem* item = listCopyFrom->currentItem();
            if (!item) return true;
            lblSchedule->setText(item->text());
            lblSchedule->setProperty("Tag", QString::number(item->data(Qt::UserRole).toInt()));
            auto* data = new QMimeData;
            data->setData(QLatin1String(kScheduleCopyMime),
                          (QString::number(item->data(Qt::UserRole).toInt()) + QLatin1Char('\n') + item->text()).toUtf8());
            pnlHelp->show();
            auto* drag = new QDrag(listCopyFrom);
            // The drag takes ownership of the data, so it must not be deleted here.
            drag->setMimeData(data);
            drag->exec(Qt::CopyAction);
            return true;
        }
        if (type == QEvent::MouseButtonRelease) pressed_ = false;
        return false;
    }
    if (watched == listCopyTo->viewport()) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types.
            auto* de = static_cast<QDragMoveEvent*>(event);
            int source = 0;
            QString text;
            if (!ReadCopyDrag(de->mimeData(), source, text)) return false;
            // The selection follows the pointer to show the target. Over blank space the last item
            // stays current and remains the target.
            if (QListWidgetItem* item = listCopyTo->itemAt(de->position().toPoint())) listCopyTo->setCurrentItem(item);
            de->setDropAction(Qt::CopyAction);
            de->accept();
            return true;
        }
        if (type == QEvent::Drop) {
            auto* de = static_cast<QDropEvent*>(event);
            int source = 0;
            QString text;
            if (!ReadCopyDrag(de->mimeData(), source, text)) return false;
            if (QListWidgetItem* item = listCopyTo->itemAt(de->position().toPoint())) listCopyTo->setCurrentItem(item);
            de->setDropAction(Qt::CopyAction);
            // Accepted before the copy is handled, since listCopyTo_DragDrop opens a message box
            // and returns only once it is answered.
            de->accept();
            listCopyTo_DragDrop(source, text);
            return true;
        }
    }
    return forms::Form::eventFilter(watched, event);
}

namespace {
// Registers the form's factory during static initialisation, so it can be created by name. The
// check skips a second registration, and the comma operator turns the Register call into a true
// value for the constant.
[[maybe_unused]] const bool kScheduleCopyRegistered =
    (forms::Forms::IsRegistered(QStringLiteral("frmSchCopy")) ||
     (forms::Forms::Register(QStringLiteral("frmSchCopy"), [] { return new frmSchCopy; }), true));
}  // namespace
