/*
 * Checks the RTF reader and writer, and the drawing done by the rich-text element. Reader tests
 * feed RTF into a QTextDocument and inspect its blocks, alignment and character formats. A round
 * trip through WriteRtf must keep the plain text, alignment and formats. Damaged input only has to
 * return. The printing test puts a rich-text element on a band, drives a document by hand on a
 * fresh printer, and reads back the text records of page 1.
 */
#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "report/band.h"
#include "report/elements/richtext.h"
#include "report/elements/rtf.h"
#include "report/report.h"
#include "report_support.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace korvel;

namespace {

TEST(Rtf, ReadsTheSubsetReportsUse)
{
    QTextDocument doc;
    // The font table maps f1 to the family checked below, and index 1 of the color table is red;
    // each par closes one of the two blocks.
    ReadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;}"
            "\\pard\\qc\\b Kop\\b0\\par\\pard \\f1\\cf1 rood \\'e9\\u8364? \\{x\\}\\par}",
            doc);
    ASSERT_EQ(doc.blockCount(), 2);
    EXPECT_EQ(doc.begin().text(), QStringLiteral("Kop"));
    EXPECT_TRUE(doc.begin().blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_EQ(doc.begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    const QTextBlock second = doc.begin().next();
    // Escaped braces arrive as literal braces, and the hex and unicode escapes must yield the
    // characters in the expected text.
    EXPECT_EQ(second.text(), QStringLiteral("rood é€ {x}"));
    const QTextCharFormat f = second.begin().fragment().charFormat();
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
}

TEST(Rtf, WriterOutputReadsBackTheSame)
{
    QTextDocument doc;
    ReadRtf("{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}\\pard\\qr\\i schuin\\i0 en \\cf1\\ul blauw\\par\\pard "
            "tweede \\\\ regel € \\tab x}",
            doc);
    QTextDocument copy;
    // Reading the writer's output into a second document must reproduce the same plain text.
    ReadRtf(WriteRtf(doc), copy);
    EXPECT_EQ(copy.toPlainText(), doc.toPlainText());
    ASSERT_EQ(copy.blockCount(), 2);
    EXPECT_TRUE(copy.begin().blockFormat().alignment() & Qt::AlignRight);
    const QTextBlock first = copy.begin();
    bool sawItalic = false, sawBlueUnderline = false;
    // Formats are checked per fragment, since one block holds several differently formatted runs.
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (it.fragment().text().contains(QStringLiteral("schuin")))
            sawItalic = f.fontItalic();
        if (it.fragment().text().contains(QStringLiteral("blauw")))
            sawBlueUnderline = f.fontUnderline() && f.foreground().color() == QColor(0, 0, 255);
    }
    EXPECT_TRUE(sawItalic);
    EXPECT_TRUE(sawBlueUnderline);
}

TEST(Rtf, PlainTextAndDamagedInputDoNotFail)
{
    QTextDocument doc;
    ReadRtf("gewone tekst", doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("gewone tekst"));
    // Each input is cut off or malformed, one with an oversized font number; the only check is
    // that ReadRtf returns.
    for (const char *bad : {"{\\rtf1", "{\\rtf1 }}}}", "{\\rtf1 \\'", "{\\rtf1 \\u", "{\\rtf1 {\\fonttbl{\\f9999999999 X;}} a}"}) {
        ReadRtf(QByteArray(bad), doc);
        SUCCEED();
    }
}

TEST(RichTextPrinting, DrawsItsTextIntoThePage)
{
    test::ReportFixture f;
    TKRBand *band = f.report->CreateBand(rbDetail);
    auto *rich = new TKRRichText(f.form.get(), band);
    rich->SetRtf("{\\rtf1 Eerste regel\\par Tweede regel}");
    rich->Size()->SetNative(TKRPrintableSize::iWidth, 800);
    rich->Size()->SetNative(TKRPrintableSize::iHeight, 200);
    // A fresh producer is installed, and the document is begun and a page added by hand, so that
    // PrintAt has a page to draw on.
    f.report->ReplacePrinter(std::make_unique<TKRPrinter>());
    TKRPrinter *printer = f.report->Printer();
    printer->BeginDocument();
    printer->NewPage();
    // Imitates an active run around BeginElementRun and PrintAt, restored afterwards.
    f.report->Run().available = false;
    rich->BeginElementRun(f.report);
    rich->PrintAt(100, 100);
    EXPECT_TRUE(rich->Finished);
    f.report->Run().available = true;
    printer->EndDocument();
    const auto page = printer->PageByNumber(1);
    QString all;
    // Joining records with a bar keeps them apart in the failure message.
    for (const MetafileText &t : page->textRecords())
        all += t.text + QLatin1Char('|');
    EXPECT_TRUE(all.contains(QStringLiteral("Eerste"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Tweede"))) << all.toStdString();
}

} // namespace
