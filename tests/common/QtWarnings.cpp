#include "QtWarnings.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QtMessageHandler gPrevious = nullptr;

void Check(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtWarningMsg || type == QtCriticalMsg) &&
        IsWarningAboutOwnWidgets(QString::fromLatin1(context.category ? context.category : "default"), message) &&
        ::testing::UnitTest::GetInstance()->current_test_info()) {
        ADD_FAILURE() << "Qt warned about the program's own widgets: " << message.toStdString();
    }
    if (gPrevious) gPrevious(type, context, message);
}

}  // namespace

bool IsWarningAboutOwnWidgets(const QString& category, const QString& message) {
    // Qt's own categories (qt.qpa.*, qt.text.*) speak of the platform, not of our widgets.
    if (category != QLatin1String("default")) return false;
    static const QRegularExpression qtClass(QStringLiteral("^(Q[A-Z][A-Za-z0-9]*)(::|:| )"));
    const QRegularExpressionMatch m = qtClass.match(message);
    if (!m.hasMatch()) return false;
    // Classes whose warnings speak of the machine or of files, not of the program's widgets.
    static const QSet<QString> machine = {QStringLiteral("QStandardPaths"), QStringLiteral("QPrinter"),
                                          QStringLiteral("QPdfWriter"),     QStringLiteral("QSocketNotifier"),
                                          QStringLiteral("QProcess"),       QStringLiteral("QFile"), QStringLiteral("QFSFileEngine"),
                                          QStringLiteral("QFileSystemWatcher"), QStringLiteral("QTemporaryDir"),
                                          QStringLiteral("QSerialPort"),    QStringLiteral("QTcpSocket"),
                                          QStringLiteral("QFontDatabase"),  QStringLiteral("QSqlDatabase")};
    if (machine.contains(m.captured(1))) return false;
    // A printer whose file cannot be written (the fault tests' refused PDF) stops its painter.
    if (message.startsWith(QLatin1String("QPainter::begin(): Returned false"))) return false;
    return true;
}

void InstallQtWarningCheck() { gPrevious = qInstallMessageHandler(Check); }
