#pragma once

#include "expr/value.h"

#include <QString>

#include <memory>
#include <vector>

namespace korvel {

class TDataSet;
class TField;
class TKREvElement;
class TKREvaluator;

// The compiled form of an expression: entries in prefix order, read front to
// back by one evaluation pass.
class TKRFiFo
{
public:
    void Add(std::unique_ptr<TKREvElement> entry);
    void Rewind() { m_position = 0; }
    // The entry at the read position, advancing it; nullptr at the end.
    TKREvElement *Next() { return m_position < m_entries.size() ? m_entries[m_position++].get() : nullptr; }

    int Count() const { return int(m_entries.size()); }
    TKREvElement *At(int index) const { return m_entries[size_t(index)].get(); }

    bool Accumulating() const { return m_accumulate; }
    void SetAccumulating(bool on) { m_accumulate = on; }

private:
    std::vector<std::unique_ptr<TKREvElement>> m_entries;
    size_t m_position = 0;
    bool m_accumulate = false;
};

class TKREvElement
{
public:
    enum class Role : std::uint8_t { Other, ArgumentEnd, Constant, String };

    virtual ~TKREvElement() = default;
    // Reads whatever operands it needs from queue; base: an empty error.
    virtual TKREvValue Evaluate(TKRFiFo &queue);
    virtual void Reset() {}

    bool IsAggregate() const { return m_aggregate; }
    Role role() const { return m_role; }

protected:
    bool m_aggregate = false;
    Role m_role = Role::Other;
};

class TKREvElementOperator : public TKREvElement
{
public:
    enum Code : std::uint8_t {
        opLess = 0, opLessEqual = 1, opGreater = 2, opGreaterEqual = 3, opEqual = 4, opNotEqual = 5,
        opPlus = 6, opMinus = 7, opOr = 8, opMultiply = 9, opDivide = 10, opAnd = 11,
    };
    explicit TKREvElementOperator(Code code) : m_code(code) {}
    Code code() const { return m_code; }
    TKREvValue Evaluate(TKRFiFo &queue) override;

    // The arithmetic of one operator on two values, conversion included.
    // left and right may be converted in place.
    static TKREvValue Apply(Code code, TKREvValue &left, TKREvValue &right);

private:
    Code m_code;
};

// NOT of the operand that follows it in the queue.
class TKREvElementNot : public TKREvElement
{
public:
    TKREvValue Evaluate(TKRFiFo &queue) override;
};

class TKREvElementConstant : public TKREvElement
{
public:
    explicit TKREvElementConstant(const TKREvValue &value) : m_value(value) { m_role = Role::Constant; }
    TKREvValue Evaluate(TKRFiFo &) override { return m_value; }
    const TKREvValue &value() const { return m_value; }
    void setValue(const TKREvValue &value) { m_value = value; }

private:
    TKREvValue m_value;
};

// A string literal: the full text is kept, the value holds it cut at 255.
class TKREvElementString : public TKREvElement
{
public:
    explicit TKREvElementString(const QString &text) { m_role = Role::String; setText(text); }
    TKREvValue Evaluate(TKRFiFo &) override { return m_value; }
    QString text() const { return m_text; }
    void setText(const QString &text);

private:
    QString m_text;
    TKREvValue m_value;
};

class TKREvElementDataField : public TKREvElement
{
public:
    TKREvElementDataField(TDataSet *dataSet, int fieldIndex, TField *field)
        : m_dataSet(dataSet), m_fieldIndex(fieldIndex), m_field(field) {}
    // The value kind of the field class, worked out once per field object.
    enum class FieldKind : std::uint8_t { Unknown, String, Integer, Float, Boolean, DateTime, Other };
    TKREvValue Evaluate(TKRFiFo &) override;
    TDataSet *dataSet() const { return m_dataSet; }
    int fieldIndex() const { return m_fieldIndex; }

private:
    TDataSet *m_dataSet;
    int m_fieldIndex;
    TField *m_field;
    TField *m_kindOf = nullptr;
    FieldKind m_kind = FieldKind::Unknown;
};

class TKREvElementError : public TKREvElement
{
public:
    explicit TKREvElementError(const QString &message) : m_value(TKREvValue::error(message)) {}
    TKREvValue Evaluate(TKRFiFo &) override { return m_value; }
    QString message() const { return m_value.message(); }

private:
    TKREvValue m_value;
};

class TKREvElementArgumentEnd : public TKREvElement
{
public:
    TKREvElementArgumentEnd() { m_role = Role::ArgumentEnd; }
};

// A named expression of an environment, shared by every evaluator that uses
// its name. The busy flag turns self-reference into an error value.
class TKREvEmbeddedFunction : public TKREvElement
{
public:
    explicit TKREvEmbeddedFunction(const QString &expression);
    ~TKREvEmbeddedFunction() override;

    TKREvValue Evaluate(TKRFiFo &) override;
    void Reset() override;

    QString Expression() const { return m_expression; }
    TKREvaluator &Evaluator() { return *m_evaluator; }

private:
    QString m_expression;
    std::unique_ptr<TKREvaluator> m_evaluator;
    bool m_busy = false;
};

class TKREvElementWrapper : public TKREvElement
{
public:
    explicit TKREvElementWrapper(TKREvEmbeddedFunction *function) : m_function(function) {}
    TKREvValue Evaluate(TKRFiFo &queue) override { return m_function->Evaluate(queue); }
    TKREvEmbeddedFunction *function() const { return m_function; }

private:
    TKREvEmbeddedFunction *m_function;
};

// Base of every library function. Evaluate reads the arguments up to the end
// marker, accumulates when the queue asks for it, then computes. The argument
// list keeps its capacity between evaluations, so a function evaluated once
// per record allocates only the first time.
class TKREvElementFunction : public TKREvElement
{
public:
    TKREvValue Evaluate(TKRFiFo &queue) final;
    virtual void Accumulate() {}
    virtual TKREvValue Compute() { return TKREvValue::error(); }

protected:
    int ArgCount() const { return int(m_args.size()); }
    const TKREvValue &Arg(int index) const { return m_args[size_t(index)].Value; }
    // For aggregate functions: marks the entry so HasAggregates sees it.
    void SetAggregate() { m_aggregate = true; }

private:
    std::vector<TKREvResultClass> m_args;
};

} // namespace korvel
