#pragma once

#include "designer/wizards/labelformats.h"
#include "report/reportenums.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace korvel {

class Component;
class TCustomKorvelRep;
class TDataSet;
class TKRCustomBand;
class TKRDCtrlFactory;
class TKRepDesigner;

// The kinds of report the wizard makes, in the order of its type page.
enum class TKRWizardReportType { Empty, List, Form, Single, Columns, Labels };

// Everything the wizard's pages decided, in the units the pages show
// (lengths in millimetres, fonts in points).
struct TKRWizardChoices
{
    TKRWizardReportType type = TKRWizardReportType::Empty;
    TDataSet *dataSet = nullptr;
    QStringList fields; // field names, in the order of the used list

    bool title = true;
    bool pageHeader = true;
    bool pageFooter = false;
    bool summary = false;

    bool landscape = false;
    int columns = 1;
    QString columnSpacing = QStringLiteral("1"); // as typed; unreadable is ignored
    QString reportTitle = QStringLiteral("Report");

    QFont dataFont = QFont(QStringLiteral("Arial"), 10);
    QFont headerFont = QFont(QStringLiteral("Arial"), 10);
    bool horizontalLines = false;
    bool verticalLines = false;
    bool columnLines = false;

    // Mailing labels
    QString paperName = QStringLiteral("A4");
    TKRLabelPage labels;
};

// Makes bands, labels, data fields and shapes on a report. Positions and
// sizes are screen pixels at 100 %.
class TKorvelreportCreator
{
public:
    TKorvelreportCreator(TCustomKorvelRep *report, Component *owner, TKRDCtrlFactory *factory);
    virtual ~TKorvelreportCreator();

    TCustomKorvelRep *Report() const { return m_report; }

    // Destroys every band of the report.
    virtual void ClearReport();
    TKRCustomBand *AddBand(TKRBandType type, int height, const QString &name);
    // A loop band, a child band of parent.
    TKRCustomBand *AddLoopBand(int height, const QString &name);
    TKRCustomBand *AddChildBand(TKRCustomBand *parent, int height, const QString &name);
    // A data field text "KRDBText<n>", 60 x 20, AutoSize on, captioned with
    // the field's display label.
    QWidget *AddDataText(TKRCustomBand *band, TDataSet *dataSet, const QFont &font, int top, int left,
                         const QString &fieldName);
    // A label "KRLabel<n>", AutoSize on.
    QWidget *AddLabel(TKRCustomBand *band, const QString &caption, const QFont &font, int top, int left);
    // A shape "KRShape<n>".
    QWidget *AddShape(TKRCustomBand *band, TKRShapeType shape, int height, int width, int top, int left);
    // Hands a new component to whoever designs the report.
    virtual void Register(QWidget *component);

    // The field whose display label is caption; caption itself otherwise.
    static QString FieldNameOfCaption(TDataSet *dataSet, const QString &caption);

    // The whole report of the wizard's choices.
    void Generate(const TKRWizardChoices &choices);

    // Pixels at 100 % and 0.1 mm.
    static double NativeOfPixels(double pixels);
    static double PixelsOfNative(double native);

protected:
    void GenerateList(const TKRWizardChoices &c);
    void GenerateSingle(const TKRWizardChoices &c);
    void GenerateForm(const TKRWizardChoices &c);
    void GenerateLabels(const TKRWizardChoices &c);
    // Caption and value per row from top; returns the height used.
    int LayOutFormFields(TKRCustomBand *band, const TKRWizardChoices &c, int top);
    void AddTitle(const TKRWizardChoices &c);
    void AddOptionalBands(const TKRWizardChoices &c);
    int BodyWidth() const;
    int BodyHeight() const;
    void SetSize(QWidget *element, int left, int top, int width, int height);
    QString NewName(const QString &base) const;

    TCustomKorvelRep *m_report;
    Component *m_owner;
    TKRDCtrlFactory *m_factory;
};

// Column widths of a list: display width × font size + 5 per field; while
// the sum is wider than the band, rounds narrow every field wider than
// s + 5 to 90 % (half to even) until the fields fit or a round changes nothing.
QList<int> ListColumnWidths(const QList<int> &displayWidths, int fontSize, int bandWidth);

// The report creator of the designer: components go to the designer.
class TKRDReportCreator : public TKorvelreportCreator
{
public:
    explicit TKRDReportCreator(TKRepDesigner *designer);
    void ClearReport() override;
    void Register(QWidget *component) override;

private:
    TKRepDesigner *m_designer;
};

} // namespace korvel
