#include "Fixtures.h"

#include "app/Globals.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

TempDir::TempDir() { EXPECT_TRUE(dir_.isValid()) << "cannot create a temporary folder"; }

TempProgramFolder::TempProgramFolder() {
    const QDir app(QStringLiteral(TAV_TEST_APP_DIR));
    for (const char* name : {"mt_kpx.mdb", "korvns.mdb", "CITIES.MDB", "TAVINOR.HLP", "strings.txt", "libhorarium.so"}) {
        const QString from = app.filePath(QString::fromLatin1(name));
        if (QFile::exists(from)) {
            EXPECT_TRUE(QFile::copy(from, File(QString::fromLatin1(name)))) << name;
        }
    }
}

bool TempProgramFolder::Has(const QString& name) const { return QFile::exists(File(name)); }

TempWinDir::TempWinDir()
    : hadWin_(qEnvironmentVariableIsSet("TAVINOR_WINDIR")),
      hadWork_(qEnvironmentVariableIsSet("TAVINOR_WORKDIR")),
      oldWin_(qgetenv("TAVINOR_WINDIR")),
      oldWork_(qgetenv("TAVINOR_WORKDIR")) {
    qputenv("TAVINOR_WINDIR", QFile::encodeName(win_.Path()));
    qputenv("TAVINOR_WORKDIR", QFile::encodeName(work_.Path()));
}

TempWinDir::~TempWinDir() {
    if (hadWin_) qputenv("TAVINOR_WINDIR", oldWin_);
    else qunsetenv("TAVINOR_WINDIR");
    if (hadWork_) qputenv("TAVINOR_WORKDIR", oldWork_);
    else qunsetenv("TAVINOR_WORKDIR");
}

LocaleScope::LocaleScope(const char* name) : name_(name), oldC_(std::setlocale(LC_ALL, nullptr)) {
    generated_ = std::setlocale(LC_ALL, name) != nullptr;
    QLocale::setDefault(QLocale(QString::fromLatin1(name)));
}

LocaleScope::~LocaleScope() {
    std::setlocale(LC_ALL, oldC_.c_str());
    QLocale::setDefault(oldQt_);
}

std::string LocaleScope::Missing() const {
    return "the locale " + name_ + " is not generated on this machine (scripts/setup.sh generates de_DE.UTF-8)";
}

void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ResetProjectState() {
    // Unloading runs the forms' own clean-up, which may still want the database: unload first.
    gKeepFormsOpen = 0;
    for (forms::Form* f : forms::Forms::Loaded())
        if (f->FormName() != QLatin1String("mdiStart")) forms::Forms::Unload(f);
    FlushDeletes();
    try {
        if (!gProjectDB.IsNothing()) gProjectDB.Close();
    } catch (const vb::Error&) {
    }
    gProjectDB = jet::Database();
    gProjectPath.clear();
    gWorkCopyPath.clear();
    gSaved = vb::True;
    gUpgraded = vb::False;
    gProjectType = 0;
    gOnline = 0;
    gActiveForm.clear();
    gOpenFormNames.clear();
    gKeepFormsOpen = 0;
}

SmallDisk::SmallDisk(int kilobytes) {
    if (::geteuid() != 0) {
        why_ = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    const QByteArray target = QFile::encodeName(dir_.path());
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) != 0) {
        why_ = QStringLiteral("this machine does not allow mounting a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

void SmallDisk::Fill() {
    QFile filler(File(QStringLiteral("filler.bin")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // The last few bytes too, so not even one page fits.
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1) {
    }
}

void SmallDisk::Free() { QFile::remove(File(QStringLiteral("filler.bin"))); }
