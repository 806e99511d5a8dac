/*
 * Checks that when the standard preview's save command cannot write a file, it reports the problem
 * and leaves the earlier file unchanged, for each of nine extensions. The test first creates the
 * eight filter components that the main window also declares, then builds a 30-ride demo report
 * and shows it in one preview window. It reuses that window for eighteen rounds: each extension is
 * paired with two ways of blocking the write. The first puts a folder at the file's path. The
 * second leaves an older file holding "vorige" and protects it. Each round expects exactly one
 * prompt that names the blocked file. It also expects the page count to be unchanged afterwards.
 */
#include "preview_support.h"

#include "output/export/filtercomponents.h"
#include "output/export/htmlfilter.h"
#include "output/export/pdffilter.h"
#include "output/export/xmlfilter.h"
#include "output/printer.h"
#include "preview/standardpreview.h"
#include "support/smalldisk.h"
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

    // KRP has no component here because it is the preview's own page-file format, which the save
    // dialog lists first.
    for (const char *extension : {"KRP", "TXT", "CSV", "XLS", "RTF", "WMF", "PDF", "HTM", "KRX"}) {
        for (const bool folderInTheWay : {true, false}) {
            SCOPED_TRACE(std::string(extension) + (folderInTheWay ? " map" : " beschermd"));
            QTemporaryDir dir;
            const QString target = dir.filePath(QStringLiteral("uit.") + QLatin1String(extension));
            // A WMF export writes one file per page, so the first file written is uit001.wmf
            // beside the typed name, and the blocker has to sit at that name.
            const QString written = QLatin1String(extension) == QLatin1String("WMF")
                                        ? dir.filePath(QStringLiteral("uit001.wmf"))
                                        : target;
            if (folderInTheWay) {
                ASSERT_TRUE(QDir().mkdir(written));
            } else {
                writeFile(dir, QFileInfo(written).fileName(), "vorige");
                ASSERT_TRUE(protectFile(written));
            }
            PromptScope scope;
            // Format 1 is passed for every extension, so the typed extension alone chooses the
            // export.
            window.SaveAs(target, 1);
            ASSERT_EQ(scope.prompt.shown.size(), 1);
            EXPECT_TRUE(scope.prompt.shown.first().text.contains(QFileInfo(written).fileName()))
                << scope.prompt.shown.first().text.toStdString();
            if (!folderInTheWay) {
                EXPECT_EQ(fileContents(written), QByteArray("vorige"));
                // Permission is given back before the temporary folder of this round is removed; a
                // failed EXPECT above still lets this line run.
                unprotectFile(written);
            }
            // The window and printer are shared across all eighteen rounds, so a failed save must
            // never drop pages that later rounds rely on.
            EXPECT_EQ(demo.report->Printer()->PageCount(), pages);
        }
    }
}
