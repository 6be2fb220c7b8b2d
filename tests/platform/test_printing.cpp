#include "common/Fixtures.h"
#include "common/Progress.h"
#include "platform/events.h"
#include "platform/printing.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <tuple>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!progress::Finished(p)) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(Printing, PdfOutputHoldsThePrintedPage) {
    TempDir dir;
    const QString pdf = dir.File(QStringLiteral("out.pdf"));
    printing::SetPdfOutput(pdf);
    EXPECT_EQ(printing::PdfOutput(), pdf);
    {
        const std::unique_ptr<QPrinter> printer = printing::NewJobPrinter();
        QPainter painter;
        ASSERT_TRUE(painter.begin(printer.get()));
        painter.setFont(QFont(QStringLiteral("Sans"), 12));
        painter.drawText(QPointF(200, 400), QStringLiteral("Project Report Page 1"));
        printer->newPage();
        painter.drawText(QPointF(200, 400), QStringLiteral("Second page"));
        EXPECT_EQ(printing::CheckJob(*printer, painter.end()), QString());
    }
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Project Report Page 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Second page")));
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2);  // two pages
    printing::SetPdfOutput(QString());
    EXPECT_EQ(printing::NewJobPrinter()->outputFileName(), QString());
}

// A PDF the disk could take only part of is no printout: the job is told as failed and the part
// is removed. The file-size limit of the process stands in for a disk that fills up part way: the
// writer's first bytes land, the rest (the end of the file among them) do not, and the writer
// itself reports nothing. Cut at several points, from a few bytes to most of the file.
TEST(Printing, APdfCutShortIsNoPrintout) {
    TempDir dir;
    const QString whole = dir.File(QStringLiteral("whole.pdf"));
    const auto print = [&](const QString& pdf) {
        printing::SetPdfOutput(pdf);
        const std::unique_ptr<QPrinter> printer = printing::NewJobPrinter();
        QPainter painter;
        if (!painter.begin(printer.get())) return QStringLiteral("<not begun>");
        for (int page = 1; page <= 3; ++page) {
            if (page > 1) printer->newPage();
            for (int line = 0; line < 40; ++line)
                painter.drawText(QPointF(200, 200 + 100 * line), QStringLiteral("Page %1 line %2").arg(page).arg(line));
        }
        const bool ended = painter.end();
        return printing::CheckJob(*printer, ended);
    };
    ASSERT_EQ(print(whole), QString());
    const qint64 size = QFileInfo(whole).size();
    ASSERT_GT(size, 4096);

    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);  // a write over the limit fails instead of ending the process
    rlimit was = {};
    getrlimit(RLIMIT_FSIZE, &was);
    for (const qint64 cut : {qint64(16), qint64(1024), size / 2, size - 16}) {
        SCOPED_TRACE(cut);
        const QString pdf = dir.File(QStringLiteral("cut%1.pdf").arg(cut));
        rlimit limit = was;
        limit.rlim_cur = static_cast<rlim_t>(cut);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const QString told = print(pdf);
        setrlimit(RLIMIT_FSIZE, &was);
        EXPECT_EQ(told, QStringLiteral("The file %1 could not be written in full; the disk may be full.").arg(pdf));
        EXPECT_FALSE(QFile::exists(pdf)) << "a broken printout was left behind";
    }
    sigaction(SIGXFSZ, &before, nullptr);
    // The limit gone, the same job prints whole again.
    const QString again = dir.File(QStringLiteral("again.pdf"));
    EXPECT_EQ(print(again), QString());
    EXPECT_TRUE(QFile::exists(again));
    printing::SetPdfOutput(QString());
}

// Each job has its own printer; what Print Setup chose carries over to every later job.
TEST(Printing, EveryJobGetsAFreshPrinterWithTheChosenSetup) {
    TempDir dir;
    const std::unique_ptr<QPrinter> setup = printing::SetupPrinter();
    setup->setPageOrientation(QPageLayout::Landscape);
    printing::KeepSetup(*setup);
    printing::SetPdfOutput(dir.File(QStringLiteral("a.pdf")));
    const std::unique_ptr<QPrinter> first = printing::NewJobPrinter();
    const std::unique_ptr<QPrinter> second = printing::NewJobPrinter();
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(second->outputFileName(), dir.File(QStringLiteral("a.pdf")));
    setup->setPageOrientation(QPageLayout::Portrait);
    printing::KeepSetup(*setup);
    printing::SetPdfOutput(QString());
}

TEST(Events, WaitKeepsEventsRunning) {
    // Timers fire in the order they are due: one due within the wait has fired when it ends (events
    // ran, and the wait lasted its time), one due after it has not (the wait ended then).
    bool within = false, after = false;
    QTimer withinTimer, afterTimer;  // stopped with the test
    for (auto [timer, ms, flag] : {std::tuple{&withinTimer, 40, &within}, std::tuple{&afterTimer, 5000, &after}}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [fired = flag] { *fired = true; });
        timer->start(ms);
    }
    events::Wait(60);
    EXPECT_TRUE(within);
    EXPECT_FALSE(after);
    EXPECT_GT(events::ScreenWidthTwips(), 0);
    EXPECT_EQ(events::ScreenWidthTwips() % events::TwipsPerPixel, 0);
    EXPECT_EQ(events::PixelsToTwips(100), 1500);
}

}  // namespace
