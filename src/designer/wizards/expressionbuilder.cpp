/*
 * Fits the engine's expression builder dialog to the report designer: its captions, the designer's
 * datasets, field entries passed through the designer's OnShowDatafield filter, and nested
 * builders of the same kind. InstallExpressionBuilders registers two global callbacks. One lists
 * the datasets of every runtime data module. The other walks up the parent widgets to choose
 * between the engine's builder, with or without an environment, and the designer's builder.
 * RunDesignerExpressionBuilder returns the expression only when Open reports success.
 */
#include "designer/wizards/expressionbuilder.h"

#include "datasetup/runtimedatamodule.h"
#include "designer/engine/reportdesigner.h"
#include "expr/dialogs/environmenteditor.h"
#include "expr/environment.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "report/report.h"

namespace korvel {

TKRBuilderTexts DesignerBuilderTexts()
{
    TKRBuilderTexts t;
    t.caption = QStringLiteral("Expressie Wizard");
    t.heading = QStringLiteral("Voer expressie in:");
    t.fieldButton = QStringLiteral("&Database veld");
    t.functionButton = QStringLiteral("&Functie");
    t.variableButton = QStringLiteral("&Variabele");
    t.validateButton = QStringLiteral("Control&eer");
    t.clearButton = QStringLiteral("Herstel");
    t.okButton = QStringLiteral("OK");
    t.cancelButton = QStringLiteral("Afbreken");
    t.notCaption = QStringLiteral("Not");
    t.andCaption = QStringLiteral("EN");
    t.orCaption = QStringLiteral("OF");
    t.fieldPage = QStringLiteral("Voeg database veld in expressie in");
    t.datasetLabel = QStringLiteral("Selecteer dataset");
    t.fieldsLabel = QStringLiteral("Beschikbare velden");
    t.functionPage = QStringLiteral("Selecteer functie");
    t.continueButton = QStringLiteral("Doorgaan");
    // These eight category captions are handed to the base builder in this order.
    t.categories = {QStringLiteral("Alles"),      QStringLiteral("Datum & tijd"), QStringLiteral("Wiskundig & Reeks"),
                    QStringLiteral("Statistiek"), QStringLiteral("Database"),     QStringLiteral("Logisch"),
                    QStringLiteral("Informatie"), QStringLiteral("Andere")};
    t.argumentPage = QStringLiteral("Voer de parameters in voor de functie");
    t.argLogical = QStringLiteral("Argument %1 - logical");
    t.argNumeric = QStringLiteral("Argument %1 - numeric");
    t.argText = QStringLiteral("Argument %1 - text");
    t.argValue = QStringLiteral("Argument %1 - Waarde :");
    t.nestedHeading = QStringLiteral("Geef %1. parameter voor %2");
    t.noErrors = QStringLiteral("Er zijn geen fouten. Resultaat is : ");
    t.errorPrefix = QStringLiteral("ERROR: ");
    t.messageTitle = QStringLiteral("Expressie Wizard");
    return t;
}

TKRDExpressionBuilder::TKRDExpressionBuilder(TKRepDesigner *designer, QWidget *parent)
    : TKRExpressionBuilder(DesignerBuilderTexts(), parent)
    , m_designer(designer)
{
    setObjectName(QStringLiteral("TKRDExpressionBuilder"));
    // Build runs after m_designer is set, so any call it makes to ListedDataSets or FieldEntries
    // sees the designer.
    Build();
}

QList<TDataSet *> TKRDExpressionBuilder::ListedDataSets() const
{
    // With no designer, or once the designer is gone, no datasets are listed.
    return m_designer ? m_designer->DataSets() : QList<TDataSet *>();
}

// fieldNames is appended to, not cleared, one name for each entry in step, so entry i and the name
// at the same offset describe the same field.
QStringList TKRDExpressionBuilder::FieldEntries(TDataSet *dataSet, QStringList &fieldNames) const
{
    QStringList entries;
    for (TField *f : dataSet->Fields()) {
        // Fields whose name starts with "__" are the data setup's own.
        if (!f->Visible() || f->FieldName().startsWith(QLatin1String("__")))
            continue;
        const QString label = f->DisplayLabel();
        // A field CUSTNO labelled "Customer" shows as "CUSTNO  (Customer)"; with no label, or a
        // label equal to the name, only the name shows.
        QString entry = label.isEmpty() || label == f->FieldName()
                            ? f->FieldName()
                            : f->FieldName() + QStringLiteral("  (") + label + QLatin1Char(')');
        // The designer's filter may rename the entry or, by emptying it, hide the field.
        if (m_designer && m_designer->OnShowDatafield) {
            m_designer->OnShowDatafield(f, entry);
            if (entry.isEmpty())
                continue;
        }
        entries << entry;
        fieldNames << f->FieldName();
    }
    return entries;
}

std::unique_ptr<TKRExpressionBuilder> TKRDExpressionBuilder::CreateNested() const
{
    // The nested builder shares the designer and has this builder as its parent widget; const_cast
    // is needed because the parent must be non-const.
    return std::make_unique<TKRDExpressionBuilder>(m_designer.data(), const_cast<TKRDExpressionBuilder *>(this));
}

TKRepDesigner *DesignerOf(QWidget *widget)
{
    // Starts at the widget itself and checks only the direct children of each ancestor, so the
    // nearest designer wins.
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *designer = w->findChild<TKRepDesigner *>(QString(), Qt::FindDirectChildrenOnly))
            return designer;
    return nullptr;
}

std::optional<QString> RunDesignerExpressionBuilder(TKRepDesigner *designer, QWidget *parent, const QString &text,
                                                    const QString &heading)
{
    TKRDExpressionBuilder builder(designer, parent);
    // Returning nullopt when Open fails keeps a cancelled dialog apart from an empty expression.
    if (!builder.Open(heading, text))
        return std::nullopt;
    return builder.Expression();
}

void InstallExpressionBuilders()
{
    SetDataModuleDataSets([] {
        QList<TDataSet *> list;
        for (TRuntimeDatamodule *module : TRuntimeDatamodule::DataModules())
            if (module)
                list << module->DataSets();
        return list;
    });
    SetExpressionBuilder([](QWidget *parent, const QString &text) -> std::optional<QString> {
        // The nearest of the two decides: an environment editor opened from
        // the designer still gets the engine's builder.
        for (QWidget *w = parent; w; w = w->parentWidget()) {
            if (auto *editor = qobject_cast<TKREnvironmentEditor *>(w))
                return RunEngineExpressionBuilder(parent, text, editor->Shown());
            // A designer builder does not match here, so the walk goes on upward until it reaches
            // its designer.
            if (auto *engineBuilder = qobject_cast<TKRExpressionBuilder *>(w))
                if (!qobject_cast<TKRDExpressionBuilder *>(w))
                    return RunEngineExpressionBuilder(parent, text, engineBuilder->LocalEnvironment());
            if (auto *designer = w->findChild<TKRepDesigner *>(QString(), Qt::FindDirectChildrenOnly))
                return RunDesignerExpressionBuilder(designer, parent, text);
        }
        // When no ancestor matches, the engine's builder opens without an environment.
        return RunEngineExpressionBuilder(parent, text);
    });
}

} // namespace korvel
