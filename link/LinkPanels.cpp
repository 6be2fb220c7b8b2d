#include "link/LinkPanels.h"

#include "app/MainWindowServices.h"

#include <QLabel>
#include <QTimer>
#include <algorithm>

QLabel* LinkPanel(const char* name) {
    QWidget* main = MainWindowWidget();
    return main ? main->findChild<QLabel*>(QLatin1String(name)) : nullptr;
}

QTimer* ClockTimer() {
    QWidget* main = MainWindowWidget();
    return main ? main->findChild<QTimer*>(QStringLiteral("timerTime")) : nullptr;
}

void SetPanelText(const char* name, const QString& text) {
    if (QLabel* l = LinkPanel(name)) {
        l->setText(text);
        if (FloodType(l) != 0) SetFlood(l, FloodType(l), FloodPercent(l));  // the text's colours follow it
        // The panels beside the message widen to their texts; the bar is laid out again.
        if (qstrcmp(name, "pnlStatus") != 0) LayoutMainStatusBar();
        l->repaint();
    }
}

QString PanelText(const char* name) {
    QLabel* l = LinkPanel(name);
    return l ? l->text() : QString();
}

void ShowPanel(const char* name) {
    if (QLabel* l = LinkPanel(name)) {
        l->show();
        LayoutMainStatusBar();
    }
}

void SetFlood(QLabel* panel, int floodType, double percent) {
    if (!panel) return;
    percent = std::clamp(percent, 0.0, 100.0);
    panel->setProperty("FloodType", floodType);
    panel->setProperty("FloodPercent", percent);
    if (floodType == 0 || percent <= 0.0) {
        panel->setStyleSheet(QString());
    } else {
        // The flood is a gradient with a hard edge at the percentage of the panel's width. The text is
        // light over the flood and dark beyond it, so all of it stays readable; its gradient runs
        // across the text itself, so the edge is placed where the flood's edge crosses the text.
        const double edge = std::min(percent / 100.0, 0.9999);
        const QRect box = panel->contentsRect();
        const int textWidth = std::max(1, panel->fontMetrics().horizontalAdvance(panel->text()));
        int textLeft = box.left();
        if (panel->alignment() & Qt::AlignHCenter) textLeft = box.left() + (box.width() - textWidth) / 2;
        else if (panel->alignment() & Qt::AlignRight) textLeft = box.right() + 1 - textWidth;
        const double textEdge = std::clamp((edge * panel->width() - textLeft) / textWidth, 0.0, 0.9999);
        panel->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                            "stop:0 #0000c0, stop:%1 #0000c0, stop:%2 transparent); "
                                            "color: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                            "stop:0 #ffffff, stop:%3 #ffffff, stop:%4 #000000); }")
                                 .arg(edge)
                                 .arg(edge + 0.0001)
                                 .arg(textEdge)
                                 .arg(textEdge + 0.0001));
    }
    panel->repaint();
}

double FloodPercent(const QLabel* panel) { return panel ? panel->property("FloodPercent").toDouble() : 0.0; }
int FloodType(const QLabel* panel) { return panel ? panel->property("FloodType").toInt() : 0; }

void SetPanelFlood(const char* name, int floodType, double percent) { SetFlood(LinkPanel(name), floodType, percent); }

void LayoutLinkPanels() { LayoutMainStatusBar(); }

void RestartClockTimer() {
    if (QTimer* t = ClockTimer()) {
        t->stop();
        t->setInterval(1000);
        t->start();
    }
}
