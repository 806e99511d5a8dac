#pragma once

#include "platform/component.h"

#include <QObject>
#include <QStringList>

namespace korvel {

// A text list as report files name it: lines kept, nothing more.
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

} // namespace korvel
