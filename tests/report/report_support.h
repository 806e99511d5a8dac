#pragma once

#include "platform/component.h"
#include "report/report.h"

#include <QLocale>
#include <QWidget>

#include <memory>

namespace korvel::test {

// The window a report lives on: it owns the report, its bands and elements.
class OwnerForm : public QWidget, public Component
{
public:
    OwnerForm() : QWidget(nullptr), Component(this) {}
};

// A form with one metric (A4, mm) report on it.
struct ReportFixture
{
    ReportFixture();
    ~ReportFixture();
    std::unique_ptr<OwnerForm> form;
    TKorvelRep *report = nullptr;
    QLocale savedLocale;
};

} // namespace korvel::test
