// The designer window's data-field list: what it offers and what a field
// dropped from it onto a band becomes.

#include "engine_support.h"
#include "support/testsupport.h"

#include "datasetup/runtimedatamodule.h"
#include "designer/engine/reportdesigner.h"
#include "designer/window/designerform.h"
#include "designer/dialogs/dialogtoolkit.h"
#include "designer/window/fieldlist.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/field.h"
#include "platform/data/maindatasets.h"
#include "platform/userprompt.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// These overloads let gtest print QString and QStringList values as readable text in failure
// messages; the list is shown as its items joined by " | ".
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }

namespace korvel {
namespace {

// The window whose datasets reports may name (the program's main window).
class OwnerWindow : public QWidget, public Component
{
public:
    OwnerWindow() : Component(this)
    {
        setObjectName(QStringLiteral("Hoofdscherm"));
        // createMainDatasets gives this window its main datasets; the tests below see ADOTOSBDR
        // and ADODATABASES among them, and only ADOTOSBDR is kept in a member.
        ADOTOSBDR = createMainDatasets(this, nullptr).ADOTOSBDR;
    }
    // The Destroying state is set before the members and children are torn down.
    ~OwnerWindow() override { setState(Destroying, true); }
    TADOQuery *ADOTOSBDR = nullptr;
};

// Each test gets a fresh designer form in its own temporary folder, with a Klanten query that has
// listable fields, an Intern query that has none, and one detail band.
struct FieldListFixture : ::testing::Test
{
    QTemporaryDir folder;
    RecordingPrompt prompt;
    std::unique_ptr<TReportDesignerForm> form;
    TKRepDesigner *designer = nullptr;
    TDatafieldListform *list = nullptr;
    TQuery *klanten = nullptr;
    TKRDesignBand *detail = nullptr;

    void SetUp() override
    {
        // Class registration and the recording prompt must be in place before the form is built.
        test::prepareEngineClasses();
        setUserPrompt(&prompt);
        form = std::make_unique<TReportDesignerForm>(nullptr, folder.path());
        designer = form->KRepDesigner1;
        list = form->DatafieldListform;
        // Auto-edit is switched off so an insert made by a drop does not go on to property
        // editing.
        designer->SetAutoEditAfterInsert(false);
        TRuntimeDatamodule *dm = designer->Datamodule();
        klanten = new TQuery(dm);
        klanten->setObjectName(QStringLiteral("Klanten"));
        // Of these five fields only kla_naam, kla_id and kla_logo end up listed: "__kla_intern" is
        // left out by its prefix and kla_soort is hidden next.
        addPersistentFields(klanten, dm,
                            {{"TStringField", "kla_naam"}, {"TIntegerField", "kla_id"}, {"TGraphicField", "kla_logo"},
                             {"TStringField", "__kla_intern"}, {"TStringField", "kla_soort"}});
        klanten->FindField(QStringLiteral("kla_soort"))->SetVisible(false);
        klanten->FindField(QStringLiteral("kla_naam"))->SetDisplayLabel(QStringLiteral("Naam"));
        // Nothing of this one may be offered.
        auto *intern = new TQuery(dm);
        intern->setObjectName(QStringLiteral("Intern"));
        // Intern keeps only a "__" field and a hidden one, so it gets no root in the tree at all.
        addPersistentFields(intern, dm, {{"TStringField", "__sleutel"}, {"TStringField", "verborgen"}});
        intern->FindField(QStringLiteral("verborgen"))->SetVisible(false);

        detail = new TKRDesignBand(form.get(), form->KorvelReport);
        detail->SetBandType(rbDetail);
        detail->setObjectName(QStringLiteral("Detail"));
        detail->show();
        detail->SetHeight(80);
        // Arranging the bands and filling the tree here means every test starts with the list
        // already built for these datasets.
        form->KorvelReport->ArrangeBands();
        list->FillDatafieldTree();
    }
    void TearDown() override
    {
        // The modified flag is cleared and the form destroyed while the recording prompt is still
        // installed; the prompt is removed last.
        designer->SetModified(false);
        form.reset();
        setUserPrompt(nullptr);
    }

    // "ROOT: a|b" per dataset node.
    QStringList Tree() const
    {
        // A dataset root without children still yields "NAME: " with nothing after the colon.
        QStringList out;
        QTreeWidget *tree = list->DatafieldListbox;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QStringList fields;
            for (int k = 0; k < tree->topLevelItem(i)->childCount(); ++k)
                fields << tree->topLevelItem(i)->child(k)->text(0);
            out << tree->topLevelItem(i)->text(0) + QStringLiteral(": ") + fields.join(QLatin1Char('|'));
        }
        return out;
    }

    // The search covers roots and fields alike, so a dataset caption would match too; when
    // captions repeat, the first item found wins, and null means no item has the caption.
    QTreeWidgetItem *FieldNode(const QString &caption) const
    {
        const QList<QTreeWidgetItem *> found =
            list->DatafieldListbox->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // The drag as the tree makes it, dropped at a point of the report
    // through the report's own drag and drop events.
    bool Drop(const QString &caption, const QPoint &reportPoint)
    {
        QTreeWidgetItem *node = FieldNode(caption);
        if (!node)
            return false;
        // The mime data is made exactly as the tree makes it for a drag, and the pointer owns it
        // for the whole drop.
        std::unique_ptr<QMimeData> data(list->DatafieldListbox->FieldMimeData(node));
        if (!data)
            return false;
        QWidget *report = form->KorvelReport;
        // Enter, move and drop are sent in the order a real drag delivers them; the result is
        // whether the report accepted the final drop.
        QDragEnterEvent enter(reportPoint, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(report, &enter);
        QDragMoveEvent move(reportPoint, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(report, &move);
        QDropEvent drop(QPointF(reportPoint), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(report, &drop);
        return drop.isAccepted();
    }

    // w must lie inside the report for mapTo to give report coordinates.
    QPoint InReport(QWidget *w, const QPoint &p) const { return w->mapTo(form->KorvelReport, p); }
};

TEST_F(FieldListFixture, OffersVisibleFieldsOfDatasetsThatHaveAny)
{
    // "__" fields and hidden fields stay out; a dataset left with none is
    // not listed at all. Captions are the display labels, datasets in
    // upper case.
    EXPECT_EQ(Tree(), QStringList{QStringLiteral("KLANTEN: Naam|kla_id|kla_logo")});
    // The title comes from the designer's message table, under the key "Datafield".
    EXPECT_EQ(list->windowTitle(), designer->Message(QStringLiteral("Datafield")));
    EXPECT_EQ(list->objectName(), QStringLiteral("DatafieldListform"));
    EXPECT_EQ(list->DatafieldListbox->objectName(), QStringLiteral("DatafieldListbox"));
    // The program's own say: a caption of its choice, or none to withhold it.
    designer->OnShowDatafield = [](QObject *field, QString &caption) {
        const QString name = field->property("FieldName").toString();
        if (name == QLatin1String("kla_id"))
            caption.clear();
        else if (name == QLatin1String("kla_naam"))
            caption = QStringLiteral("Klantnaam");
    };
    // A handler set after the fill takes effect only once the tree is filled again.
    list->FillDatafieldTree();
    EXPECT_EQ(Tree(), QStringList{QStringLiteral("KLANTEN: Klantnaam|kla_logo")});
    designer->OnShowDatafield = nullptr;
}

TEST_F(FieldListFixture, SettingsShapeTheList)
{
    OwnerWindow owner;
    designer->SetDatasetOwner(&owner);
    // Each case sets all three settings, so nothing from the previous row carries over. The sorted
    // row shows that the sort ignores case: "kla_id" and "kla_logo" come before "Naam", while a
    // case-sensitive order would put the capital N first. The third row shows the name list
    // matches "klanten" against "Klanten" and that a "Name=Label" entry sets the root's caption,
    // upper-cased.
    const struct {
        const char *what;
        QStringList available, datasetLabels;
        bool sorted;
        QStringList expected;
    } cases[] = {
        {"report and owner datasets", {}, {}, false, {"KLANTEN: Naam|kla_id|kla_logo", "ADOTOSBDR", "ADODATABASES"}},
        {"sorted by caption", {QStringLiteral("Klanten")}, {}, true, {"KLANTEN: kla_id|kla_logo|Naam"}},
        {"a caption of its own", {QStringLiteral("klanten")}, {QStringLiteral("Klanten=Onze klanten")}, false,
         {"ONZE KLANTEN: Naam|kla_id|kla_logo"}},
        {"owner's dataset by owner and name", {QStringLiteral("Hoofdscherm.ADOTOSBDR")}, {}, false, {"ADOTOSBDR"}},
        {"none of the names", {QStringLiteral("Elders")}, {}, false, {}},
    };
    for (const auto &c : cases) {
        designer->SetAvailableDatasetNames(c.available);
        designer->SetDatasetDisplayLabels(c.datasetLabels);
        designer->SetDatafieldsSorted(c.sorted);
        list->FillDatafieldTree();
        // section(':', 0, 0) keeps the text before the first colon, so "ADOTOSBDR: f1|f2" becomes
        // "ADOTOSBDR".
        QStringList roots = Tree();
        // The main window's fields (46 of the company table) are not
        // spelled out here.
        for (QString &r : roots)
            if (r.startsWith(QStringLiteral("ADO")))
                r = r.section(QLatin1Char(':'), 0, 0);
        EXPECT_EQ(roots, c.expected) << c.what;
    }
    // owner lives on the stack and dies at the end of the test, so the designer's reference to it
    // is cleared first.
    designer->SetDatasetOwner(nullptr);
}

TEST_F(FieldListFixture, ShownOnlyWithSomethingToOfferAndWhileSwitchedOn)
{
    // Never without the window it floats beside.
    EXPECT_FALSE(list->isVisible());
    // Filling the tree once the form is shown is what makes the list appear beside it.
    form->show();
    list->FillDatafieldTree();
    EXPECT_TRUE(list->isVisible());
    // The view menu's switch.
    form->MenuAction(QStringLiteral("DatafieldsMI"))->trigger();
    // The menu action flips ShowDatafieldListbox; triggering it twice brings the list back.
    EXPECT_FALSE(designer->ShowDatafieldListbox());
    EXPECT_FALSE(list->isVisible());
    form->MenuAction(QStringLiteral("DatafieldsMI"))->trigger();
    EXPECT_TRUE(list->isVisible());
    // Without datasets (a new report) the list goes, and nothing is left
    // that would refer to the datasets gone.
    // The report wizard a new report starts over the shown window is left.
    SetDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
    // The dialog runner rejects the wizard that a new report opens; the new report still comes
    // about, and the runner is reset right after.
    ASSERT_TRUE(form->NewReport());
    SetDialogRunner({});
    // The zero wait and processEvents let deferred updates run before the tree and visibility are
    // checked.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Tree().isEmpty());
    EXPECT_FALSE(list->isVisible());
}

TEST_F(FieldListFixture, FloatsBesideTheWindowAndStaysInsideItWhenItShrinks)
{
    form->setWindowState(Qt::WindowNoState);
    form->setGeometry(100, 50, 900, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(list->isVisible());
    const QRect window = form->frameGeometry();
    // With the frame at x 100 and 900 wide, the list's right edge sits at 980 and its top 60
    // pixels below the frame's top.
    EXPECT_EQ(list->pos().x() + list->width(), window.x() + window.width() - 20) << "20 pixels left of the right edge";
    EXPECT_EQ(list->pos().y() - window.top(), 60);
    // The window shrinks past the list: back inside, 15 pixels from the
    // right; its top was inside already.
    const int top = form->mapFromGlobal(list->pos()).y();
    // Shrinking to 300 wide leaves the list past the right edge, so it moves to x = 300 − list
    // width − 15 in form coordinates.
    form->resize(300, 400);
    QCoreApplication::processEvents();
    const QPoint inside = form->mapFromGlobal(list->pos());
    EXPECT_EQ(inside.x(), form->width() - list->width() - 15);
    EXPECT_EQ(inside.y(), top);
}

TEST_F(FieldListFixture, DroppedFieldsBecomeDataElementsAtTheDropPoint)
{
    const struct {
        const char *caption;
        const char *className;
        const char *field;
        const char *shownCaption; // empty for pictures
    } cases[] = {
        {"Naam", "TKRDesignDBText", "kla_naam", "Naam"},
        {"kla_id", "TKRDesignDBText", "kla_id", "kla_id"},
        {"kla_logo", "TKRDesignDBImage", "kla_logo", ""},
    };
    // Each drop goes 100 pixels further right, at 10, 110 and 210, so no element lands on an
    // earlier one.
    int x = 10;
    for (const auto &c : cases) {
        ASSERT_TRUE(Drop(QString::fromLatin1(c.caption), InReport(detail, QPoint(x, 12)))) << c.caption;
        ASSERT_EQ(designer->SelectionCount(), 1) << c.caption;
        QWidget *made = designer->Selected(0);
        // className includes the namespace, so the expected name is prefixed with "korvel::".
        EXPECT_STREQ(made->metaObject()->className(), (QByteArray("korvel::") + c.className).constData());
        EXPECT_EQ(made->parentWidget(), detail);
        // A text then takes the size of its text (AutoSize); a picture
        // keeps the size it was given.
        EXPECT_EQ(made->pos(), QPoint(x, 12)) << c.caption;
        // An empty shown caption marks the picture row, the only one whose size is checked, at 60
        // by 20.
        if (!*c.shownCaption)
            EXPECT_EQ(made->size(), QSize(60, 20)) << c.caption;
        EXPECT_TRUE(made->property("AutoSize").toBool()) << c.caption;
        EXPECT_EQ(made->property("DataField").toString(), QString::fromLatin1(c.field));
        EXPECT_EQ(made->property("DataSet").value<QObject *>(), klanten) << c.caption;
        // A text shows the field's display label, so kla_naam shows "Naam" while kla_id, which has
        // no label, shows its field name.
        if (*c.shownCaption)
            EXPECT_EQ(made->property("Caption").toString(), QString::fromLatin1(c.shownCaption));
        x += 100;
    }
    EXPECT_TRUE(designer->Modified());
}

TEST_F(FieldListFixture, EveryKindOfBandTakesADrop)
{
    auto make = [&](TKRCustomBand *band, const char *name) {
        band->setObjectName(QString::fromLatin1(name));
        band->show();
        band->SetHeight(50);
        form->KorvelReport->ArrangeBands();
        return band;
    };
    // The child band is tied to the detail band before make names, sizes and places it.
    auto *child = new TKRDesignChildBand(form.get(), form->KorvelReport);
    child->SetParentBand(detail);
    const QList<TKRCustomBand *> bands = {
        make(new TKRDesignLoopband(form.get(), form->KorvelReport), "Lus"),
        make(new TKRDesignSubdetail(form.get(), form->KorvelReport), "Sub"),
        make(new TKRDesignGroup(form.get(), form->KorvelReport), "Groep"),
        make(child, "Kind"),
    };
    for (TKRCustomBand *band : bands) {
        // A height over 20 pixels keeps the drop point at y 10 inside the band.
        ASSERT_GT(band->height(), 20) << band->objectName().toStdString();
        ASSERT_TRUE(Drop(QStringLiteral("kla_id"), InReport(band, QPoint(30, 10)))) << band->objectName().toStdString();
        QWidget *made = designer->Selected(0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->parentWidget(), band) << band->objectName().toStdString();
        EXPECT_EQ(made->pos(), QPoint(30, 10)) << band->objectName().toStdString();
    }
}

TEST_F(FieldListFixture, ADropOnAnElementGoesToItsBandAndOneUndoTakesItAway)
{
    auto *label = new TKRDesignLabel(form.get(), detail);
    label->setObjectName(QStringLiteral("Kop"));
    label->SetAutoSize(false);
    // With the label at (100, 10), a drop at (5, 4) inside it lands in the band at (105, 14).
    label->SetBounds(100, 10, 200, 30);
    label->show();
    const QByteArray before = designer->SaveReportBytes();
    ASSERT_TRUE(Drop(QStringLiteral("Naam"), InReport(label, QPoint(5, 4))));
    QWidget *made = designer->Selected(0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parentWidget(), detail);
    EXPECT_EQ(made->pos(), QPoint(105, 14));
    // A single Undo bringing back the saved bytes shows the whole drop is one undo step.
    ASSERT_TRUE(designer->Undo());
    EXPECT_EQ(designer->SaveReportBytes(), before);
}

TEST_F(FieldListFixture, NothingIsInsertedOutsideBandsOrWhileEditingIsOff)
{
    // Counting first lets the end of the test prove no text element was added by any of the three
    // drops.
    const int elements = int(detail->findChildren<TKRDesignDBText *>().size());
    // Below the last band: no band takes it.
    EXPECT_FALSE(Drop(QStringLiteral("Naam"), QPoint(20, form->KorvelReport->height() - 5)));
    // With editing off a drop on the detail band is refused; editing is switched back on for the
    // last check.
    designer->SetEditingEnabled(false);
    EXPECT_FALSE(Drop(QStringLiteral("Naam"), InReport(detail, QPoint(10, 10))));
    designer->SetEditingEnabled(true);
    // Data from elsewhere is not a field of the list.
    QMimeData foreign;
    // Data holding only text is not what the field tree makes; only the drop event is sent, with
    // no enter or move before it.
    foreign.setText(QStringLiteral("kla_naam"));
    QDropEvent drop(QPointF(InReport(detail, QPoint(10, 10))), Qt::CopyAction, &foreign, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(form->KorvelReport, &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(detail->findChildren<TKRDesignDBText *>().size(), elements);
    EXPECT_FALSE(designer->Modified());
}

} // namespace
} // namespace korvel
