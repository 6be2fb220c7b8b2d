#include "platform/help.h"

#include "platform/AccessibleRole.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <map>

namespace help {

const Topic* HelpFile::Find(long number) const {
    for (const Topic& t : topics)
        if (t.number == number) return &t;
    return nullptr;
}

std::vector<const Topic*> HelpFile::Search(const QString& key) const {
    std::vector<const Topic*> found;
    const QString k = key.trimmed();
    for (const Topic& t : topics) {
        for (const QString& kw : t.keywords) {
            if (kw.startsWith(k, Qt::CaseInsensitive)) {
                found.push_back(&t);
                break;
            }
        }
    }
    return found;
}

HelpFile ParseHelpFile(const QString& text) {
    HelpFile file;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String("TAVINOR HELP 1")) {
        file.error = QStringLiteral("This is not a help file of this program.");
        return file;
    }
    Topic* current = nullptr;
    QString paragraph;
    auto endParagraph = [&] {
        if (current && !paragraph.isEmpty()) current->paragraphs << paragraph;
        paragraph.clear();
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1String("@topic ")) || line.trimmed() == QLatin1String("@topic")) {
            endParagraph();
            const QString rest = line.mid(6).trimmed();
            const qsizetype sp = rest.indexOf(QLatin1Char(' '));
            bool ok = false;
            const long number = (sp < 0 ? rest : rest.left(sp)).toLong(&ok);
            if (!ok) {
                file.error = QStringLiteral("Line %1: a topic without a context number.").arg(i + 1);
                current = nullptr;
                continue;
            }
            file.topics.push_back(Topic{number, sp < 0 ? QString() : rest.mid(sp + 1).trimmed(), {}, {}});
            current = &file.topics.back();
            continue;
        }
        if (line.startsWith(QLatin1String("@keywords ")) || line.trimmed() == QLatin1String("@keywords")) {
            if (current)
                for (const QString& kw : line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    if (!kw.trimmed().isEmpty()) current->keywords << kw.trimmed();
            continue;
        }
        if (line.trimmed().isEmpty()) {
            endParagraph();
            continue;
        }
        if (!paragraph.isEmpty()) paragraph += QLatin1Char(' ');
        paragraph += line.trimmed();
    }
    endParagraph();
    file.ok = true;
    return file;
}

HelpFile LoadHelpFile(const QString& path) {
    struct Cached {
        QDateTime modified;
        qint64 size = -1;
        HelpFile file;
    };
    static std::map<QString, Cached> cache;
    const QFileInfo info(path);
    auto it = cache.find(info.absoluteFilePath());
    if (it != cache.end() && info.exists() && it->second.modified == info.lastModified() &&
        it->second.size == info.size())
        return it->second.file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        HelpFile missing;
        missing.error = QStringLiteral("Cannot open the help file %1.").arg(QFileInfo(path).fileName());
        return missing;
    }
    HelpFile file = ParseHelpFile(QString::fromUtf8(f.readAll()));
    cache[info.absoluteFilePath()] = Cached{info.lastModified(), info.size(), file};
    return file;
}

QString TopicTitle(const QString& helpFile, long contextNumber) {
    const HelpFile file = LoadHelpFile(helpFile);
    const Topic* t = file.Find(contextNumber);
    return t ? t->title : QString(QLatin1String(""));
}

namespace {

Recorder& TheRecorder() {
    static Recorder recorder;
    return recorder;
}

// The help window: contents and keyword search on the left, the topic on the right.
class HelpWindow : public QWidget {
public:
    // A dialog for the window manager: only a dialog is told whose transient it is, and so kept above
    // the window that asked for help. It keeps the buttons of a window of its own.
    explicit HelpWindow(QWidget* parent = nullptr)
        : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                              Qt::WindowCloseButtonHint) {
        setObjectName(QStringLiteral("HelpWindow"));
        setAttribute(Qt::WA_QuitOnClose, false);
        forms::ReadWindowsAsWindows();  // a window of its own, read as one
        split_ = new QSplitter(this);
        QSplitter* split = split_;
        auto* left = new QWidget(split);
        auto* lv = new QVBoxLayout(left);
        lv->setContentsMargins(0, 0, 0, 0);
        // Each label is its control's buddy, and what a screen reader reads for the lists and the
        // topic (the bus reads no buddy for a list).
        auto* contentsLabel = new QLabel(QStringLiteral("Contents"), left);
        lv->addWidget(contentsLabel);
        contents_ = new QListWidget(left);
        contents_->setObjectName(QStringLiteral("contents"));
        contents_->setAccessibleName(contentsLabel->text());
        contentsLabel->setBuddy(contents_);
        lv->addWidget(contents_, 2);
        auto* searchLabel = new QLabel(QStringLiteral("Search for a keyword:"), left);
        lv->addWidget(searchLabel);
        search_ = new QLineEdit(left);
        search_->setObjectName(QStringLiteral("search"));
        searchLabel->setBuddy(search_);
        lv->addWidget(search_);
        matches_ = new QListWidget(left);
        matches_->setObjectName(QStringLiteral("matches"));
        matches_->setAccessibleName(QStringLiteral("Topics found"));
        lv->addWidget(matches_, 1);
        browser_ = new QTextBrowser(split);
        browser_->setObjectName(QStringLiteral("topic"));
        browser_->setAccessibleName(QStringLiteral("Topic"));
        browser_->setOpenLinks(false);
        split->addWidget(left);
        split->addWidget(browser_);
        split->setStretchFactor(1, 3);
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(split);
        resize(900, 560);

        connect(contents_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0 && row < static_cast<int>(file_.topics.size())) ShowTopic(file_.topics[size_t(row)].number);
        });
        connect(matches_, &QListWidget::itemActivated, this,
                [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toLongLong()); });
        connect(matches_, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toLongLong()); });
        connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { Filter(text); });
        connect(search_, &QLineEdit::returnPressed, this, [this] {
            if (matches_->count() > 0) ShowTopic(matches_->item(0)->data(Qt::UserRole).toLongLong());
        });
        connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            if (url.scheme() == QLatin1String("topic")) ShowTopic(url.path().toLong());
        });
    }

    void SetFile(const QString& path, const HelpFile& file) {
        path_ = path;
        file_ = file;
        setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Help"));
        const QSignalBlocker block(contents_);
        contents_->clear();
        for (const Topic& t : file_.topics) contents_->addItem(t.title.isEmpty() ? QString::number(t.number) : t.title);
        Filter(search_->text());
        FitLists();
    }
    const QString& Path() const { return path_; }

    void ShowContents() {
        QString html = QStringLiteral("<h2>Contents</h2>");
        if (const Topic* intro = file_.Find(0)) html += Paragraphs(*intro);
        html += QStringLiteral("<ul>");
        for (const Topic& t : file_.topics)
            if (t.number != 0)
                html += QStringLiteral("<li><a href=\"topic:%1\">%2</a></li>").arg(t.number).arg(t.title.toHtmlEscaped());
        html += QStringLiteral("</ul>");
        browser_->setHtml(html);
        const QSignalBlocker block(contents_);
        contents_->setCurrentRow(-1);
    }

    bool ShowTopic(long number) {
        const Topic* t = file_.Find(number);
        if (!t) return false;
        browser_->setHtml(QStringLiteral("<h2>%1</h2>").arg(t->title.toHtmlEscaped()) + Paragraphs(*t));
        const QSignalBlocker block(contents_);
        contents_->setCurrentRow(static_cast<int>(t - file_.topics.data()));
        return true;
    }

    void ShowSearch(const QString& key) {
        search_->setText(key);
        Filter(key);
        search_->setFocus();
        const auto found = file_.Search(key);
        if (!key.trimmed().isEmpty() && found.size() == 1) ShowTopic(found.front()->number);
    }

protected:
    // Escape closes the help, as it closes a dialog box, from whichever control has the focus.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    // Closed while in front (Escape, the close box, the program's quitting the help), the window
    // that asked for help is in front again. (Hidden, it is no longer the active window.)
    void closeEvent(QCloseEvent* event) override {
        closedInFront_ = isActiveWindow();
        QWidget::closeEvent(event);
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        const bool inFront = closedInFront_;
        closedInFront_ = false;
        if (event->spontaneous() || !inFront || !windowHandle()) return;
        QWindow* owner = windowHandle()->transientParent();
        if (!owner) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && w->windowHandle() == owner) {
                w->activateWindow();
                return;
            }
    }

private:
    // The left pane as wide as its longest entry (every keyword listed), up to half the window.
    void FitLists() {
        Filter(QString());
        int need = 0;
        for (QListWidget* list : {contents_, matches_})
            for (int i = 0; i < list->count(); ++i)
                need = std::max(need, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
        Filter(search_->text());
        need += 2 * contents_->frameWidth() + contents_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12;
        const int total = std::max(width(), 2 * need);
        if (width() < total) resize(std::min(total, 1200), height());
        const int left = std::min(need, width() / 2);
        split_->setSizes({left, std::max(1, width() - left)});
    }

    static QString Paragraphs(const Topic& t) {
        QString html;
        for (const QString& p : t.paragraphs) html += QStringLiteral("<p>") + p.toHtmlEscaped() + QStringLiteral("</p>");
        return html;
    }

    void Filter(const QString& key) {
        matches_->clear();
        if (key.trimmed().isEmpty()) {
            // Nothing typed: every keyword, for the user to pick from.
            for (const Topic& t : file_.topics)
                for (const QString& kw : t.keywords) AddMatch(kw, t);
            return;
        }
        for (const Topic& t : file_.topics)
            for (const QString& kw : t.keywords)
                if (kw.startsWith(key.trimmed(), Qt::CaseInsensitive)) AddMatch(kw, t);
    }

    void AddMatch(const QString& keyword, const Topic& t) {
        auto* item = new QListWidgetItem(keyword + QStringLiteral(" - ") + t.title, matches_);
        item->setData(Qt::UserRole, static_cast<qlonglong>(t.number));
    }

    QString path_;
    HelpFile file_;
    bool closedInFront_ = false;
    QSplitter* split_ = nullptr;
    QListWidget* contents_;
    QLineEdit* search_;
    QListWidget* matches_;
    QTextBrowser* browser_;
};

QPointer<HelpWindow>& Window() {
    static QPointer<HelpWindow> window;
    return window;
}

void CloseWindow() {
    if (Window()) {
        Window()->close();
        Window()->deleteLater();
        Window() = nullptr;
    }
}

// The help window belongs to the window it was asked from: the window manager keeps it above that
// window, and a modal window (the topmost one open) counts it as its own, so the help stays usable
// while the modal window waits. It is only the window's transient, never its child: it outlives the
// window that asked, and it is bound again at each request.
void BindToCaller(HelpWindow* help) {
    QWidget* caller = QApplication::activeModalWidget();
    if (!caller) caller = QApplication::activeWindow();
    if (caller) caller = caller->window();
    if (caller == help) return;  // asked from the help window itself: it stays where it is
    help->winId();               // the native window, to hang the transient on
    QWindow* handle = help->windowHandle();
    QWindow* owner = caller ? (caller->winId(), caller->windowHandle()) : nullptr;
    if (!handle || handle->transientParent() == owner) return;
    // The window manager reads whose transient a window is when it is mapped: a shown help window
    // is mapped again.
    const bool shown = help->isVisible();
    const QRect at = help->geometry();
    if (shown) help->hide();
    handle->setTransientParent(owner);
    if (shown) {
        help->setGeometry(at);
        help->show();
    }
}

HelpWindow* OpenWindow(const QString& path, const HelpFile& file) {
    if (!Window()) {
        Window() = new HelpWindow();
        // HELP_QUIT closes it; when the program ends without one, it goes with the event loop.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, Window().data(), &QObject::deleteLater);
    }
    BindToCaller(Window());
    Window()->SetFile(path, file);
    Window()->show();
    Window()->raise();
    Window()->activateWindow();
    return Window();
}

}  // namespace

void SetRecorder(Recorder recorder) { TheRecorder() = std::move(recorder); }

bool HelpWindowOpen() { return Window() && Window()->isVisible(); }

bool WinHelp(const QString& helpFile, Command command, long number, const QString& key) {
    if (TheRecorder()) {
        TheRecorder()(Call{helpFile, command, number, key});
        if (command == HELP_QUIT) return true;
        const HelpFile file = LoadHelpFile(helpFile);
        return file.ok && (command != HELP_CONTEXT || file.Find(number));
    }
    if (command == HELP_QUIT) {
        CloseWindow();
        return true;
    }
    const HelpFile file = LoadHelpFile(helpFile);
    if (!file.ok) {
        ui::MsgBox(file.error, ui::vbExclamation, QStringLiteral("Help"));
        return false;
    }
    HelpWindow* w = OpenWindow(helpFile, file);
    switch (command) {
    case HELP_CONTEXT:
        if (w->ShowTopic(number)) return true;
        w->ShowContents();
        return false;
    case HELP_PARTIALKEY:
        w->ShowContents();
        w->ShowSearch(key);
        return true;
    case HELP_CONTENTS:
    default:
        w->ShowContents();
        return true;
    }
}

}  // namespace help
