/*
 * Shows and edits the project's current SysData row through a data control, with eight editable
 * boxes tied by name to its fields. Typing sets dirty_ and resets gSaved; WritePendingEdits then
 * moves changed text into the row when the form is activated, deactivated, unloaded or about to
 * open the location editor. A refresh of the data control outside such a write runs ShowRecord,
 * which fills the boxes unless typed text is still waiting. A refused write leaves dirty_ set, so
 * the text stays on screen and the unload can be held back. The site's location is looked up
 * separately and is display only.
 */
#include "project/frmProjInfo.h"

#include "platform/jet/datacontrol.h"
#include "platform/keys.h"
#include "platform/textcap.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Five pictures of a small globe turning: a meridian that moves across it.
std::vector<QPixmap> MakeGlobeCells() {
    std::vector<QPixmap> cells;
    for (int i = 0; i < 5; ++i) {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 64, 128), 1.5));
        p.setBrush(QColor(170, 210, 240));
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.drawLine(QPointF(2, 16), QPointF(30, 16));
        // The meridian is an ellipse whose width is 28 times a cosine, taken without its sign: for
        // i from 0 to 4 about 28, 22.7, 8.7, 8.7 and 22.7 pixels. It narrows and widens again, so
        // the step from the last cell back to the first does not jump.
        const double w = 28.0 * std::cos(M_PI * i / 5.0);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(16 - std::abs(w) / 2, 2, std::abs(w), 28));
        cells.push_back(pm);
    }
    return cells;
}

// A field that cannot be read comes back as an invalid QVariant instead of an exception, so one
// bad column does not cost the whole location text.
QVariant FieldAt(const jet::Recordset& rs, int index) {
    try {
        return rs.Fields(index).Value();
    } catch (const vb::Error&) {
        return QVariant();
    }
}

}  // namespace

// Two databases take part: the project's Cities row holds the chosen ID and StateID, the catalog
// at citiesPath holds the names. A project row that is missing, has ID 0 or points at a city the
// catalog lacks falls back to the catalog's row with ID 0. A project that is Nothing, or a
// database error, gives an empty string.
QString ProjectLocationText(jet::Database project, const QString& citiesPath) {
    if (project.IsNothing()) return QString();
    try {
        jet::Database cities = ProjectWorkspace().OpenDatabase(citiesPath, false, true);
        const auto userDefined = [&] { return vb::NzStr(cities.Lookup(QStringLiteral("SELECT City FROM Cities WHERE ID = 0"))); };
        jet::Recordset own = project.OpenRecordset(QStringLiteral("Cities"), jet::dbOpenSnapshot);
        QString text;
        if (own.AtEOF()) {
            text = userDefined();
        } else {
            const int id = vb::NzInt(own.Value(QStringLiteral("ID")));
            const int stateId = vb::NzInt(own.Value(QStringLiteral("StateID")));
            if (id == 0) {
                text = userDefined();
            } else {
                // Three of the four columns are called Name, so the values are read by position
                // through FieldAt: 0 is the country, 1 the state, 2 the city.
                jet::Recordset rs = cities.OpenRecordset(
                    QStringLiteral("SELECT Country.Name, State.Name, Cities.City, Timezones.Name FROM Country INNER JOIN "
                                   "(State INNER JOIN (TimeZones INNER JOIN Cities ON TimeZones.ID = Cities.TimezoneID) "
                                   "ON State.ID = Cities.StateID) ON Country.ID = Cities.CountryID WHERE Cities.ID = ") +
                        QString::number(id),
                    jet::dbOpenSnapshot);
                if (rs.AtEOF()) {
                    text = userDefined();
                } else {
                    const QString country = vb::NzStr(FieldAt(rs, 0));
                    const QString state = vb::NzStr(FieldAt(rs, 1));
                    const QString city = vb::NzStr(FieldAt(rs, 2));
                    // The StateID in the project's own row decides whether the state is shown: 0
                    // gives a text such as "Lyon, France", any other value one such as "Austin,
                    // Texas, USA".
                    text = stateId == 0 ? city + QStringLiteral(", ") + country
                                        : city + QStringLiteral(", ") + state + QStringLiteral(", ") + country;
                }
                rs.Close();
            }
        }
        own.Close();
        cities.Close();
        return text;
    } catch (const vb::Error&) {
        return QString();  // no catalog or no location row: nothing to show
    }
}

// Builds the widgets, bindings and connections, but leaves the captions to Form_Load and the field
// values to ShowRecord. The boxes must exist before bindings_ is filled, because the bindings keep
// their pointers.
frmProjInfo::frmProjInfo() : forms::Form(QStringLiteral("frmProjInfo"), true) {
    SetHelpContextID(640);
    dataSysData = new jet::DataControl(QStringLiteral("dataSysData"), this);
    dataSysData->setObjectName(QStringLiteral("dataSysData"));
    dataSysData->SetRecordSource(QStringLiteral("SysData"));

    auto box = [this](const char* name, bool readOnly = false) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(readOnly);
        return edit;
    };
    ProjName = box("ProjName");
    Description = box("Description");
    LastMod = box("LastMod", true);
    txtLocation = box("txtLocation", true);
    ByName = box("ByName");
    ByCompany = box("ByCompany");
    ByAddress = box("ByAddress");
    ForName = box("ForName");
    ForCompany = box("ForCompany");
    ForAddress = box("ForAddress");
    // Labels 0 to 3 belong to the top block, 4 to 6 to the designer and 7 to 9 to the customer.
    // Form_Load, the layout below and FieldCaption all rely on this numbering.
    for (int i = 0; i < 10; ++i) {
        lblProjInfo[i] = new QLabel(this);
        lblProjInfo[i]->setObjectName(QStringLiteral("lblProjInfo_%1").arg(i));
    }
    for (int i = 0; i < 2; ++i) {
        frameDesign[i] = new QGroupBox(this);
        frameDesign[i]->setObjectName(QStringLiteral("frameDesign_%1").arg(i));
    }
    CmdLocate = new QPushButton(this);
    CmdLocate->setObjectName(QStringLiteral("CmdLocate"));
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);  // Enter in a box is OK
    imgPic = new QLabel(this);
    imgPic->setObjectName(QStringLiteral("imgPic"));
    // Tag holds the number of the globe cell on show, 1 to 5; 0 stands for none shown yet.
    imgPic->setProperty("Tag", QStringLiteral("0"));
    imgPic->setFixedSize(32, 32);
    picClip = MakeGlobeCells();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The first cell appears after one second; Timer1_Timer then shortens the interval to half a
    // second.
    Timer1->setInterval(1000);

    // This table drives the filling, the length limits and the writing, so a box added here takes
    // part in all three. FieldCaption picks its labels box by box and needs its own case for a new
    // one. LastMod and txtLocation are left out because the user cannot edit them.
    bindings_ = {{ProjName, "ProjName"},   {Description, "Description"}, {ByName, "DesignBy"},
                 {ByCompany, "CompanyBy"}, {ByAddress, "AddressBy"},     {ForName, "DesignFor"},
                 {ForCompany, "CompanyFor"}, {ForAddress, "AddressFor"}};
    for (const Binding& b : bindings_) {
        b.box->installEventFilter(this);
        // textEdited fires for changes by the user and not for setText, so filling the boxes in
        // ShowRecord does not mark them as edited.
        connect(b.box, &QLineEdit::textEdited, this, [this] {
            dirty_ = true;
            gSaved = vb::False;
        });
    }

    // Layout: the project's identity on top, the two people side by side, the buttons below.
    auto* top = new QGridLayout;
    top->addWidget(lblProjInfo[0], 0, 0);
    top->addWidget(ProjName, 0, 1);
    top->addWidget(imgPic, 0, 2, 2, 1, Qt::AlignCenter);
    top->addWidget(lblProjInfo[1], 1, 0);
    top->addWidget(txtLocation, 1, 1);
    top->addWidget(lblProjInfo[2], 2, 0);
    top->addWidget(LastMod, 2, 1);
    top->addWidget(lblProjInfo[3], 3, 0);
    top->addWidget(Description, 3, 1, 1, 2);
    // Uses three consecutive labels starting at firstLabel: with 4, the rows take labels 4, 5 and
    // 6.
    auto person = [this](int frame, int firstLabel, QLineEdit* name, QLineEdit* company, QLineEdit* address) {
        auto* grid = new QGridLayout(frameDesign[frame]);
        grid->addWidget(lblProjInfo[firstLabel], 0, 0);
        grid->addWidget(name, 0, 1);
        grid->addWidget(lblProjInfo[firstLabel + 1], 1, 0);
        grid->addWidget(company, 1, 1);
        grid->addWidget(lblProjInfo[firstLabel + 2], 2, 0);
        grid->addWidget(address, 2, 1);
    };
    // Each label names the box beside it for a screen reader.
    const std::pair<QLabel*, QLineEdit*> named[] = {{lblProjInfo[0], ProjName},  {lblProjInfo[1], txtLocation},
                                                    {lblProjInfo[2], LastMod},   {lblProjInfo[3], Description},
                                                    {lblProjInfo[4], ByName},    {lblProjInfo[5], ByCompany},
                                                    {lblProjInfo[6], ByAddress}, {lblProjInfo[7], ForName},
                                                    {lblProjInfo[8], ForCompany}, {lblProjInfo[9], ForAddress}};
    for (const auto& [label, box] : named) label->setBuddy(box);
    person(0, 4, ByName, ByCompany, ByAddress);
    person(1, 7, ForName, ForCompany, ForAddress);
    auto* people = new QHBoxLayout;
    people->addWidget(frameDesign[0]);
    people->addWidget(frameDesign[1]);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdLocate);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(people);
    layout->addLayout(buttons);
    resize(560, 330);

    // WritePendingEdits may refresh the control itself; writing_ keeps ShowRecord from running in
    // the middle of that write.
    connect(dataSysData, &jet::DataControl::refreshed, this, [this] {
        if (!writing_) ShowRecord();
    });
    connect(CmdLocate, &QPushButton::clicked, this, [this] { CmdLocate_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void frmProjInfo::Form_Load() {
    SetCaption(RS(330, QStringLiteral("Project Information")));
    const struct {
        int label;
        int id;
        const char* text;
    } labels[] = {{0, 331, "Project Name:"}, {1, 332, "Location:"}, {2, 333, "Last Modified:"}, {3, 334, "Description:"},
                  {4, 337, "Name:"},         {5, 338, "Company:"},  {6, 339, "Address:"},       {7, 337, "Name:"},
                  {8, 338, "Company:"},      {9, 339, "Address:"}};
    // The two person blocks share the text numbers 337 to 339, so their labels read alike and only
    // the frame titles tell them apart.
    for (const auto& l : labels) lblProjInfo[l.label]->setText(RS(l.id, QLatin1String(l.text)));
    frameDesign[0]->setTitle(RS(335, QStringLiteral("Design By:")));
    frameDesign[1]->setTitle(RS(336, QStringLiteral("Design For:")));
    CmdLocate->setText(RS(340, QStringLiteral("Set &Location")));
    cmdOK->setText(RS(900, QStringLiteral("&OK")));
    Timer1->start();
}

// Without a row, or for a field that raises an error, the value is an empty string, so a box with
// no unsaved typing is emptied rather than left with earlier text.
void frmProjInfo::ShowRecord() {
    const jet::Recordset rs = dataSysData->Recordset();
    const bool hasRow = !rs.IsNothing() && !rs.AtEOF();
    auto value = [&](const char* field) {
        if (!hasRow) return QString();
        try {
            return vb::NzStr(rs.Value(QLatin1String(field)));
        } catch (const vb::Error&) {
            return QString();
        }
    };
    for (Binding& b : bindings_) {
        // A box takes no more characters than its field: what it shows is what can be stored.
        int size = 0;
        if (hasRow) {
            try {
                size = rs.Fields(QLatin1String(b.field)).Size();
            } catch (const vb::Error&) {
            }
        }
        // The limit is set again only when the field's size differs from the one applied last. A
        // size of 0, from a missing row or a failed look-up, leaves the present limit alone.
        if (size > 0 && size != b.cap) {
            textcap::CapLineEdit(b.box, size);
            b.cap = size;
        }
        // Text whose write was refused stays on screen: the user still has it to save.
        if (!dirty_) b.box->setText(value(b.field));
    }
    LastMod->setText(value("LastModified"));
}

// Builds the name a refusal message uses from the captions on screen, without "&" and ":".
// ByCompany is in frame 0 with first label 4 and row 1, so the title of frame 0 and label 5 give
// "Design By Company" with the default texts; ForAddress takes label 7 + 2 = 9.
QString frmProjInfo::FieldCaption(const Binding& b) const {
    const auto plain = [](QString t) { return t.remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed(); };
    const auto label = [&](int i) { return plain(lblProjInfo[i]->text()); };
    if (b.box == ProjName) return label(0);
    if (b.box == Description) return label(3);
    const int frame = (b.box == ForName || b.box == ForCompany || b.box == ForAddress) ? 1 : 0;
    const int first = frame == 0 ? 4 : 7;
    const int row = (b.box == ByName || b.box == ForName) ? 0 : (b.box == ByCompany || b.box == ForCompany) ? 1 : 2;
    return plain(frameDesign[frame]->title()) + QLatin1Char(' ') + label(first + row);
}

// Compares the boxes with the row twice: first to name the changes for a possible message, then,
// between Edit and Update, to store them. dirty_ is reset only after Update has returned. With no
// row and no database name there is nowhere to write, so it ends without a message and dirty_
// stays set.
void frmProjInfo::WritePendingEdits() {
    if (!dirty_) return;
    writing_ = true;
    QStringList changed;  // "<caption> "<text>"" of each box whose text is not in the row
    QStringList pending;
    // The texts of all the bound boxes go to refusal_ as the mark by which it knows a repeat of
    // the same refused write.
    for (const Binding& b : bindings_) pending << b.box->text();
    jet::Recordset rs;
    try {
        // A control that has a database but no recordset yet is refreshed first, so that the typed
        // text has a row to go to.
        if (dataSysData->Recordset().IsNothing() && !dataSysData->DatabaseName().isEmpty()) dataSysData->Refresh();
        rs = dataSysData->Recordset();
        if (!rs.IsNothing() && !rs.AtEOF()) {
            // This list is finished before Edit, so a refusal by Edit, SetValue or Update can
            // still name the boxes concerned.
            for (const Binding& b : bindings_) {
                if (vb::NzStr(rs.Value(QLatin1String(b.field))) == b.box->text()) continue;
                const QString text = b.box->text();
                // The cut is for the message only: a text of 60 characters is shown as its first
                // 40 and an ellipsis, while the row is given the full text.
                const QString shown = textcap::CharacterCount(text) > 40 ? textcap::LeftCharacters(text, 40) + QChar(0x2026) : text;
                changed << QStringLiteral("%1 \"%2\"").arg(FieldCaption(b), shown);
            }
            // Only the boxes that changed; an emptied box stores Null, as a bound box does.
            rs.Edit();
            for (const Binding& b : bindings_) {
                const QString field = QLatin1String(b.field);
                if (vb::NzStr(rs.Value(field)) == b.box->text()) continue;
                rs.SetValue(field, b.box->text().isEmpty() ? QVariant() : QVariant(b.box->text()));
            }
            rs.Update();
            dirty_ = false;
            // After a write that worked, the earlier refusal is forgotten, so a new one is told
            // even if the texts are the same.
            refusal_.Clear();
        } else if (!dataSysData->DatabaseName().isEmpty()) {
            // Caught by the handler just below, so a missing row is reported in the same way as a
            // refused write and dirty_ stays set.
            throw vb::Error(jet::errNoCurrentRecord, QStringLiteral("The project file holds no project information row"));
        }
    } catch (const vb::Error& e) {
        // Gives up the edit begun by Edit if the error came before Update had finished it.
        rs.CancelPendingEdit();
        // The text stays in the boxes and the project counts as unsaved, so a save does not call
        // it saved and Exit asks. The same refusal is told once, not at every window switch.
        refusal_.Tell(pending,
                      changed.isEmpty() ? QStringLiteral("The project information")
                                        : QStringLiteral("The project information (%1)").arg(changed.join(QStringLiteral(", "))),
                      e);
    }
    // Reached after a successful write and after a refusal alike, so later refreshes fill the
    // boxes again.
    writing_ = false;
}

// The write comes before the refresh, so the refresh reads a row that already holds the typed
// text. The location is worked out anew on each activation, which picks up a place changed
// elsewhere once the user comes back to this form.
void frmProjInfo::Form_Activate() {
    gActiveForm = QStringLiteral("frmProjInfo");
    WritePendingEdits();
    try {
        if (!dataSysData->DatabaseName().isEmpty()) dataSysData->Refresh();
    } catch (const vb::Error&) {
    }
    txtLocation->setText(ProjectLocationText(gProjectDB, AppFile(QStringLiteral("CITIES.MDB"))));
}

void frmProjInfo::Form_Deactivate() { WritePendingEdits(); }

void frmProjInfo::CmdLocate_Click() {
    // Typed text is stored before the focus moves to another editor.
    WritePendingEdits();
    ui::SetMousePointer(ui::vbHourglass);
    forms::Form* location = forms::Forms::Get(QStringLiteral("frmLocation"));
    if (!location) {
        // The pointer is restored before the message, so the user does not face the box under an
        // hourglass.
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox(QStringLiteral("The location editor is not available in this version of the program."),
                   ui::vbOKOnly + ui::vbInformation);
        return;
    }
    location->Show(forms::vbModeless);
    location->setFocus();
    // An editor that was already open may be minimized; showing it and giving it the focus is
    // followed by a return to normal size.
    if (location->GetWindowState() == forms::vbMinimized) location->SetWindowState(forms::vbNormal);
    ui::SetMousePointer(ui::vbDefault);
}

// BeginUserAction comes before the unload, and Form_QueryUnload makes the same call for the
// window's close box, so both ways of closing by hand are treated alike. Storing the text is left
// to Form_Unload.
void frmProjInfo::cmdOK_Click() {
    BeginUserAction();
    forms::Forms::Unload(this);
}

void frmProjInfo::Timer1_Timer() {
    Timer1->stop();
    Timer1->setInterval(500);
    // Steps through 1 to 5 and round again: 0 becomes 1, 4 becomes 5, and 5 % 5 + 1 gives 1. The
    // vector counts from 0, hence tag - 1 below.
    const int tag = imgPic->property("Tag").toString().toInt() % 5 + 1;
    imgPic->setProperty("Tag", QString::number(tag));
    imgPic->setPixmap(picClip[static_cast<size_t>(tag - 1)]);
    Timer1->start();
}

void frmProjInfo::Form_QueryUnload(int& cancel, int unloadMode) {
    cancel = 0;
    if (unloadMode == forms::vbFormControlMenu) BeginUserAction();
}

void frmProjInfo::Form_Unload(int& cancel) {
    // What was typed goes into the working copy before the form lets go of it (a save that keeps the
    // form open relies on this too). Text it could not store keeps the form open.
    WritePendingEdits();
    cancel = EditorUnloadCancel(dirty_);
    // A refused unload returns here with the data control open and the timer running. With
    // gKeepFormsOpen set, the control is closed and the timer stopped even though cancel is not
    // zero.
    if (cancel && !gKeepFormsOpen) return;  // still at work on the same working copy
    try {
        dataSysData->Close();
    } catch (const vb::Error&) {
    }
    Timer1->stop();
}

// Sees the keys of the bound boxes before the boxes do. gSaved is reset even if the box then takes
// no character, for example because it is full; pasted or deleted text is covered by textEdited.
// The key then goes on to the base class filter, whose answer decides whether it reaches the box.
bool frmProjInfo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // A typed character marks the project changed; Tab, Ctrl+C and the like change nothing.
        if (!keys::TypedCharacter(static_cast<QKeyEvent*>(event)).isNull()) gSaved = vb::False;
    }
    return forms::Form::eventFilter(watched, event);
}

// Registers a factory rather than a form, and the static flag makes any later call return at once.
void RegisterProjectForms() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    forms::Forms::Register(QStringLiteral("frmProjInfo"), [] { return new frmProjInfo; });
}
