#include "shell/CommandLine.h"

#include "app/GenericSupport.h"
#include "platform/filenames.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// The window system's options a user is likely to give, for the usage to name (the application
// object takes them and every other of its own; the program lists, it does not decide).
struct ShownOption {
    const char* name;
    const char* valueName;
    const char* text;
};
const ShownOption kWindowSystemShown[] = {
    {"platform", "name", "The window system's platform (xcb, wayland, offscreen, ...)."},
    {"display", "display", "The X display to show the program on."},
    {"style", "style", "The look of the windows (Fusion, Windows, ...)."},
};

// The block of the usage that names them, laid out as the parser lays out the program's own.
QString WindowSystemUsage() {
    QCommandLineParser shown;
    shown.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const ShownOption& o : kWindowSystemShown) {
        QCommandLineOption option(QString::fromLatin1(o.name), QString::fromLatin1(o.text));
        option.setValueName(QString::fromLatin1(o.valueName));
        shown.addOption(option);
    }
    const QString head = QStringLiteral("Options:\n");
    QString text = shown.helpText();
    text = text.mid(text.indexOf(head) + head.size());
    if (const qsizetype end = text.indexOf(QLatin1String("\n\n")); end >= 0) text.truncate(end + 1);
    return QStringLiteral("The window system's options, among those Qt takes (see qt6options(7)):\n") + text;
}

// The usage names the program as it was called (the parser does so only once an application
// object exists, and the command line is answered before one).
QString Usage(const QCommandLineParser& parser, const QString& program) {
    QString text = parser.helpText();
    const QString head = QStringLiteral("Usage: ");
    const qsizetype end = text.indexOf(QLatin1String(" [options]"));
    if (text.startsWith(head) && end > head.size()) text.replace(head.size(), end - head.size(), program);
    const qsizetype arguments = text.indexOf(QLatin1String("\nArguments:"));
    if (arguments >= 0) text.insert(arguments + 1, WindowSystemUsage() + QLatin1Char('\n'));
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
    parser.addPositionalArgument(QStringLiteral("project"),
                                 QStringLiteral("A project file (.tav) to open at start, as File > Open opens it."),
                                 QStringLiteral("[project]"));
    const QString program =
        arguments.isEmpty() ? QStringLiteral("tavinor") : QFileInfo(arguments.first()).fileName();
    const QStringList given = arguments.isEmpty() ? QStringList{program} : arguments;

    // The parser reads every word, whatever it does not know: the usage and the version are
    // answered whatever else stands beside them.
    const bool understood = parser.parse(given);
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
    if (!understood) {
        line.action = CommandLine::Action::Error;
        line.text = parser.errorText() + QLatin1Char('\n') + Usage(parser, program);
        line.forTheApplication = !parser.unknownOptionNames().isEmpty();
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

// ---- ApplicationWords ---------------------------------------------------------------------------

namespace {

// "-name=value" or "--name=value": an option and its value in one word.
bool OptionWithValue(const QByteArray& word) {
    const qsizetype dashes = word.startsWith("--") ? 2 : word.startsWith('-') ? 1 : 0;
    const qsizetype equals = word.indexOf('=');
    return dashes > 0 && equals > dashes;
}

}  // namespace

ApplicationWords::ApplicationWords(int argc, const char* const* argv) {
    name_ = argc > 0 && argv[0] ? QByteArray(argv[0]) : QByteArray("tavinor");
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray word(argv[i]);
        if (ended || word == "--") {
            ended = true;
            after_.push_back(word);
        } else {
            written_.push_back({word, {}});
        }
    }
    // Every word is made before any is pointed at: the bytes never move.
    held_.reserve(1 + 2 * written_.size());
    held_.emplace_back(name_.constData(), size_t(name_.size()));
    for (Written& w : written_) {
        if (OptionWithValue(w.word)) {
            const qsizetype equals = w.word.indexOf('=');
            held_.emplace_back(w.word.constData(), size_t(equals));
            w.into.push_back(held_.size() - 1);
            held_.emplace_back(w.word.constData() + equals + 1, size_t(w.word.size() - equals - 1));
        } else {
            held_.emplace_back(w.word.constData(), size_t(w.word.size()));
        }
        w.into.push_back(held_.size() - 1);
    }
    for (std::string& word : held_) words_.push_back(word.data());
    count_ = int(words_.size());
    words_.push_back(nullptr);
}

QStringList ApplicationWords::Left() const {
    // The application keeps the words it leaves, in their order, and takes the rest out.
    std::vector<bool> left(held_.size(), false);
    for (int i = 0; i < count_ && i < int(words_.size()); ++i)
        for (size_t k = 0; k < held_.size(); ++k)
            if (words_[size_t(i)] == held_[k].data()) left[k] = true;
    QStringList line{filenames::FromNative(name_)};
    for (const Written& w : written_) {
        const bool any = std::any_of(w.into.begin(), w.into.end(), [&left](size_t k) { return left[k]; });
        if (any) line << filenames::FromNative(w.word);
    }
    for (const QByteArray& word : after_) line << filenames::FromNative(word);
    return line;
}
