#pragma once

#include "platform/data/datatypes.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace korvel {

// A parsed dataset filter ("kla_soort = 'Gemeente' and kla_id > 3"). Field
// names are resolved by the caller: resolve(name) gives a column number or
// -1; evaluation asks value(column) for the row being tested.
class FilterExpression
{
public:
    struct Node;
    using Resolver = std::function<int(const QString &name, TFieldType &type)>;
    using ValueOf = std::function<QVariant(int column)>;

    // Raises EDatabaseError with a Dutch message on a syntax error or an
    // unknown field.
    static std::unique_ptr<FilterExpression> parse(const QString &text, const Resolver &resolve);
    ~FilterExpression();

    bool accepts(const ValueOf &value) const;

private:
    FilterExpression() = default;
    std::unique_ptr<Node> m_root;
};

} // namespace korvel
