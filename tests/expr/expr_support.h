#pragma once

#include "expr/value.h"

#include <gtest/gtest.h>

#include <QString>

namespace korvel::test {

// "I:7", "F:2,5", "S:abc", "B:true", "E:message": one string per value, so a
// table row states kind and content at once.
QString describe(const TKREvValue &value);
// Compiles and evaluates text once with a fresh evaluator and no datasets.
QString evaluate(const QString &text);

// Pins the Dutch conventions for every test of the fixture.
class DutchTest : public ::testing::Test
{
protected:
    void SetUp() override;
};

} // namespace korvel::test

// Lets gtest print QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
