/*
 * Builds a fixed-size About window in the constructor and leaves its label texts and caption to
 * Form_Load. The form is registered by name during static initialisation, and OK only hides it.
 */
#include "shell/frmAbout.h"

#include "app/Strings.h"
#include "platform/events.h"
#include "shell/Artwork.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

using events::TwipsToPixels;

QString AboutVersionText(int major, int minor) {
    // The numbers are joined without padding: 2 and 5 give "2.5", 2 and 10 give "2.10".
    return RS(4, "Version ") + QString::number(major) + QStringLiteral(".") + QString::number(minor);
}

frmAbout::frmAbout() : forms::Form(QStringLiteral("frmAbout"), false) {
    setFixedSize(TwipsToPixels(5730), TwipsToPixels(3900));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    // Set together with the white background, so that a dark system theme does not leave light
    // text on white.
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(AppIcon().pixmap(32, 32));
    // The position is scaled from twips, but the size is in pixels to match the 32 by 32 pixmap.
    image->setGeometry(TwipsToPixels(240), TwipsToPixels(240), 32, 32);
    // In twips. Label 1 holds three lines and ends at 840 + 1080 = 1920, just above the rule at
    // 1980; label 2 starts below it at 2100. Changing one height means checking its neighbours.
    const int tops[4] = {240, 840, 2100, 2640};
    const int heights[4] = {540, 1080, 540, 330};
    for (int i = 0; i < 4; ++i) {
        lbl_[i] = new QLabel(this);
        lbl_[i]->setObjectName(QStringLiteral("Lbl_About_%1").arg(i));
        lbl_[i]->setWordWrap(true);
        lbl_[i]->setGeometry(TwipsToPixels(1080), TwipsToPixels(tops[i]), TwipsToPixels(4400), TwipsToPixels(heights[i]));
    }
    // font() gives a copy, so the bold title needs the setFont below to take effect.
    QFont f = lbl_[0]->font();
    f.setBold(true);
    lbl_[0]->setFont(f);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(TwipsToPixels(240), TwipsToPixels(1980), TwipsToPixels(5250), 2);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Cmd_OK"));
    ok->setDefault(true);
    ok->setGeometry(TwipsToPixels(4200), TwipsToPixels(3240), TwipsToPixels(1215), TwipsToPixels(420));
    connect(ok, &QPushButton::clicked, this, &frmAbout::Cmd_OK_Click);
}

void frmAbout::Form_Load() {
    ++loads_;
    SetCaption(RS(2, "About Korvan TAVINOR"));
    lbl_[0]->setText(RS(3, "Korvan TAVINOR Lighting Control Programming Software"));
    lbl_[1]->setText(AboutVersionText(TAV_VERSION_MAJOR, TAV_VERSION_MINOR) + QStringLiteral("\n") +
                     RS(5, "Copyright (C) Velmar Lighting Controls.") + QStringLiteral("\n") + RS(6, "All rights reserved."));
    lbl_[2]->setText(RS(7, "For technical assistance contact"));
    lbl_[3]->setText(RS(8, "Velmar Technical Support"));
}

// The form stays loaded with its texts.
void frmAbout::Cmd_OK_Click() { Hide(); }

// The variable exists for its initialiser, which hands over a factory; no form is built until that
// factory is called.
static const bool aboutRegistered = [] {
    forms::Forms::Register(QStringLiteral("frmAbout"), [] { return new frmAbout(); });
    return true;
}();
