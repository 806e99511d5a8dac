#pragma once

#include "platform/component.h"
#include "platform/form.h"
#include "platform/strings.h"

#include <QObject>
#include <QStringList>
#include <QWidget>

namespace korvel {

// Registers every class a report file may name (the designable report,
// bands and elements, the field classes, TDataSource and the few platform
// classes files mention) with ClassRegistry::instance(), in start-up order.
// Safe to call more than once.
void RegisterReportClasses();

// A rich edit control as report files name it, without the program using
// it further (the text list and the window are in platform/strings.h and
// platform/form.h).
class TKRRichEdit : public QWidget, public Component
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRRichEdit(Component *owner = nullptr, QWidget *parent = nullptr)
        : QWidget(parent), Component(this, owner)
    {
    }
};

} // namespace korvel
