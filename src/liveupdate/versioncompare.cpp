/*
 * Compares dotted version texts part by part. Each part is split into leading ASCII digits,
 * stripped of leading zeros, and the text that follows. Digits compare by length, then as text;
 * the remaining text compares case-insensitively.
 */
#include "liveupdate/versioncompare.h"

#include <QStringList>

namespace korvel {

namespace {

struct VersionPart
{
    QString digits; // without leading zeros; empty means 0
    QString rest;
};

VersionPart splitPart(const QString &part)
{
    const QString p = part.trimmed();
    qsizetype n = 0;
    // Only ASCII digits count as number; other Unicode digits stay in rest.
    while (n < p.size() && p.at(n).isDigit() && p.at(n).unicode() < 128)
        ++n;
    VersionPart v;
    v.digits = p.left(n);
    // "007" becomes "7" and "0" becomes empty, which then equals a missing part.
    while (v.digits.startsWith(QLatin1Char('0')))
        v.digits.remove(0, 1);
    v.rest = p.mid(n);
    return v;
}

// Numbers of any length: fewer digits is smaller, equal length compares as text.
int compareNumbers(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    // An empty text has no parts, so every part of the other side is compared with an empty part.
    const QStringList pa = a.trimmed().isEmpty() ? QStringList() : a.split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().isEmpty() ? QStringList() : b.split(QLatin1Char('.'));
    const qsizetype count = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < count; ++i) {
        const VersionPart x = splitPart(i < pa.size() ? pa.at(i) : QString());
        const VersionPart y = splitPart(i < pb.size() ? pb.at(i) : QString());
        if (int c = compareNumbers(x.digits, y.digits))
            return c;
        if (int c = x.rest.compare(y.rest, Qt::CaseInsensitive))
            return c < 0 ? -1 : 1;
    }
    return 0;
}

} // namespace korvel
