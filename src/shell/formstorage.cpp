/*
 * Keeps form settings in a small XML file as a tree of Nodes: the root element, one child per
 * form, and one text element per setting. load replaces the tree from disk and records whether the
 * file existed and parsed cleanly. value and setValue read and write the current form's children
 * in memory only; nothing reaches disk until save. save writes the whole tree through SafeFile
 * with owner-only permissions, and first copies aside an existing file it could not read.
 */
#include "shell/formstorage.h"

#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

namespace korvel {

struct XmlFormStorage::Node
{
    QString name;
    QString text;
    std::vector<std::unique_ptr<Node>> children;

    // A linear search where the first match wins, so a duplicate element loaded from a file is
    // never reached.
    Node *child(const QString &childName) const
    {
        for (const auto &c : children)
            if (c->name == childName)
                return c.get();
        return nullptr;
    }

    Node *ensureChild(const QString &childName)
    {
        if (Node *c = child(childName))
            return c;
        // New children are appended, so the order of first writes is kept on save.
        children.push_back(std::make_unique<Node>());
        children.back()->name = childName;
        return children.back().get();
    }
};

namespace {

// Deep files are not settings files; refusing them keeps a hostile file from
// exhausting the stack.
constexpr int MaxDepth = 64;

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

XmlFormStorage::XmlFormStorage(const QString &fileName, const QString &rootName, const QString &formName)
    : m_fileName(fileName), m_rootName(rootName), m_formName(formName), m_root(std::make_unique<Node>())
{
    m_root->name = rootName;
}

XmlFormStorage::~XmlFormStorage() = default;

static bool readElement(QXmlStreamReader &xml, XmlFormStorage::Node *node, int depth)
{
    // The root element is depth 1. Anything deeper than 64 fails the read, and load then marks the
    // file unclean.
    if (depth > MaxDepth)
        return false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            auto child = std::make_unique<XmlFormStorage::Node>();
            child->name = xml.name().toString();
            if (!readElement(xml, child.get(), depth + 1))
                return false;
            node->children.push_back(std::move(child));
        } else if (token == QXmlStreamReader::Characters) {
            // Text can arrive in several tokens, so it is joined. Whitespace between child
            // elements also lands in the parent's text, but writeNode never writes text for a node
            // that has children.
            node->text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            return true;
        }
    }
    // Running out of input before EndElement succeeds only when the reader reports no error.
    return !xml.hasError();
}

void XmlFormStorage::load()
{
    // The tree is reset first, so a failed load leaves an empty tree rather than the previous one.
    m_root = std::make_unique<Node>();
    m_root->name = m_rootName;
    m_clean = true;
    QFile file(m_fileName);
    m_existed = file.exists();
    // A missing file counts as clean, as on a first start.
    if (!m_existed)
        return;
    // A pipe or device under the settings file's name would block the start.
    if (!QFileInfo(m_fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        m_clean = false;
        return;
    }
    QXmlStreamReader xml(&file);
    auto parsed = std::make_unique<Node>();
    bool ok = false;
    while (!xml.atEnd()) {
        // Only the first top-level element is read.
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            parsed->name = xml.name().toString();
            ok = readElement(xml, parsed.get(), 1);
            break;
        }
    }
    // The file's root element must be named rootName. If it is not, the empty tree stays and the
    // load counts as unclean.
    if (ok && !xml.hasError() && parsed->name == m_rootName)
        m_root = std::move(parsed);
    else
        m_clean = false;
}

bool XmlFormStorage::loadedCleanly() const
{
    return m_clean;
}

XmlFormStorage::Node *XmlFormStorage::formNode(bool create) const
{
    // Only create adds the form node, so reading never changes the tree. Without create the result
    // can be null.
    return create ? m_root->ensureChild(m_formName) : m_root->child(m_formName);
}

std::optional<QString> XmlFormStorage::value(const QString &propertyPath) const
{
    const Node *form = formNode(false);
    if (!form)
        return std::nullopt;
    // The path is mapped through valueName, so "Grid.Width" and "Grid_Width" share one element.
    const Node *v = form->child(valueName(propertyPath));
    if (!v)
        return std::nullopt;
    return v->text;
}

std::optional<bool> XmlFormStorage::booleanValue(const QString &propertyPath) const
{
    const auto text = value(propertyPath);
    // A missing value and text that is not a boolean both give nullopt.
    return text ? parseBoolean(*text) : std::nullopt;
}

void XmlFormStorage::setValue(const QString &propertyPath, const QString &text)
{
    Node *v = formNode(true)->ensureChild(valueName(propertyPath));
    v->text = text;
    // Children are cleared so that writeNode emits this node's text.
    v->children.clear();
}

void XmlFormStorage::setBoolean(const QString &propertyPath, bool value)
{
    setValue(propertyPath, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

static void writeNode(QXmlStreamWriter &xml, const XmlFormStorage::Node &node)
{
    xml.writeStartElement(node.name);
    if (node.children.empty()) {
        xml.writeCharacters(node.text);
    } else {
        for (const auto &c : node.children)
            writeNode(xml, *c);
    }
    xml.writeEndElement();
}

bool XmlFormStorage::save()
{
    // Keep a file we could not understand rather than overwrite it unseen.
    if (!m_clean && m_existed && QFileInfo(m_fileName).isFile()) {
        const QString aside = m_fileName + QStringLiteral(".onleesbaar");
        QFile::remove(aside);
        if (QFile::copy(m_fileName, aside))
            QFile::setPermissions(aside, OwnerOnly);
    }
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    writeNode(xml, *m_root);
    xml.writeEndDocument();
    // On a serialisation error, false comes back before the file is touched.
    if (xml.hasError())
        return false;
    // The file holds the database password: nobody but its owner reads it,
    // from the moment it is written.
    SafeFile file(m_fileName);
    // If any step fails, m_clean keeps its old value, so a later save copies the unreadable file
    // aside again.
    if (!file.open() || !file.restrictToOwner() || !file.write(bytes) || !file.commit())
        return false;
    m_clean = true;
    m_existed = true;
    return true;
}

QString XmlFormStorage::valueName(const QString &propertyPath)
{
    QString name = propertyPath;
    for (QChar &c : name) {
        // Only ASCII letters, digits and the underscore survive: "Main.Grid[0]" becomes
        // "Main_Grid_0_".
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        if (!ok)
            c = QLatin1Char('_');
    }
    return name;
}

std::optional<bool> XmlFormStorage::parseBoolean(const QString &text)
{
    // Blanks are trimmed and case is ignored, so " yes " is true, while "1" gives nullopt.
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("TRUE") || t == QLatin1String("YES") || t == QLatin1String("Y"))
        return true;
    if (t == QLatin1String("FALSE") || t == QLatin1String("NO") || t == QLatin1String("N"))
        return false;
    return std::nullopt;
}

} // namespace korvel
