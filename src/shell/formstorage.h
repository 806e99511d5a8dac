#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace korvel {

// The main window's settings file: an XML document with a root element,
// one element per window below it and one element per stored value below
// that, whose text is the value. Elements it does not know are kept, so a
// save never drops what another program or version put there.
class XmlFormStorage
{
public:
    XmlFormStorage(const QString &fileName, const QString &rootName, const QString &formName);
    ~XmlFormStorage();

    // Reads the file. A missing file is an empty store; an unreadable or
    // malformed one is treated as empty too (and set aside on the next save).
    void load();
    bool loadedCleanly() const;

    std::optional<QString> value(const QString &propertyPath) const;
    std::optional<bool> booleanValue(const QString &propertyPath) const;
    void setValue(const QString &propertyPath, const QString &text);
    void setBoolean(const QString &propertyPath, bool value);

    // Writes through a temporary file, so a failed save leaves the previous
    // file intact. Returns false when the file could not be written.
    bool save();

    // "AutoCheck.Checked" -> "AutoCheck_Checked": characters that cannot
    // stand in an element name become "_".
    static QString valueName(const QString &propertyPath);
    // Words the store accepts for booleans, in any letter case.
    static std::optional<bool> parseBoolean(const QString &text);

    struct Node; // the parsed document; opaque to callers

private:
    Node *formNode(bool create) const;

    QString m_fileName;
    QString m_rootName;
    QString m_formName;
    std::unique_ptr<Node> m_root;
    bool m_clean = true;
    bool m_existed = false;
};

} // namespace korvel
