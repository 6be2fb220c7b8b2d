#include "common/Fixtures.h"
#include "platform/events.h"
#include "platform/printing.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000)) return QStringLiteral("<pdftotext failed>");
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
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    events::Wait(60);
    EXPECT_TRUE(fired);
    EXPECT_GE(clock.elapsed(), 55);
    EXPECT_GT(events::ScreenWidthTwips(), 0);
    EXPECT_EQ(events::ScreenWidthTwips() % events::TwipsPerPixel, 0);
    EXPECT_EQ(events::PixelsToTwips(100), 1500);
}

}  // namespace
