#pragma once

#include "expr/dialogs/expressionbuilder.h"

#include <QPointer>

#include <optional>

namespace korvel {

class TKRepDesigner;

// The designer's texts (Dutch).
TKRBuilderTexts DesignerBuilderTexts();

// "Expressie Wizard": the builder of the designer's dialogs. It lists the
// designer's datasets and of each the visible fields whose name does not
// start with "__" (and that the designer's field filter lets through), has
// no variable page, and never offers the designer-only functions.
class TKRDExpressionBuilder : public TKRExpressionBuilder
{
    Q_OBJECT
public:
    explicit TKRDExpressionBuilder(TKRepDesigner *designer, QWidget *parent = nullptr);

    TKRepDesigner *Designer() const { return m_designer; }

protected:
    QList<TDataSet *> ListedDataSets() const override;
    QStringList FieldEntries(TDataSet *dataSet, QStringList &fieldNames) const override;
    bool ListsCategory(int category) const override { return category != 8; }
    bool OffersVariables() const override { return false; }
    std::unique_ptr<TKRExpressionBuilder> CreateNested() const override;
    TKREvEnvironment *ValidationEnvironment() const override { return nullptr; }

private:
    QPointer<TKRepDesigner> m_designer;
};

// The builder of RunExpressionBuilder for the whole program: a caller inside
// an environment editor gets the engine's builder, a caller inside the
// designer window the designer's, anyone else the engine's. Also tells the
// engine's builder where the data modules' datasets are.
void InstallExpressionBuilders();

// The designer that owns widget's window, if any.
TKRepDesigner *DesignerOf(QWidget *widget);

std::optional<QString> RunDesignerExpressionBuilder(TKRepDesigner *designer, QWidget *parent, const QString &text,
                                                    const QString &heading = QString());

} // namespace korvel
