#pragma once

#include "expr/elements.h"

#include <QList>
#include <QString>

#include <memory>

namespace korvel {

class TDataSet;
class TKREvEnvironment;

// Longer expression texts are refused with "Fout in expressie" before any
// parsing: far beyond anything written by hand, and it bounds the work of
// compiling deeply nested texts.
inline constexpr int KREvMaxExpressionLength = 32768;

// The datasets whose fields expressions may name, in lookup order.
using TKRDataSetList = QList<TDataSet *>;

// Compiles an expression text once into a queue and evaluates it as often as
// needed. Parsing never throws: syntax problems become error entries that
// evaluate to rkError values.
class TKREvaluator
{
public:
    TKREvaluator();
    virtual ~TKREvaluator();
    TKREvaluator(const TKREvaluator &) = delete;
    TKREvaluator &operator=(const TKREvaluator &) = delete;

    // The list is not owned unless owned is true; an owned list is freed when
    // replaced or when the evaluator goes.
    void SetDataSets(TKRDataSetList *list, bool owned = false);
    TKRDataSetList *DataSets() const { return m_dataSets; }

    // Searched before the GlobalEnvironment; not owned.
    TKREvEnvironment *Environment() const { return m_environment; }
    void SetEnvironment(TKREvEnvironment *environment) { m_environment = environment; }

    void Compile(const QString &text);
    void Release();
    bool Compiled() const { return m_compiled; }

    // Throws EKRExpressionError "Evaluator not prepared" when not compiled.
    TKREvValue Evaluate();
    void Accumulate();
    void ResetAggregates();
    bool HasAggregates() const;
    TKREvValue EvaluateOnce(const QString &text);

    // The compiled queue (nullptr when not compiled).
    const TKRFiFo *Queue() const { return m_queue.get(); }

protected:
    // A factor that starts with a letter: a call, a bare function or a name.
    virtual void ParseFunction(const QString &factor);
    // A name: a field of the datasets, or a named expression.
    virtual void ParsePlainName(const QString &name);

    void Append(std::unique_ptr<TKREvElement> entry);
    void AppendError(const QString &message);
    void ParseComparison(const QString &text);

private:
    void ParseAdditive(const QString &text);
    void ParseMultiplicative(const QString &text);
    void ParseChain(const QString &text, QChar same, QChar inverse, QLatin1StringView word,
                    TKREvElementOperator::Code sameCode, TKREvElementOperator::Code inverseCode,
                    TKREvElementOperator::Code wordCode, void (TKREvaluator::*parseTerm)(const QString &));
    void ParseFactor(const QString &text);
    void ParseNumber(const QString &text);
    bool TooDeep(const QString &text);

    bool m_compiled = false;
    std::unique_ptr<TKRFiFo> m_queue;
    TKREvEnvironment *m_environment = nullptr;
    TKRDataSetList *m_dataSets = nullptr;
    bool m_ownsDataSets = false;
    int m_depth = 0;
};

// An empty text is true; otherwise the text is evaluated once with the
// datasets, and any value that is not a Boolean counts as true.
bool EvaluateCondition(const QString &text, TKRDataSetList *dataSets);
// The string of a string value, the digits of an integer, else empty.
QString EvaluateToText(const QString &text, TKRDataSetList *dataSets);

} // namespace korvel
