#include "shell/CommandLine.h"

#include "app/GenericSupport.h"
#include "platform/filenames.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// The window system's options a user may pass (Qt's own, handed to the application as "-name
// value"), each with a value. The manual page lists the same.
struct WindowSystemOption {
    const char* name;
    const char* value;
    const char* text;
};
const std::vector<WindowSystemOption>& WindowSystemOptions() {
    static const std::vector<WindowSystemOption> options = {
        {"platform", "name", "The window system's platform (xcb, wayland, offscreen, ...)."},
        {"display", "display", "The X display to show the program on."},
        {"style", "style", "The look of the windows (Fusion, Windows, ...)."},
    };
    return options;
}

// The usage names the program as it was called (the parser does so only once an application
// object exists, and the command line is answered before one).
QString Usage(const QCommandLineParser& parser, const QString& program) {
    QString text = parser.helpText();
    const QString head = QStringLiteral("Usage: ");
    const qsizetype end = text.indexOf(QLatin1String(" [options]"));
    if (text.startsWith(head) && end > head.size()) text.replace(head.size(), end - head.size(), program);
    return text;
}

// The file the argument names. A name is a path as the shell or the file manager passes it, even
// one that begins with ":" (no path into the program's resources) or with "file:" (a file of that
// name in the current folder); only a file:// URL that names no file as written is read as a URL.
QString ProjectPath(const QString& argument) {
    if (argument.isEmpty()) return argument;
    const QString folder = filenames::CurrentFolder();
    const auto absolute = [&](const QString& path) {
        return QDir::cleanPath(path.startsWith(QLatin1Char('/')) ? path : folder + QLatin1Char('/') + path);
    };
    const QString path = absolute(argument);
    std::error_code ec;
    if (!argument.startsWith(QLatin1String("file://")) || std::filesystem::exists(filenames::Path(path), ec)) return path;
    const QUrl url(argument);
    if (!url.isValid() || !url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return path;
    // The URL's bytes as they were percent-encoded, so a name in another encoding keeps them.
    return absolute(filenames::FromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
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
    // The window system's own options that the program passes on (the application takes them).
    for (const auto& [name, value, text] : WindowSystemOptions())
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(text), QString::fromLatin1(value)));
    parser.addPositionalArgument(QStringLiteral("project"),
                                 QStringLiteral("A project file (.tav) to open at start, as File > Open opens it."),
                                 QStringLiteral("[project]"));
    const QString program =
        arguments.isEmpty() ? QStringLiteral("tavinor") : QFileInfo(arguments.first()).fileName();
    const QStringList given = arguments.isEmpty() ? QStringList{program} : arguments;

    if (!parser.parse(given)) {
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
    for (const WindowSystemOption& option : WindowSystemOptions())
        for (const QString& value : parser.values(QString::fromLatin1(option.name)))
            line.windowSystem << QLatin1Char('-') + QLatin1String(option.name) << value;
    return line;
}

int AnswerCommandLine(const CommandLine& line) {
    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(filenames::Native(line.text).constData(), stdout);
        std::fflush(stdout);
        return 0;
    case CommandLine::Action::Error:
        std::fputs(filenames::Native(line.text).constData(), stderr);
        return 2;
    default:
        return 0;
    }
}
