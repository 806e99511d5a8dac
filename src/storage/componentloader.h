#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

#include "storage/stream/componentstream.h"

namespace korvel {

// Every occurrence of from in text replaced by to, ASCII letters compared
// ignoring case (names in report files are matched that way).
void replaceIgnoringCase(QByteArray &text, const QByteArray &from, const QByteArray &to);

// Reads one part of a report file into an existing root. The part is turned
// into text first (a binary part is converted), so BeforeComponentRead sees
// and may rewrite the same text whatever form the file used.
class TComponentLoader : public QObject
{
    Q_OBJECT
public:
    explicit TComponentLoader(QObject *parent = nullptr);

    // The part as text, before it becomes objects.
    std::function<void(QByteArray &text)> BeforeComponentRead;
    // The root, after the part was read and its references resolved.
    std::function<void(QObject *root)> AfterComponentRead;
    // A property that was skipped (unknown, or a value of the wrong kind).
    std::function<void(const QString &message)> OnError;
    // A newly created child about to take the stored name; may change it.
    std::function<void(QObject *component, QString &name)> OnSetName;
    // The stored name of the root; may change it.
    std::function<void(QString &name)> OnRootName;
    // "Root.Object" references to objects outside the part.
    std::function<QObject *(const QString &rootName, const QString &objectName)> OnFindExternal;

    // Reads the part at *pos into root; *pos moves past it. Throws
    // stream::Error for a malformed part or an unknown child class.
    stream::ReadReport ReadComponent(const QByteArray &data, qsizetype *pos, QObject *root);
};

// Writes one part. The savers of this program keep dfText; any other format
// writes the binary form of the same (rewritten) text.
class TComponentSaver : public QObject
{
    Q_OBJECT
public:
    enum TDataFormat { dfText, dfBinary, dfEncrypted, dfCustom };
    Q_ENUM(TDataFormat)

    explicit TComponentSaver(QObject *parent = nullptr);

    TDataFormat DataFormat = dfText;
    // The part as text, before it is appended; may rewrite it.
    std::function<void(QByteArray &text)> BeforeComponentWrite;

    // The bytes of one part for root.
    QByteArray WriteComponent(const QObject *root) const;
};

} // namespace korvel
