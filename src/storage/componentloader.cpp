/*
 * Reads and writes one part of a report file. TComponentLoader turns the part into text, lets
 * BeforeComponentRead rewrite it, then parses it into the given root with the naming,
 * external-reference and error handlers passed on as read options. TComponentSaver writes the text
 * form, lets BeforeComponentWrite rewrite it and converts it to binary unless DataFormat is
 * dfText. replaceIgnoringCase is an ASCII case-blind rewrite for such handlers.
 */
#include "storage/componentloader.h"

#include <QApplication>
#include <QCursor>

namespace korvel {

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool matchesAt(const QByteArray &text, qsizetype at, const QByteArray &lowerFrom)
{
    for (qsizetype i = 0; i < lowerFrom.size(); ++i)
        if (lowerAscii(text.at(at + i)) != lowerFrom.at(i))
            return false;
    return true;
}

// The hourglass while a part is read, back to the previous shape also
// after an error.
class WaitCursor
{
public:
    WaitCursor()
    {
        // Only a widgets application has a cursor to set; under a plain QCoreApplication nothing
        // is changed or restored.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~WaitCursor()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
    }

private:
    bool m_set = false;
};

} // namespace

void replaceIgnoringCase(QByteArray &text, const QByteArray &from, const QByteArray &to)
{
    // An empty from would never move the search forward, and a text shorter than from cannot hold
    // it.
    if (from.isEmpty() || text.size() < from.size())
        return;
    QByteArray lowerFrom = from;
    for (char &c : lowerFrom)
        c = lowerAscii(c);
    QByteArray out;
    qsizetype copied = 0;
    qsizetype at = 0;
    bool changed = false;
    while (at + from.size() <= text.size()) {
        // Matches are taken left to right without overlap: "aAa" with from "aa" and to "b" gives
        // "ba".
        if (matchesAt(text, at, lowerFrom)) {
            if (!changed) {
                out.reserve(text.size() + 16);
                changed = true;
            }
            out.append(text.constData() + copied, at - copied);
            out.append(to);
            at += from.size();
            copied = at;
        } else {
            ++at;
        }
    }
    // Without any match the text stays as it was and no copy is made.
    if (!changed)
        return;
    out.append(text.constData() + copied, text.size() - copied);
    text = out;
}

TComponentLoader::TComponentLoader(QObject *parent) : QObject(parent) {}

stream::ReadReport TComponentLoader::ReadComponent(const QByteArray &data, qsizetype *pos, QObject *root)
{
    WaitCursor wait;
    // readPartText moves *pos past the part; the parse then starts at offset 0 of the extracted
    // text.
    QByteArray text = stream::readPartText(data, pos);
    if (BeforeComponentRead)
        BeforeComponentRead(text);

    stream::ReadOptions options;
    options.rootName = [this](const QString &stored) {
        QString name = stored;
        if (OnRootName)
            OnRootName(name);
        return name;
    };
    if (OnSetName)
        options.childName = [this](QObject *child, const QString &stored) {
            QString name = stored;
            OnSetName(child, name);
            return name;
        };
    if (OnFindExternal)
        options.resolveExternal = OnFindExternal;
    if (OnError)
        options.onSkipped = OnError;

    qsizetype at = 0;
    stream::ReadReport report = stream::readComponent(text, &at, root, options);
    // Skipped when readComponent throws, as the exception leaves before this line; the wait cursor
    // is restored either way.
    if (AfterComponentRead)
        AfterComponentRead(root);
    return report;
}

TComponentSaver::TComponentSaver(QObject *parent) : QObject(parent) {}

QByteArray TComponentSaver::WriteComponent(const QObject *root) const
{
    QByteArray text = stream::writeComponent(root);
    if (BeforeComponentWrite)
        BeforeComponentWrite(text);
    if (DataFormat == dfText)
        return text;
    return stream::textToBinary(text);
}

} // namespace korvel
