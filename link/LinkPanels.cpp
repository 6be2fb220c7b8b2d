#include "link/LinkPanels.h"

#include "shell/MainWindowServices.h"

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
        // The flood is a gradient with a hard edge at the percentage.
        const double edge = std::min(percent / 100.0, 0.9999);
        panel->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                            "stop:0 #0000c0, stop:%1 #0000c0, stop:%2 transparent); color: #ffffff; }")
                                 .arg(edge)
                                 .arg(edge + 0.0001));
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
