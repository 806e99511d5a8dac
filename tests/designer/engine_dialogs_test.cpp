// The report designer with the real property dialogs behind OnEditProperties,
// as the designer window connects them.
#include "reportdesigner_support.h"

#include "designer/dialogs/dialogtoolkit.h"
#include "designer/dialogs/propertydialogs.h"
#include "report/design/designelements.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::DesignerHost;
using test::ReportDesignerHost;

struct DesignerWithDialogs : ::testing::Test
{
    ReportDesignerHost host;
    TKRepDesigner *d = host.designer;
    TKRDesignBand *detail = host.AddBand(QStringLiteral("Detail"), 150);
    int answer = QDialog::Accepted;
    int dialogsRun = 0;

    DesignerWithDialogs()
    {
        // The engine keeps the snapshot while the dialog is open.
        TDialogSettings settings;
        settings.RecordUndo = false;
        d->OnEditProperties = [this, settings](TKRepDesigner *designer, QObject *element, bool &changed) {
            changed = EditElementProperties(*designer, &host, qobject_cast<QWidget *>(element), settings);
        };
        SetDialogRunner([this](QDialog *) {
            ++dialogsRun;
            return answer;
        });
        d->SetUndoEnabled(true);
    }
    ~DesignerWithDialogs() override { SetDialogRunner({}); }

    QList<TKRDesignTeeChart *> charts() const
    {
        return detail->findChildren<TKRDesignTeeChart *>(Qt::FindDirectChildrenOnly);
    }
};

TEST_F(DesignerWithDialogs, AChartInsertedWithItsDialogStaysAfterOkAndGoesAfterCancel)
{
    d->SetAutoEditAfterInsert(true); // the host switches it off for the other tests
    const QByteArray before = host.Bytes();

    answer = QDialog::Accepted;
    d->SetInsertMode(16);
    host.Click(detail, QPoint(40, 20));
    EXPECT_EQ(dialogsRun, 1);
    ASSERT_EQ(charts().size(), 1);
    EXPECT_EQ(d->SelectionList(), QList<QWidget *>{charts().first()});
    d->Undo();
    // Undo reads the report back: the band is a new object of the same name.
    detail = qobject_cast<TKRDesignBand *>(host.findComponent(QStringLiteral("Detail")));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(charts().isEmpty());
    EXPECT_EQ(host.Bytes(), before);

    answer = QDialog::Rejected;
    d->SetInsertMode(16);
    host.now += 1000;
    host.Click(detail, QPoint(40, 20));
    EXPECT_EQ(dialogsRun, 2);
    EXPECT_TRUE(charts().isEmpty());
    EXPECT_EQ(host.Bytes(), before);
}

TEST_F(DesignerWithDialogs, ALabelDialogClosedWithoutChangesLeavesNoStep)
{
    TKRDesignLabel *label = host.AddLabel(detail, QStringLiteral("Naam"), {10, 10, 60, 16});
    const QByteArray before = host.Bytes();
    d->SetModified(false);
    for (int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        answer = result;
        EXPECT_FALSE(d->EditProperties(label));
        EXPECT_EQ(host.Bytes(), before);
        EXPECT_FALSE(d->CanUndo());
        EXPECT_FALSE(d->Modified());
    }
}

} // namespace
} // namespace korvel
