#pragma once

#include "platform/component.h"

#include <QObject>
#include <QStringList>
#include <QWidget>

namespace korvel {

// Registers every class a report file may name (the designable report,
// bands and elements, the field classes, TDataSource and the few platform
// classes files mention) with ClassRegistry::instance(), in start-up order.
// Safe to call more than once.
void RegisterReportClasses();

// The platform classes report files may name without the program using
// them further: a text list, a rich edit control and a window.
class TStrings : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(QStringList Strings READ Strings WRITE SetStrings)
public:
    Q_INVOKABLE explicit TStrings(QObject *parent = nullptr) : QObject(parent) {}
    QStringList Strings() const { return m_strings; }
    void SetStrings(const QStringList &strings) { m_strings = strings; }

private:
    QStringList m_strings;
};

class TKRRichEdit : public QWidget, public Component
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRRichEdit(Component *owner = nullptr, QWidget *parent = nullptr)
        : QWidget(parent), Component(this, owner)
    {
    }
};

class TForm : public QWidget, public Component
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    Q_INVOKABLE explicit TForm(Component *owner = nullptr, QWidget *parent = nullptr)
        : QWidget(parent), Component(this, owner)
    {
    }
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }
};

} // namespace korvel
