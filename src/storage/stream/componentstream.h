#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "storage/stream/binaryform.h"
#include "storage/stream/streamvalue.h"
#include "storage/stream/textform.h"

namespace korvel {
class Component;
}

namespace korvel::stream {

// ------------------------------------------------------------ writing

// The object tree of a live root: its published properties (Q_PROPERTYs
// with an upper-case name), values equal to the declared default left out,
// nested persistent objects as dotted names, string lists as "Name.Strings",
// defined properties after them; then, as child objects, the components the
// root owns, nested the way their QObject/QWidget parents nest them.
Object objectTree(const QObject *root);
// The same in text form.
QByteArray writeComponent(const QObject *root);

// ------------------------------------------------------------ reading

struct ReadOptions
{
    // Name for the root from the stored one; default: take the stored name
    // over when it is not empty.
    std::function<QString(const QString &stored)> rootName;
    // Name for a newly created child; default: the stored name.
    std::function<QString(QObject *child, const QString &stored)> childName;
    // Finds "Root.Object" references to other parts and windows; default:
    // the top-level widgets by name and the components they own.
    std::function<QObject *(const QString &rootName, const QString &objectName)> resolveExternal;
    // Told of every skipped property (unknown, or a value of the wrong kind).
    std::function<void(const QString &message)> onSkipped;
};

struct ReadReport
{
    struct Unresolved
    {
        QPointer<QObject> object; // whose property stays unset
        QString property;
        QString reference;        // as written: "Name" or "Root.Name"
    };
    QStringList skipped;          // Dutch messages, one per skipped property
    QList<Unresolved> unresolved;
    QList<QPointer<QObject>> created; // children created, in stream order
};

// Reads tree into the existing root: children are created through the class
// registry by class name, references are resolved after the whole tree is
// read, then every object read into gets loaded(). Unknown properties and
// values of the wrong kind are skipped; an unknown child class throws Error
// (the children created before it stay, owned by the root).
ReadReport readObjectTree(const Object &tree, QObject *root, const ReadOptions &options = {});

// One part of a file at *pos, in either form (binary when the next byte is
// 255), read into root; *pos moves past it. Throws Error.
ReadReport readComponent(const QByteArray &data, qsizetype *pos, QObject *root,
                         const ReadOptions &options = {});

// One part at *pos as text (a binary part converted), for callers that
// rewrite the text before reading it; *pos moves past the part.
QByteArray readPartText(const QByteArray &data, qsizetype *pos);

// Converters between the two forms; both throw Error on malformed input.
QByteArray textToBinary(const QByteArray &text);
QByteArray binaryToText(const QByteArray &binary);

} // namespace korvel::stream
