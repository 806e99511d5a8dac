#pragma once

#include "platform/component.h"

#include <QString>
#include <QWidget>

namespace korvel {

// A window as report files name it: a component that owns components, with
// its caption as the window title.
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
