#pragma once

#include "report/elements/customlabel.h"

#include <QPointer>

#include <memory>

namespace korvel {

class TDataSet;
class TField;
class TKREvaluator;
class TKREvValue;

// The text of a field as a field text element prints it: memo and blob
// fields give their text, an empty mask or a string field the display text,
// numbers the value in the mask's float format, dates the value in the mask's
// date-time format. Any error gives an empty text.
QString FieldTextWithMask(TField *field, const QString &mask);
// An expression value as an expression element prints it.
QString ExpressionValueText(const TKREvValue &value, const QString &mask);
// Applies a money format ("%m", "%.2m", "Totaal %m") to a value.
QString FormatMoney(const QString &format, double value);

// The value of a database field.
class TKRDBText : public TKRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(korvel::TDataSet *DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)

public:
    Q_INVOKABLE explicit TKRDBText(Component *owner = nullptr, QWidget *parent = nullptr);

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet) { m_dataSet = dataSet; }
    QString DataField() const { return m_dataField; }
    // Also shows the field name as the caption.
    void SetDataField(const QString &field);
    QString Mask() const { return m_mask; }
    void SetMask(const QString &mask) { m_mask = mask; }

    bool IsCaptionBased() const override { return !m_memoField; }
    void BeginElementRun(TCustomKorvelRep *report) override;
    void EndElementRun() override;
    QString FieldText() override;
    int MeasuredHeight() override;
    bool StretchesWithContent() const override { return true; }

protected:
    void PreparePrintText() override;
    QStringList SourceTexts() const override;

private:
    TField *CurrentField() const;

    QPointer<TDataSet> m_dataSet;
    QString m_dataField;
    QString m_mask;
    QPointer<TField> m_field;
    int m_fieldIndex = -1;
    bool m_memoField = false;
    QStringList m_memoLines;
};

// The result of an expression, aggregates included.
class TKRExpr : public TKRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(QObject *Master READ Master WRITE SetMaster)
    Q_PROPERTY(bool ResetAfterPrint READ ResetAfterPrint WRITE SetResetAfterPrint)

public:
    Q_INVOKABLE explicit TKRExpr(Component *owner = nullptr, QWidget *parent = nullptr);
    ~TKRExpr() override;

    QString Expression() const { return m_expression; }
    // Also shows the expression (or "(geen)") as the caption.
    void SetExpression(const QString &expression);
    QString Mask() const { return m_mask; }
    void SetMask(const QString &mask) { m_mask = mask; }
    QObject *Master() const { return m_master; }
    void SetMaster(QObject *master) { m_master = master; }
    bool ResetAfterPrint() const { return m_resetAfterPrint; }
    void SetResetAfterPrint(bool on) { m_resetAfterPrint = on; }

    TKREvaluator &Evaluator() { return *m_evaluator; }
    void ResetAggregates() override;
    // Aggregates accumulate when the controller's detail prints.
    void BandNotification(int operation) override;
    void BeginElementRun(TCustomKorvelRep *report) override;
    void PrintAt(double offsetX, double offsetY) override;
    void EndElementRun() override;
    QString FieldText() override;

protected:
    void PreparePrintText() override;

private:
    std::unique_ptr<TKREvaluator> m_evaluator;
    QString m_expression;
    QString m_mask;
    QPointer<QObject> m_master;
    bool m_resetAfterPrint = false;
};

// A system value: time, date, page number, title, detail count or number.
class TKRSysData : public TKRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(korvel::TKREnums::TKRSysDataType Data READ Data WRITE SetData)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    Q_INVOKABLE explicit TKRSysData(Component *owner = nullptr, QWidget *parent = nullptr);

    TKRSysDataType Data() const { return m_data; }
    void SetData(TKRSysDataType data);
    QString Text() const { return m_text; }
    void SetText(const QString &text);

    static QString DataName(TKRSysDataType data);
    // The print text for the report that runs now.
    QString ValueText() const;

    void BeginElementRun(TCustomKorvelRep *report) override;
    void EndElementRun() override;

protected:
    void PreparePrintText() override;

private:
    void UpdateCaption();

    TKRSysDataType m_data = krsTime;
    QString m_text;
};

} // namespace korvel
