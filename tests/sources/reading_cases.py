"""The reading on its own cases: a source that spells each guarded thing in the ways a spelling could
escape a text pattern, read as a source of the program (with a product translation unit's flags),
and what each matcher must find in it. Then the checks on a reading that found nothing: they fail.
"""

import collections
import os

import reading

CASE_FILE = "shell/ReadingCases.cpp"  # read as though it stood there; it is never written

CASE = r'''
#include "app/FileActions.h"
#include "app/Globals.h"
#include "project/QTVKPX.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/ui.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDrag>
#include <QErrorMessage>
#include <QEvent>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSettings>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>

#define PRESSED QEvent::MouseButtonPress

class GridView : public QTableView {};
using Enumerated = QEvent::Type;

class Pad : public QWidget {
public:
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Type::MouseButtonDblClick) return true;
        if (e->type() == PRESSED) return true;
        if (e->type() == QEvent::MouseButtonPress && e->spontaneous()) return true;
        if (e->type() == Enumerated::Wheel) return true;
        if (e->type() == QEvent::KeyPress) return false;
        if (dynamic_cast<QMouseEvent*>(e)) return true;
        switch (e->type()) {
        case QEvent::ContextMenu: return true;
        default: return false;
        }
    }
};
void Pad::mouseReleaseEvent(QMouseEvent*) {}

void Wire(GridView* grid, QListWidget* list, QPushButton* button, QHeaderView* heads, QWidget* w) {
    QObject::connect(grid, &GridView::doubleClicked, grid, [] {});
    QObject::connect(list, &QListWidget::itemClicked, list, [] {});
    QObject::connect(heads, SIGNAL(sectionPressed(int)), heads, SLOT(update()));
    QObject::disconnect(heads, &QHeaderView::sectionEntered, nullptr, nullptr);
    QObject::connect(button, &QPushButton::clicked, button, [] {});
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* drag = new QDrag(w);
    (void)drag;
}

#include "app/UserLocale.h"

#include <QCollator>
#include <QGuiApplication>
#include <QInputMethod>
#include <QProcessEnvironment>
#include <QValidator>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

#define READ_NUMBER std::strtod
#define DESKTOP_FORMAT "%L1"
using std::stod;
using SystemLocale = QLocale (*)();

double CLibraryLocales(const char* text, std::tm* when) {
    std::setlocale(LC_NUMERIC, "");
    std::locale::global(std::locale(""));
    const std::locale named("de_DE.UTF-8");
    double value = std::strtod(text, nullptr) + strtof(text, nullptr) + std::strtold(text, nullptr) + std::atof(text);
    value += stod(std::string(text)) + std::stof(std::string(text)) + READ_NUMBER(text, nullptr);
    double (*later)(const char*, char**) = &std::strtod;
    std::sscanf(text, "%lf", &value);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::snprintf(buffer, sizeof buffer, "%'d", 1000);
    std::snprintf(buffer, sizeof buffer, "%d %s %%f", 3, text);
    std::snprintf(buffer, sizeof buffer, value > 1 ? "%d" : "%.1f", int(value));
    const char* format = text;
    std::snprintf(buffer, sizeof buffer, format, value);
    std::strftime(buffer, sizeof buffer, "%x", when);
    std::ostringstream out;
    out << std::put_time(when, "%c");
    std::string shown = std::to_string(value) + std::to_string(3) + std::getenv("LANG") + std::getenv("HOME");
    (void)named;
    return value + later(text, nullptr) + double(shown.size()) + std::strtol(text, nullptr, 10);
}

QString QtLocales(double v, QWidget* w, const QValidator* validator) {
    QString text = QStringLiteral("%L1").arg(v) + QString::fromLatin1(DESKTOP_FORMAT).arg(v);
    text += w->locale().toString(v) + validator->locale().name() + QGuiApplication::inputMethod()->locale().name();
    text += QLocale(qgetenv("LANG")).toString(v) + QLocale(QStringLiteral("fa_IR")).name();
    SystemLocale desktop = &QLocale::system;
    text += desktop().name();
    QLocale::setDefault(QLocale::c());
    text += qEnvironmentVariable("LC_ALL") + qEnvironmentVariable("HOME");
    text += QProcessEnvironment::systemEnvironment().value(QStringLiteral("LC_NUMERIC"));
    QCollator order;
    (void)order.compare(text, QStringLiteral("a"));
    (void)QString::localeAwareCompare(text, QStringLiteral("b"));
    // Not the desktop's: the door, a locale chosen by its language, the C locale, one copied, a
    // locale's own collation, and a number formatted without %L.
    const QLocale chosen = UserLocale();
    const QLocale copied(chosen);
    text += chosen.toString(v) + QLocale(QLocale::Persian, QLocale::Iran).toString(v) + QLocale::c().toString(v);
    text += copied.collation().name() + QStringLiteral("%1 %L").arg(v) + QString::number(v);
    return text;
}

QString Locales() {
    QLocale one;
    const QLocale two{};
    using Alias = QLocale;
    const Alias three;
    QString text = QLocale().toString(1.5) + QLocale::system().name() + one.name() + two.name() + three.name();
    text += QLocale::c().toString(2.5) + QLocale(QLocale::German).toString(3.5);
    return text;
}

void Writes(const QString& path, QIODevice::OpenMode mode) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.open(QFile::Append | QFile::Text);
    f.open(mode);
    f.open(QIODevice::ReadOnly | QIODevice::Text);
    QIODevice* device = &f;
    device->open(QIODevice::ReadWrite);
    QSaveFile save(path);
    std::ofstream out("x");
    std::ifstream in("x");
    std::fclose(std::fopen("x", "w"));
    std::fclose(std::fopen("x", "r"));
    ::open("x", O_WRONLY | O_CREAT, 0644);
    ::open("x", O_RDONLY | O_CLOEXEC);
    std::rename("a", "b");
    QFile::rename(QStringLiteral("a"), QStringLiteral("b"));
    std::filesystem::rename("a", "b");
    QFile fresh;
    files::PutInPlace(files::CreateBeside(path, fresh), path);
}

#define ASK ui::MsgBox
namespace asking = ui;

void Prompts(ui::CommonDialog& dialog) {
    ui::MsgBox(QStringLiteral("a"));
    using ui::MsgBox;
    MsgBox(QStringLiteral("b"), ui::vbYesNo);
    ASK(QStringLiteral("c"));
    asking::MsgBox(QStringLiteral("d"));
    int (*later)(const QString&, int, const QString&) = &ui::MsgBox;
    later(QStringLiteral("e"), 0, QString());
    (void)ui::InputBox(QStringLiteral("f"));
    dialog.ShowSave();
    ui::CommonDialog* other = &dialog;
    other->ShowOpen();
}

void Modes(bool online) {
    gOnline = -1;
    gOnline = online ? -1 : 0;
    gOnline = 0;
}

// Qt's own dialogs and questions, each a prompt; a plain widget shown is none.
void QtPrompts(QWidget* parent) {
    QMessageBox::question(parent, QStringLiteral("t"), QStringLiteral("q"));
    bool ok = false;
    (void)QInputDialog::getText(parent, QStringLiteral("t"), QStringLiteral("l"), QLineEdit::Normal, QString(), &ok);
    QProgressDialog progress(parent);
    progress.exec();
    QErrorMessage error(parent);
    error.showMessage(QStringLiteral("e"));
    QDialog plain(parent);
    plain.exec();
    plain.open();
    auto* box = new QMessageBox(parent);
    box->show();
    int (QDialog::*run)() = &QDialog::exec;
    (plain.*run)();
    QWidget window;
    window.show();
}

// Files written however the writer is reached, and what only reads.
// Files written: those that may make a new file, and those that only write one that is there.
void Creates(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    ::open("x", O_RDWR | O_CLOEXEC);
    std::filesystem::copy_file("a", "b");
}

void MoreWrites(const QString& path) {
    std::filesystem::create_hard_link("a", "b");
    std::filesystem::create_symlink("a", "b");
    bool (*copy)(const QString&, const QString&) = &QFile::copy;
    copy(path, path);
    int (*moved)(const char*, const char*) = &std::rename;
    moved("a", "b");
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    std::optional<QLockFile> lock;
    lock.emplace(path);
    std::optional<QSaveFile> saved(std::in_place, path);
    QBuffer buffer;
    QIODevice* device = &buffer;
    device->open(QIODevice::WriteOnly);
    QFile read(path);
    const QIODevice::OpenMode mode = QIODevice::ReadOnly | QIODevice::Text;
    read.open(mode);
}

// The pointer's events however they are told apart.
class Clicks : public QWidget {
public:
    bool event(QEvent* e) override {
        if (e->type() == 2) {
            auto* me = static_cast<QMouseEvent*>(e);
            return me->button() == Qt::LeftButton;
        }
        if (e->type() == QEvent::Type(5)) return true;
        switch (e->type()) {
        case 4: return true;
        case QEvent::KeyPress: return false;
        default: return QWidget::event(e);
        }
    }
};
class Casts : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override { return static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton; }
};
void Views(QGraphicsView* view, QTableView* table, QWidget* w) {
    QObject::connect(view->scene(), &QGraphicsScene::selectionChanged, view, [] {});
    view->setDragMode(QGraphicsView::RubberBandDrag);
    QObject::connect(table, &QAbstractItemView::viewportEntered, table, [] {});
    w->setContextMenuPolicy(Qt::NoContextMenu);
}

// The program's mode changed through what it is bound to.
void MoreModes() {
    int& mode = gOnline;
    mode = -1;
    (void)std::exchange(gOnline, -1);
    std::swap(gOnline, mode);
}

// A checkable control's click, press or release connected: known by its class, by the member a
// local names that the program made checkable, by a group of checkable buttons; a button that is
// no such control, and a state's signal, are none.
class Ribbon : public QWidget {
public:
    Ribbon() {
        auto* box = new QCheckBox(this);
        QObject::connect(box, &QCheckBox::clicked, this, [] {});
        QObject::connect(box, &QAbstractButton::toggled, this, [] {});
        QRadioButton* options[2] = {new QRadioButton(this), new QRadioButton(this)};
        QObject::connect(options[1], SIGNAL(released()), this, SLOT(update()));
        mode_[0] = new QToolButton(this);
        mode_[0]->setCheckable(true);
        QToolButton* b = mode_[0];
        QObject::connect(b, &QToolButton::pressed, this, [] {});
        zones_[1] = new QToolButton(this);
        zones_[1]->setCheckable(true);
        QObject::connect(zones_.at(1), &QToolButton::clicked, this, [] {});
        auto* plain = new QPushButton(this);
        plain->setCheckable(false);
        QObject::connect(plain, &QPushButton::clicked, this, [] {});
        auto* group = new QButtonGroup(this);
        group->addButton(options[0]);
        QObject::connect(group, &QButtonGroup::idClicked, this, [] {});
    }
    QToolButton* mode_[2];
    std::array<QToolButton*, 2> zones_;
};
#include "transfer/ImageBlocks.h"
// A number written in a base other than ten however its base is given, and a block of the device
// image made however it is spelt; decimal digits, a floating number's format and a block's copy are none.
void DeviceValues(int v, transfer::BlockImage& image, const transfer::Block& kept) {
    constexpr int kBase = 16;
    QString text = QString::number(v, 16) + QString::number(v, kBase);
    text += QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0'));
    text.setNum(static_cast<qlonglong>(v), 2);
    text += QString::number(v) + QString::number(v, 10) + QStringLiteral("%1").arg(v) + QString::number(1.5, 'f', 2);
    (void)QByteArray::number(v, 8);
    image.blocks.append({1, QByteArray()});
    transfer::Block made{2, QByteArray()};
    transfer::Block empty;
    image.blocks.append(kept);
    image.blocks.append(transfer::Block(made));
    (void)empty;
    (void)text;
}

void Names(FileAction action) {
    (void)action;
    forms::Forms::Register(QStringLiteral("CaseWindow"), [] { return static_cast<forms::Form*>(nullptr); });
    (void)QStringLiteral("CaseWindow");
    (void)FileAction::CommLog;
    (void)EditorsStoredFor::TransferData;
}
'''

# (kind, what, function): how many times each must be found; nothing else of these kinds may be.
EXPECTED = {
    ("device", "QString::number in base 16", "DeviceValues"): 2,
    ("device", "QString::arg in base 16", "DeviceValues"): 1,
    ("device", "QString::setNum in base 2", "DeviceValues"): 1,
    ("device", "QByteArray::number in base 8", "DeviceValues"): 1,
    ("device", "a block of the device image made", "DeviceValues"): 3,
    ("mouse", "mousePressEvent", "Pad::mousePressEvent"): 1,
    ("mouse", "mouseReleaseEvent", "Pad::mouseReleaseEvent"): 1,
    ("mouse", "QEvent::MouseButtonDblClick", "Pad::eventFilter"): 1,
    ("mouse", "QEvent::MouseButtonPress", "Pad::eventFilter"): 2,  # through a macro, and spelt out
    ("mouse", "QEvent::Wheel", "Pad::eventFilter"): 1,
    ("mouse", "dynamic_cast<QMouseEvent>", "Pad::eventFilter"): 1,
    ("mouse", "QEvent::ContextMenu", "Pad::eventFilter"): 1,
    ("mouse", "QAbstractItemView::doubleClicked", "Wire"): 1,  # on the program's own view
    ("mouse", "QListWidget::itemClicked", "Wire"): 1,
    ("mouse", "SIGNAL(sectionPressed)", "Wire"): 1,
    ("mouse", "setContextMenuPolicy", "Wire"): 1,
    ("mouse", "QDrag", "Wire"): 1,
    ("locale", "QLocale()", "Locales"): 4,
    ("locale", "QLocale::system", "Locales"): 1,
    # the C library's locale set, a std::locale made from the environment or a name, the conversions that
    # follow it (through a using-declaration, a macro, a pointer taken), the printf family with a
    # floating number, a grouping or a format not known, the environment's locale variable read
    ("locale", "setlocale", "CLibraryLocales"): 1,
    ("locale", "std::locale::global", "CLibraryLocales"): 1,
    ("locale", "std::locale(name)", "CLibraryLocales"): 2,
    ("locale", "strtod", "CLibraryLocales"): 3,
    ("locale", "strtof", "CLibraryLocales"): 1,
    ("locale", "strtold", "CLibraryLocales"): 1,
    ("locale", "atof", "CLibraryLocales"): 1,
    ("locale", "std::stod", "CLibraryLocales"): 1,
    ("locale", "std::stof", "CLibraryLocales"): 1,
    ("locale", "sscanf", "CLibraryLocales"): 1,
    ("locale", "snprintf of a floating number", "CLibraryLocales"): 4,
    ("locale", "strftime", "CLibraryLocales"): 1,
    ("locale", "std::put_time", "CLibraryLocales"): 1,
    ("locale", "std::to_string of a floating number", "CLibraryLocales"): 1,
    ("locale", "getenv(LANG)", "CLibraryLocales"): 1,
    # %L in a format (through a macro too), a widget's, a validator's and the keyboard's locale, a QLocale
    # made from the environment or a name, a pointer to QLocale::system, the default locale set, the
    # environment's locale variables read, a collation of the desktop's
    ("locale", "%L in a format", "QtLocales"): 2,
    ("locale", "QWidget::locale", "QtLocales"): 1,
    ("locale", "QValidator::locale", "QtLocales"): 1,
    ("locale", "QInputMethod::locale", "QtLocales"): 1,
    ("locale", "QLocale(name)", "QtLocales"): 2,
    ("locale", "qgetenv(LANG)", "QtLocales"): 1,
    ("locale", "QLocale::system", "QtLocales"): 1,
    ("locale", "QLocale::setDefault", "QtLocales"): 1,
    ("locale", "qEnvironmentVariable(LC_ALL)", "QtLocales"): 1,
    ("locale", "QProcessEnvironment::value(LC_NUMERIC)", "QtLocales"): 1,
    ("locale", "QCollator()", "QtLocales"): 1,
    ("locale", "QString::localeAwareCompare", "QtLocales"): 1,
    ("write", "QFile::open for writing", "Writes"): 3,
    ("write", "QIODevice::open for writing", "Writes"): 1,
    ("write", "QSaveFile", "Writes"): 1,
    ("write", "std::basic_ofstream", "Writes"): 1,
    ("write", "fopen", "Writes"): 1,
    ("write", "open with write flags", "Writes"): 1,
    ("write", "rename", "Writes"): 1,
    ("write", "QFile::rename", "Writes"): 1,
    ("write", "std::filesystem::rename", "Writes"): 1,
    ("write", "files::PutInPlace", "Writes"): 1,
    ("write", "files::CreateBeside", "Writes"): 1,
    ("edit-mode", "gOnline =", "Modes"): 2,
    # a call spelt out, through a using-declaration, a macro and a namespace alias, and a pointer taken
    ("prompt", "ui::MsgBox", "Prompts"): 5,
    ("prompt", "ui::InputBox", "Prompts"): 1,
    ("prompt", "ui::CommonDialog::ShowSave", "Prompts"): 1,
    ("prompt", "ui::CommonDialog::ShowOpen", "Prompts"): 1,
    ("prompt", "QMessageBox::question", "QtPrompts"): 1,
    ("prompt", "QInputDialog::getText", "QtPrompts"): 1,
    ("prompt", "QProgressDialog::exec", "QtPrompts"): 1,
    ("prompt", "QErrorMessage::showMessage", "QtPrompts"): 1,
    ("prompt", "QDialog::exec", "QtPrompts"): 2,  # called, and taken as a pointer to a member
    ("prompt", "QDialog::open", "QtPrompts"): 1,
    ("prompt", "QMessageBox::show", "QtPrompts"): 1,
    ("write", "std::filesystem::create_hard_link", "MoreWrites"): 1,
    ("write", "std::filesystem::create_symlink", "MoreWrites"): 1,
    ("write", "&QFile::copy", "MoreWrites"): 1,
    ("write", "&rename", "MoreWrites"): 1,
    ("write", "QSettings made by make_unique", "MoreWrites"): 1,
    ("write", "QLockFile made by emplace", "MoreWrites"): 1,
    ("write", "QSaveFile made by optional", "MoreWrites"): 1,
    # of the files written, those that may make a new file: opened to write unless "existing only" (a
    # mode not known included), made by a class, copied, opened with O_CREAT, a fopen that writes anew
    ("create", "QFile::open for writing", "Writes"): 3,
    ("create", "QIODevice::open for writing", "Writes"): 1,
    ("create", "QSaveFile", "Writes"): 1,
    ("create", "std::basic_ofstream", "Writes"): 1,
    ("create", "fopen", "Writes"): 1,
    ("create", "open with write flags", "Writes"): 1,
    ("create", "&QFile::copy", "MoreWrites"): 1,
    ("create", "QSettings made by make_unique", "MoreWrites"): 1,
    ("create", "QLockFile made by emplace", "MoreWrites"): 1,
    ("create", "QSaveFile made by optional", "MoreWrites"): 1,
    ("write", "QFile::open for writing", "Creates"): 2,
    ("create", "QFile::open for writing", "Creates"): 1,
    ("write", "open with write flags", "Creates"): 1,
    ("write", "std::filesystem::copy_file", "Creates"): 1,
    ("create", "std::filesystem::copy_file", "Creates"): 1,
    # a number, a type made of one, and a case; the cast beside them is theirs, and alone a handler
    ("mouse", "QEvent::MouseButtonPress", "Clicks::event"): 1,
    ("mouse", "QEvent::MouseMove", "Clicks::event"): 1,
    ("mouse", "QEvent::MouseButtonDblClick", "Clicks::event"): 1,
    ("mouse-cast", "cast to QMouseEvent", "Clicks::event"): 1,
    ("mouse-cast", "cast to QMouseEvent", "Casts::eventFilter"): 1,
    ("mouse", "QGraphicsScene::selectionChanged", "Views"): 1,
    ("mouse", "QGraphicsView::setDragMode", "Views"): 1,
    ("mouse", "QAbstractItemView::viewportEntered", "Views"): 1,
    ("edit-mode", "gOnline bound to a reference", "MoreModes"): 1,
    ("edit-mode", "gOnline bound to exchange", "MoreModes"): 1,
    ("edit-mode", "gOnline bound to swap", "MoreModes"): 1,
    ("checkable-click", "clicked of QCheckBox", "Ribbon::Ribbon"): 1,
    ("checkable-click", "released of QRadioButton", "Ribbon::Ribbon"): 1,
    ("checkable", "Ribbon::mode_", "Ribbon::Ribbon"): 1,
    ("button-signal", "pressed Ribbon::mode_", "Ribbon::Ribbon"): 1,
    ("checkable", "Ribbon::zones_", "Ribbon::Ribbon"): 1,
    ("button-signal", "clicked Ribbon::zones_", "Ribbon::Ribbon"): 1,
    ("button-signal", "clicked Ribbon::Ribbon::plain", "Ribbon::Ribbon"): 1,
    ("group-button", "Ribbon::Ribbon::group checkable", "Ribbon::Ribbon"): 1,
    ("group-signal", "idClicked Ribbon::Ribbon::group", "Ribbon::Ribbon"): 1,
}
# What the check of checkable controls fails in the cases: the box, the option, the two ribbons, the
# group; not the plain button.
CHECKABLE_FAILURES = 5
ALSO = {  # found at least once
    ("register", "CaseWindow", "Names"),
    ("name", "CaseWindow", "Names"),
    ("ref", "FileAction::CommLog", "Names"),
    ("ref", "EditorsStoredFor::TransferData", "Names"),
    ("takes", "FileAction", "Names"),
}


# A link path that asks through what it calls in another folder: the prompts on its way are its own,
# those nothing of the link calls are not, and what its door shows is the door's.
LINK_CASE_FILE = "readback/ReadingCases.cpp"
ASKING_CASE_FILE = "project/ReadingCasesAsking.h"
ASKING_CASE = r'''
#pragma once
#include "platform/ui.h"
#include <QMessageBox>
inline int AskOnTheWay() { return ui::MsgBox(QStringLiteral("on the way?"), ui::vbYesNo); }
inline void QuestionOnTheWay() { QMessageBox::question(nullptr, QStringLiteral("t"), QStringLiteral("q")); }
inline void AskedElsewhere() { ui::MsgBox(QStringLiteral("not of the link")); }
'''
LINK_CASE = r'''
#include "project/ReadingCasesAsking.h"
#include "link/LinkPrompts.h"
namespace {
void Step() { QuestionOnTheWay(); }
}
void ReadBackCase() {
    (void)AskOnTheWay();
    auto later = &Step;
    later();
    (void)AskLink(LinkPrompt::EditModeQuestion, QStringLiteral("through the door"), ui::vbYesNo);
}
'''
LINK_EXPECTED = {("ui::MsgBox", "AskOnTheWay"), ("QMessageBox::question", "QuestionOnTheWay")}


def run_link_path(product, model, fail):
    import doors

    path = os.path.join(product.root, LINK_CASE_FILE)
    index = reading.new_index()
    tu = reading.parse(index, reading.Unit(path, model.args, "c++"),
                       unsaved=[(path, LINK_CASE), (os.path.join(product.root, ASKING_CASE_FILE), ASKING_CASE)])
    for error in reading.errors_of(tu):
        fail(f"the link path's cases do not parse: {error}")
    import matchers

    reader = reading.Reader(product, matchers.MATCHERS)
    reader.read(tu)
    uses = sorted(set(reader.uses))
    found = reading.Reading([LINK_CASE_FILE], {}, uses, reader.functions, set())
    picked = {(u.what.split(" (")[0], u.function) for u in doors.PROMPTS.uses(found) if u.file == ASKING_CASE_FILE}
    if picked != LINK_EXPECTED:
        fail(f"reading the link path's cases: the prompts picked on its way are {sorted(picked)}, not "
             f"{sorted(LINK_EXPECTED)}")


def run_unity(product, model, fail):
    """A unity build's unit (CMake's, in a Unity folder of the build) is read as the sources it
    includes, each a unit of its own with the unit's flags; what it includes from outside the
    product is not the product's."""
    import tempfile

    ours = [os.path.join(product.root, "shell", "mdiStart.cpp"), os.path.join(product.root, "app", "Globals.cpp")]
    with tempfile.TemporaryDirectory(prefix="tav-unity-") as folder:
        unity = os.path.join(folder, "Unity", "unity_0_cxx.cxx")
        os.makedirs(os.path.dirname(unity))
        with open(unity, "w") as f:
            f.write("/* generated by CMake */\n\n" + "".join(f'#include "{path}"\n\n' for path in ours)
                    + '#include "/usr/include/stdio.h"\n')
        units = reading.unity_sources(reading.Unit(unity, model.args, "c++"))
        plain = reading.unity_sources(model)
    read = [(u.file, u.args) for u in units if product.is_product(u.file)]
    if read != [(path, model.args) for path in ours]:
        fail(f"a unity build's unit is read as {read}, not as each source it includes with its flags")
    if plain != [model]:
        fail(f"a translation unit of its own is read as {plain}, not as itself")


def run(source, build, fail):
    import matchers
    import check

    product = reading.Product(source, build)
    units = product.units()
    model = next((u for u in units if u.file.endswith("shell/mdiStart.cpp")), None)
    if model is None:
        fail("no translation unit of shell/ in compile_commands.json to read the cases with")
        return
    path = os.path.join(product.root, CASE_FILE)
    index = reading.new_index()
    tu = reading.parse(index, reading.Unit(path, model.args, "c++"), unsaved=[(path, CASE)])
    for error in reading.errors_of(tu):
        fail(f"the cases do not parse: {error}")
    reader = reading.Reader(product, matchers.MATCHERS)
    reader.read(tu)
    found = collections.Counter((u.kind, u.what, u.function) for u in reader.uses if u.file == CASE_FILE)
    counted_kinds = {k for k, _, _ in EXPECTED}
    for key in sorted(set(EXPECTED) | {k for k in found if k[0] in counted_kinds}):
        if found[key] != EXPECTED.get(key, 0):
            fail(f"reading the cases: {key} found {found[key]} times, not {EXPECTED.get(key, 0)}")
    for key in sorted(ALSO):
        if not found[key]:
            fail(f"reading the cases: {key} not found")
    if (CASE_FILE, "Pad::eventFilter") not in reader.functions:
        fail("reading the cases: the functions defined are not known")
    run_link_path(product, model, fail)
    run_unity(product, model, fail)
    failures = []
    check.check_checkables(reading.Reading([CASE_FILE], {}, sorted(set(reader.uses)), reader.functions, set()), failures.append)
    if len(failures) != CHECKABLE_FAILURES:
        fail(f"the check of checkable controls fails {len(failures)} of the cases' connections, not "
             f"{CHECKABLE_FAILURES}: " + "; ".join(failures))

    # A reading that found nothing fails every check.
    empty = reading.Reading([], {}, [], set(), set())
    for name, run_check in (("the reading", lambda f: check.check_reading(empty, _NoFiles(product), f)),
                            ("the doors", lambda f: check.check_doors(empty, f)),
                            ("the mouse handlers", lambda f: check.check_mouse(empty, build, f)),
                            ("the checkable controls", lambda f: check.check_checkables(empty, f))):
        failures = []
        run_check(failures.append)
        if not failures:
            fail(f"{name}: a reading that found nothing passes")


class _NoFiles:
    def __init__(self, product):
        self.product = product

    def files_on_disk(self):
        return []

    def relative(self, path):
        return self.product.relative(path)
