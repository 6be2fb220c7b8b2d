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

// The options Qt's application object takes itself (its documented ones on this system: the GUI
// application's, the widget application's and the X11 platform's), handed on to it as it takes them;
// a session manager restores a program with "-session id". The usage lists the three a user is
// likely to give; the rest are taken without being listed, as every Qt program takes them.
struct WindowSystemOption {
    enum Value {
        None,    // a switch: "-reverse"
        Spaced,  // "-name value" (the parser also takes "-name=value")
        Joined,  // the application takes only "-name=value"
    };
    const char* name;
    Value value;
    const char* valueName;
    const char* text;  // "" for an option the usage does not list
};
const std::vector<WindowSystemOption>& WindowSystemOptions() {
    using O = WindowSystemOption;
    static const std::vector<WindowSystemOption> options = {
        {"platform", O::Spaced, "name", "The window system's platform (xcb, wayland, offscreen, ...)."},
        {"display", O::Spaced, "display", "The X display to show the program on."},
        {"style", O::Spaced, "style", "The look of the windows (Fusion, Windows, ...)."},
        {"platformpluginpath", O::Spaced, "path", ""},
        {"platformtheme", O::Spaced, "theme", ""},
        {"plugin", O::Spaced, "plugin", ""},
        {"qwindowgeometry", O::Spaced, "geometry", ""},
        {"qwindowicon", O::Spaced, "icon", ""},
        {"qwindowtitle", O::Spaced, "title", ""},
        {"reverse", O::None, "", ""},
        {"session", O::Spaced, "session", ""},
        {"geometry", O::Spaced, "geometry", ""},
        {"stylesheet", O::Spaced, "stylesheet", ""},
        {"widgetcount", O::None, "", ""},
        {"qmljsdebugger", O::Joined, "port", ""},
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
        QStringLiteral("Korvan TAVINOR plans, programs and monitors a Korvan lighting-control system.\n"
                       "It also takes the options every Qt program takes, as qt6options(7) lists them."));
    // "-platform" is one option, not the letters p, l, a, ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and ends."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the program's version and ends."));
    parser.addOption(help);
    parser.addOption(version);
    // The window system's own options that the program passes on (the application takes them).
    for (const WindowSystemOption& o : WindowSystemOptions()) {
        QCommandLineOption option(QString::fromLatin1(o.name), QString::fromLatin1(o.text));
        if (o.value != WindowSystemOption::None) option.setValueName(QString::fromLatin1(o.valueName));
        if (!*o.text) option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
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
    for (const WindowSystemOption& option : WindowSystemOptions()) {
        const QString name = QLatin1Char('-') + QLatin1String(option.name);
        if (option.value == WindowSystemOption::None) {
            if (parser.isSet(QString::fromLatin1(option.name))) line.windowSystem << name;
            continue;
        }
        for (const QString& value : parser.values(QString::fromLatin1(option.name))) {
            if (option.value == WindowSystemOption::Joined) line.windowSystem << name + QLatin1Char('=') + value;
            else line.windowSystem << name << value;
        }
    }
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
