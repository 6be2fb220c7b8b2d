/*
 * Shows a small dialog that offers panel addresses 1 to 16 and, on OK, puts the chosen one in a
 * global and unloads itself. The form is registered by name during static initialization, so it
 * can be created without naming its class.
 */
#include "readback/frmPnlPower.h"

#include "readback/PanelReadBack.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmPnlPower::frmPnlPower() : forms::Form(QStringLiteral("frmPnlPower"), false) {
    setWindowFlag(Qt::Dialog);
    SetCaption(QStringLiteral("Power Panel Address"));
    auto* root = new QVBoxLayout(this);
    pnlPower = new QLabel(QStringLiteral("Select the highest Power Panel address to retrieve load schedule information from."), this);
    pnlPower->setObjectName(QStringLiteral("pnlPower"));
    pnlPower->setWordWrap(true);
    pnlPower->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    cmbAddress = new QComboBox(this);
    cmbAddress->setObjectName(QStringLiteral("cmbAddress"));
    pnlPower->setBuddy(cmbAddress);
    for (int i = 1; i <= 16; ++i) cmbAddress->addItem(QString::number(i));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    root->addWidget(pnlPower);
    auto* row = new QHBoxLayout;
    row->addWidget(cmbAddress);
    row->addWidget(cmdOK);
    root->addLayout(row);
    setTabOrder(cmbAddress, cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

void frmPnlPower::Form_Activate() {
    pnlPower->setVisible(true);
    // Keeps a choice already made. Without a selection the text would be empty and convert to 0,
    // which is no panel address.
    if (cmbAddress->currentIndex() < 0) cmbAddress->setCurrentIndex(0);
}

void frmPnlPower::cmdOK_Click() {
    // Stored before the unload, so the combo box is still there to be read.
    gHighestPanelAddress = cmbAddress->currentText().toInt();
    forms::Forms::Unload(this);
}

namespace {
// The constant exists only for its initializer: the comma expression runs the registration and
// then yields true.
[[maybe_unused]] const bool kPnlPowerRegistered =
    (forms::Forms::Register(QStringLiteral("frmPnlPower"), [] { return new frmPnlPower; }), true);
}
