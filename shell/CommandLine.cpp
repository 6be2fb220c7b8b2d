#include "shell/CommandLine.h"

#include "app/GenericSupport.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>

namespace {

// The usage names the program as it was called (the parser does so only once an application
// object exists, and the command line is answered before one).
QString Usage(const QCommandLineParser& parser, const QString& program) {
    QString text = parser.helpText();
    const QString head = QStringLiteral("Usage: ");
    const qsizetype end = text.indexOf(QLatin1String(" [options]"));
    if (text.startsWith(head) && end > head.size()) text.replace(head.size(), end - head.size(), program);
    return text;
}

QString ProjectPath(const QString& argument) {
    // A file manager may hand over a file: URL instead of a path.
    const QString path = argument.startsWith(QLatin1String("file:")) ? QUrl(argument).toLocalFile() : argument;
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments, bool windowSystemTookItsOwn) {
    CommandLine line;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Korvan TAVINOR plans, programs and monitors a Korvan lighting-control system."));
    // "-platform" is one option, not the letters p, l, a, ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and ends."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the program's version and ends."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("project"),
                                 QStringLiteral("A project file (.tav) to open at start, as File > Open opens it."),
                                 QStringLiteral("[project]"));
    const QString program =
        arguments.isEmpty() ? QStringLiteral("tavinor") : QFileInfo(arguments.first()).fileName();
    const QStringList given = arguments.isEmpty() ? QStringList{program} : arguments;

    if (!parser.parse(given)) {
        // Left to the window system when every unknown option was written as a single-dash word.
        // (none of them has a single letter).
        bool windowSystem = !windowSystemTookItsOwn && !parser.unknownOptionNames().isEmpty();
        for (const QString& name : parser.unknownOptionNames()) {
            const QString dashed = QStringLiteral("--") + name;
            if (name.size() == 1) windowSystem = false;
            for (const QString& arg : given.mid(1))
                if (arg == dashed || arg.startsWith(dashed + QLatin1Char('='))) windowSystem = false;
        }
        if (windowSystem) {
            line.action = CommandLine::Action::WindowSystem;
            return line;
        }
        line.action = CommandLine::Action::Error;
        line.text = parser.errorText() + QLatin1Char('\n') + Usage(parser, program);
        return line;
    }
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        line.text = Usage(parser, program);
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = QStringLiteral("Tavinor ") + GetAppVersion() + QLatin1Char('\n');
        return line;
    }
    const QStringList projects = parser.positionalArguments();
    if (projects.size() > 1) {
        line.action = CommandLine::Action::Error;
        line.text = QStringLiteral("Only one project can be opened at a time.\n") + Usage(parser, program);
        return line;
    }
    if (!projects.isEmpty()) line.project = ProjectPath(projects.first());
    return line;
}

int AnswerCommandLine(const CommandLine& line) {
    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        return 0;
    case CommandLine::Action::Error:
        std::fputs(line.text.toLocal8Bit().constData(), stderr);
        return 2;
    default:
        return 0;
    }
}
