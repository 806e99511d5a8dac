#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvel {

// An INI file as users edit them by hand: [section] headers and key=value
// lines. Section and key lookup ignores letter case; the first occurrence of
// a section or key wins, as on the platform these files come from.
//
// Lines the reader does not understand (comments, blank lines, text without
// "=") are kept verbatim and written back in place, so saving a file the
// program only changed one value in leaves the rest of it as the user wrote it.
// The line ending (CRLF or LF) and the encoding (UTF-8, or Windows-1252 for
// files that are not valid UTF-8) of a loaded file are kept when saving.
//
// Values are trimmed; one pair of matching surrounding quotes (" or ') is
// removed, so a value can keep leading or trailing blanks by quoting it.
// Values that need it are quoted again on writing.
class IniFile
{
public:
    IniFile() = default;
    // Loads path when it exists; a missing file gives an empty IniFile that
    // saves to path.
    explicit IniFile(const QString &path);

    // Reads path. False (and an empty file) when it cannot be read; a missing
    // file is not an error to callers that only read: values are just absent.
    bool load(const QString &path);
    // Parses bytes as the contents of an INI file.
    static IniFile fromBytes(const QByteArray &bytes);

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Integer, decimal (either '.' or ',' as separator) and Boolean readers;
    // a value that does not parse gives defaultValue.
    int intValue(const QString &section, const QString &key, int defaultValue = 0) const;
    double doubleValue(const QString &section, const QString &key, double defaultValue = 0.0) const;
    // "1", "true", "yes", "ja", "on" are true; "0", "false", "no", "nee", "off" false.
    bool boolValue(const QString &section, const QString &key, bool defaultValue = false) const;

    // Changes the first key of that name in the first section of that name,
    // or appends the key (and the section) when missing. Keys and section
    // names that could not be read back (empty, containing "=" or a line
    // break) are ignored; line breaks inside a value become blanks.
    void setValue(const QString &section, const QString &key, const QString &value);
    void setInt(const QString &section, const QString &key, int value);
    void setBool(const QString &section, const QString &key, bool value); // written as 1/0
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

    // The file's text in its encoding and line ending.
    QByteArray toBytes() const;

    // Writes to path() (or path) through a temporary file that replaces the
    // old one only once it is complete, so a failed save leaves the previous
    // file intact. False with errorString() set on failure.
    bool save();
    bool saveAs(const QString &path);
    QString errorString() const { return m_error; }

    // One value of one file, for callers that read a single entry.
    static QString readValue(const QString &path, const QString &section, const QString &key,
                             const QString &defaultValue = {});

private:
    struct Line
    {
        QString raw;        // as read, or as last written
        QString key;        // empty for lines that are not key=value
        QString value;
    };
    struct Section
    {
        QString name;       // empty for the lines before the first header
        QString headerRaw;  // the header line as read
        QList<Line> lines;
    };

    void parse(const QByteArray &bytes);
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    static const Line *findKey(const Section &section, const QString &key);
    static Line *findKey(Section &section, const QString &key);

    QString m_path;
    QString m_error;
    QList<Section> m_sections;
    bool m_crlf = false;
    bool m_utf8 = true;
    bool m_bom = false;
};

} // namespace korvel
