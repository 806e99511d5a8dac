#include "preview_support.h"

#include "output/export/filtercomponents.h"
#include "output/export/htmlfilter.h"
#include "output/export/pdffilter.h"
#include "output/export/xmlfilter.h"
#include "output/printer.h"
#include "preview/standardpreview.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

bool protect(const QString &path)
{
    if (geteuid() != 0)
        return QFile::setPermissions(path, QFileDevice::ReadOwner);
    return QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
}

void unprotect(const QString &path)
{
    if (geteuid() == 0)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ontbreekt>");
}

} // namespace

// The save command of the preview: a file it cannot write is a message, the
// previous file stays, and the window keeps its pages.
TEST(SaveFailure, EveryFormatReportsAFileItCannotWriteAndKeepsThePreviousOne)
{
    TKRTextFilter text;
    TKRCSVFilter csv;
    TKRExcelFilter excel;
    TKRRTFFilter rtf;
    TKRWMFFilter wmf;
    TKRPDFFilter pdf;
    TKRHTMLFilter html;
    TKRXMLSFilter xml;
    DemoReport demo(30);
    ASSERT_TRUE(demo.report->GeneratePages());
    TKRStandardPreview window(demo.report->Printer());
    window.show();
    settle();
    const int pages = demo.report->Printer()->PageCount();

    for (const char *extension : {"KRP", "TXT", "CSV", "XLS", "RTF", "WMF", "PDF", "HTM", "KRX"}) {
        for (const bool folderInTheWay : {true, false}) {
            SCOPED_TRACE(std::string(extension) + (folderInTheWay ? " map" : " beschermd"));
            QTemporaryDir dir;
            const QString target = dir.filePath(QStringLiteral("uit.") + QLatin1String(extension));
            const QString written = QLatin1String(extension) == QLatin1String("WMF")
                                        ? dir.filePath(QStringLiteral("uit001.wmf"))
                                        : target;
            if (folderInTheWay) {
                ASSERT_TRUE(QDir().mkdir(written));
            } else {
                writeFile(dir, QFileInfo(written).fileName(), "vorige");
                ASSERT_TRUE(protect(written));
            }
            PromptScope scope;
            window.SaveAs(target, 1);
            ASSERT_EQ(scope.prompt.shown.size(), 1);
            EXPECT_TRUE(scope.prompt.shown.first().text.contains(QFileInfo(written).fileName()))
                << scope.prompt.shown.first().text.toStdString();
            if (!folderInTheWay) {
                EXPECT_EQ(contents(written), QByteArray("vorige"));
                unprotect(written);
            }
            EXPECT_EQ(demo.report->Printer()->PageCount(), pages);
        }
    }
}
