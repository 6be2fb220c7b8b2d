/*
 * Builds the frame that the wizard's pages share, a body layout above a row of four buttons, and
 * carries out the moves between pages. A click goes to the concrete page's cmdButton_Click, which
 * stores the answers and then calls on GoTo, GoBack, CancelPage or FinishPage. Pages find each
 * other by form name: GoTo can push the name of the page it leaves, and GoBack pops a name into
 * gWizardCurrentPage and shows that form. The close box ends in the same handler as Cancel, one
 * turn of the event loop later. WizardPicture paints the pages' images in code.
 */
#include "wizard/WizardPage.h"

#include "app/GenericSupport.h"
#include "app/MainWindowServices.h"
#include "app/Strings.h"
#include "platform/events.h"
#include "wizard/ProjectBuild.h"
#include "wizard/WhizModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// A twip is 1/1440 inch, so at 96 pixels to the inch one pixel is 15 twips.
constexpr int kTwipsPerPixel = 15;
}

WizardPage::WizardPage(const QString& name, int buttonsLeftTwips) : forms::Form(name, false, MainWindowWidget()) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* outer = new QVBoxLayout(this);
    body = new QVBoxLayout;
    outer->addLayout(body, 1);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("buttonBar"));
    // Cancel, then Back and Next side by side as a pair, then Finish: the designed row's gaps, kept
    // between buttons wider than designed so that none covers its neighbour.
    const int gaps[4] = {0, 10, 2, 12};
    // Integer division drops the fraction: 950 / 15 gives 63, so a button is 75 wide and 26 high.
    // With buttonsLeftTwips 2205 the buttons start at x = 137, 222, 299 and 386, and x ends at
    // 461.
    const int w = 950 / kTwipsPerPixel + 12, h = 300 / kTwipsPerPixel + 6;
    bar->setFixedHeight(h + 4);
    int x = buttonsLeftTwips / kTwipsPerPixel - 10;
    for (int i = 0; i < 4; ++i) {
        cmdButton[i] = new QPushButton(bar);
        cmdButton[i]->setObjectName(QStringLiteral("cmdButton_%1").arg(i));
        x += gaps[i];
        cmdButton[i]->setGeometry(x, 2, w, h);
        x += w;
        connect(cmdButton[i], &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
    }
    cmdButton[2]->setDefault(true);
    forms::SetCancelButton(cmdButton[0]);  // Escape presses Cancel
    outer->addWidget(bar);
    // Enter is the window's: it presses the focused button, else Next (an open list keeps it to
    // choose its entry).
    // The row and the window's margins on both sides.
    const QMargins m = outer->contentsMargins();
    // For 2205 the first width is 481 and the second 471 plus the margins, so margins of more than
    // 10 in total let the row decide.
    setFixedSize(std::max((buttonsLeftTwips + 3165 + 950 + 300) / kTwipsPerPixel + 40, x + 10 + m.left() + m.right()), 300);
}

void WizardPage::SetButtonCaptions() {
    cmdButton[0]->setText(RS(902, "&Cancel"));
    cmdButton[1]->setText(RS(907, "< &Back"));
    cmdButton[2]->setText(RS(908, "&Next >"));
    cmdButton[3]->setText(RS(909, "&Finish"));
}

void WizardPage::Form_QueryUnload(int& cancel, int unloadMode) {
    // Other unload modes leave cancel as it came, so an Unload made by code, such as the one in
    // GoTo, is not held up here.
    if (unloadMode != forms::vbFormControlMenu) return;
    // The close box is the page's Cancel (which may refuse, as the unit page does for a unit that
    // does not fit): the page stays until Cancel itself takes it down.
    cancel = 1;
    QPointer<WizardPage> self(this);
    // Cancel waits until the close request has returned, because it hides or unloads the very page
    // being asked. The page may be gone or unloaded by then, hence both tests.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->IsUnloaded()) self->cmdButton_Click(0);
    });
}

void WizardPage::GoTo(const QString& next, bool unloadSelf, bool push) {
    if (unloadSelf) forms::Forms::Unload(this);
    else Hide();
    // FormName is read after the page may have been unloaded, so Unload must leave the object
    // alive until this call is over.
    if (push) PushWizardPage(FormName());
    if (forms::Form* page = forms::Forms::Get(next)) {
        CenterForm(page);
        page->Show();
    }
}

void WizardPage::GoBack(bool center) {
    Hide();
    gWizardCurrentPage = PopWizardPage();
    if (gWizardCurrentPage.isEmpty()) return;
    if (forms::Form* page = forms::Forms::Get(gWizardCurrentPage)) {
        if (center) CenterForm(page);
        page->Show();
    }
}

void WizardPage::CancelPage() {
    Hide();
    CancelWizard();
}

void WizardPage::FinishPage(bool unloadSelf) {
    if (unloadSelf) forms::Forms::Unload(this);
    else Hide();
    CreateProjectFromWizard();
}

QLabel* WizardPage::Picture(const char* objectName, const QPixmap& pixmap) {
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(objectName));
    label->setPixmap(pixmap);
    label->setFixedSize(pixmap.size());
    return label;
}

QPixmap WizardPicture(const QString& kind) {
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 48, 112);
    p.setPen(QPen(ink, 2));
    if (kind == QLatin1String("clock")) {
        p.setBrush(QColor(250, 250, 235));
        p.drawEllipse(QRectF(6, 6, 52, 52));
        for (int i = 0; i < 12; ++i) {
            const double t = i * M_PI / 6;
            // With i = 0 the mark runs from (54, 32) to (57, 32), just inside the dial's edge at x
            // = 58. Since y grows downwards, i = 3 is the mark at the bottom.
            p.drawLine(QPointF(32 + 22 * std::cos(t), 32 + 22 * std::sin(t)), QPointF(32 + 25 * std::cos(t), 32 + 25 * std::sin(t)));
        }
        p.drawLine(QPointF(32, 32), QPointF(32, 14));
        p.drawLine(QPointF(32, 32), QPointF(45, 38));
    } else if (kind == QLatin1String("sun")) {
        p.setBrush(QColor(255, 200, 40));
        p.drawEllipse(QRectF(18, 18, 28, 28));
        for (int i = 0; i < 8; ++i) {
            const double t = i * M_PI / 4;
            p.drawLine(QPointF(32 + 18 * std::cos(t), 32 + 18 * std::sin(t)), QPointF(32 + 28 * std::cos(t), 32 + 28 * std::sin(t)));
        }
    } else if (kind == QLatin1String("globe")) {
        p.setBrush(QColor(170, 210, 240));
        p.drawEllipse(QRectF(6, 6, 52, 52));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(22, 6, 20, 52));
        p.drawLine(QPointF(6, 32), QPointF(58, 32));
        p.drawLine(QPointF(11, 19), QPointF(53, 19));
        p.drawLine(QPointF(11, 45), QPointF(53, 45));
    } else if (kind == QLatin1String("scenes") || kind == QLatin1String("sequence")) {
        const QColor colours[3] = {QColor(255, 220, 120), QColor(255, 170, 80), QColor(200, 110, 60)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colours[i]);
            p.drawRect(QRectF(4 + i * 12, 8 + i * 12, 30, 30));
        }
        if (kind == QLatin1String("sequence")) p.drawLine(QPointF(8, 58), QPointF(58, 58));
    } else if (kind == QLatin1String("unit") || kind == QLatin1String("panel")) {
        p.setBrush(QColor(220, 220, 225));
        p.drawRoundedRect(QRectF(10, 4, 44, 56), 4, 4);
        const int rows = kind == QLatin1String("panel") ? 6 : 4;
        for (int i = 0; i < rows; ++i) {
            p.setBrush(kind == QLatin1String("panel") ? QColor(90, 90, 90) : QColor(60, 160, 60));
            // Both kinds fill the same height: six rows are 8 apart and 5 high, four rows are 12
            // apart and 9 high, and either way the last one ends at y = 55.
            p.drawRect(QRectF(16, 10 + i * (48.0 / rows), 32, 48.0 / rows - 3));
        }
    } else {  // remote: a wallstation with buttons
        p.setBrush(QColor(245, 245, 245));
        p.drawRoundedRect(QRectF(16, 4, 32, 56), 4, 4);
        p.setBrush(QColor(180, 180, 190));
        for (int i = 0; i < 4; ++i) p.drawRect(QRectF(22, 10 + i * 12, 20, 8));
    }
    return pm;
}
