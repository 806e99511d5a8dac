/*
 * Copies report elements to text and pastes text or pictures back into a report design.
 * ElementsToText writes each element with the controls nested in it lent from the window to the
 * element, then puts them back at their old indexes. PasteFromClipboard handles three kinds of
 * clipboard content: component text (starting with "object", optionally after a UTF-8 BOM), other
 * text, which becomes a memo or label, and pictures. PasteComponentText reads every object block
 * and refuses the whole paste if any class is not a designable band or element. It then creates
 * each root under the report (bands) or the target (elements) and names every object uniquely in
 * the window. References to copies that were read later are bound in a final pass.
 */
#include "designer/engine/clipboardtext.h"

#include "designer/engine/insertkinds.h"
#include "designer/engine/uniquenames.h"
#include "platform/classregistry.h"
#include "platform/component.h"
#include "platform/userprompt.h"
#include "report/band.h"
#include "report/elements/customlabel.h"
#include "report/elements/image.h"
#include "report/printable.h"
#include "report/report.h"
#include "storage/componentloader.h"
#include "storage/reportwriter.h"
#include "storage/stream/componentstream.h"
#include "storage/stream/textform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QMetaProperty>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>

namespace korvel {

namespace {

const QString PasteTitle = QStringLiteral("Plakken");

// Controls on element that its window owns: they travel with it.
QList<QObject *> controlsOn(QObject *element, Component *window,
                            const std::function<bool(const QObject *)> &isDecoration)
{
    // Scans every component of the window and keeps the widgets nested anywhere below element,
    // skipping those isDecoration accepts.
    QList<QObject *> found;
    auto *widget = qobject_cast<QWidget *>(element);
    if (!widget || !window)
        return found;
    for (QObject *o : window->components()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && w != widget && widget->isAncestorOf(w) && !(isDecoration && isDecoration(o)))
            found.append(o);
    }
    return found;
}

QString bandOrElementClass(const stream::Object &o, bool topLevel)
{
    // Returns the first class name that cannot be pasted, or an empty string when the whole tree
    // is acceptable. A class must be registered and start with "TKRDesign" (any case). A root may
    // be a band or an element, while children must be elements.
    const QMetaObject *meta = ClassRegistry::instance().metaObject(o.className);
    const bool designable = meta && o.className.startsWith(QLatin1String("TKRDesign"), Qt::CaseInsensitive);
    const bool band = designable && meta->inherits(&TKRCustomBand::staticMetaObject);
    const bool element = designable && meta->inherits(&TKRPrintable::staticMetaObject);
    if (!(band && topLevel) && !element)
        return o.className;
    for (const stream::Object &child : o.children) {
        const QString refused = bandOrElementClass(child, false);
        if (!refused.isEmpty())
            return refused;
    }
    return QString();
}

void collectNames(const stream::Object &o, QSet<QString> &names)
{
    // Names are lower-cased so that later lookups ignore case.
    if (!o.name.isEmpty())
        names.insert(o.name.toLower());
    for (const stream::Object &child : o.children)
        collectNames(child, names);
}

void fail(TPasteResult &result, QWidget *parent, const QString &error)
{
    // The error is both stored in the result and shown to the user.
    result.error = error;
    userPrompt().message(parent, PasteTitle, error, UserPrompt::Icon::Error);
}

// Only what lies visibly below target is moved: an element pasted onto a
// smaller band would otherwise be out of reach.
void keepInside(QWidget *element, QWidget *target)
{
    // An element whose top lies at most 3 pixels below the target's height is left alone. Example:
    // target height 40, element y 43 stays; at y 44 with height 20 it moves to y 20.
    if (element->y() - 3 <= target->height())
        return;
    const int top = std::max(0, target->height() - element->height());
    if (auto *printable = qobject_cast<TKRPrintable *>(element))
        printable->SetBounds(element->x(), top, element->width(), element->height());
    else
        element->move(element->x(), top);
}

} // namespace

QByteArray ElementsToText(const QList<QObject *> &elements, const std::function<bool(const QObject *)> &isDecoration)
{
    QByteArray text;
    for (QObject *element : elements) {
        Component *component = Component::from(element);
        // Objects that are not components are skipped and produce no text.
        if (!component)
            continue;
        Component *window = component->owner();
        const QList<QObject *> lent = controlsOn(element, window, isDecoration);
        QList<int> indexes;
        // Indexes are recorded before the controls move, so giveBack can restore the window's
        // component order.
        for (QObject *o : lent)
            indexes.append(window->componentIndex(o));
        // While lent to the element, the controls are written as its children.
        for (QObject *o : lent)
            component->insertComponent(Component::from(o));
        auto giveBack = [&] {
            for (qsizetype i = 0; i < lent.size(); ++i) {
                window->insertComponent(Component::from(lent[i]));
                window->setComponentIndex(lent[i], indexes[i]);
            }
        };
        // On any exception the controls go back to the window before rethrowing, so a failed copy
        // leaves ownership as it was.
        try {
            text += stream::writeComponent(element);
        } catch (...) {
            giveBack();
            throw;
        }
        giveBack();
    }
    return text;
}

bool IsComponentText(const QByteArray &text)
{
    // The three bytes are the UTF-8 byte order mark, skipped before looking for the "object"
    // keyword.
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray start = text.startsWith(bom) ? text.mid(bom.size()) : text;
    return start.startsWith("object");
}

TPasteResult PasteComponentText(TKRReportWriter &writer, QWidget *target, const QByteArray &text)
{
    TPasteResult result;
    Component *window = Component::from(writer.ReportWindow());
    TCustomKorvelRep *report = writer.ParentControl();
    QWidget *dialogParent = qobject_cast<QWidget *>(writer.ReportWindow());
    if (!window || !report)
        return result;
    target = InsertTarget(target, report);

    QByteArray data = text;
    // Trailing NUL bytes are trimmed so they are not taken for the start of another block.
    while (data.endsWith('\0'))
        data.chop(1);
    QList<stream::Object> blocks;
    QString readError;
    qsizetype pos = 0;
    // A read error stops reading, but the blocks already read are still checked and pasted, and
    // the error is shown at the end.
    while (!stream::onlyBlanksFrom(data, pos)) {
        try {
            blocks.append(stream::readText(data, &pos));
        } catch (const stream::Error &e) {
            readError = e.message();
            break;
        }
    }
    // Every block is checked before anything is created, so a refused paste adds nothing to the
    // report.
    for (const stream::Object &block : blocks) {
        const QString refused = bandOrElementClass(block, true);
        if (!refused.isEmpty()) {
            fail(result, dialogParent,
                 QStringLiteral("\"%1\" is geen band of rapportelement en kan niet worden geplakt.")
                     .arg(stream::printableName(refused)));
            return result;
        }
    }

    // All stored names of the paste are gathered up front, so resolveExternal can tell a reference
    // to a pasted object from one to the window's own.
    QSet<QString> incoming;
    for (const stream::Object &block : blocks)
        collectNames(block, incoming);
    QHash<QString, QPointer<QObject>> copies;
    QSet<QString> assigned;
    // The assigned set keeps names distinct within this paste even before the new objects are
    // registered in the window; an unnamed object starts from DesignBaseName.
    auto uniqueFor = [&](const QString &stored, const QObject *object) {
        const QString base = stored.isEmpty() ? DesignBaseName(object) : stored;
        const QString name = UniqueDesignName(window, base, !stored.isEmpty(),
                                              [&](const QString &n) { return assigned.contains(n.toLower()); });
        assigned.insert(name.toLower());
        return name;
    };
    const auto findElsewhere = writer.Loader()->OnFindExternal;
    QList<stream::ReadReport::Unresolved> unresolved;

    for (const stream::Object &block : blocks) {
        const QMetaObject *meta = ClassRegistry::instance().metaObject(block.className);
        // meta is non-null here because bandOrElementClass already refused unregistered classes.
        const bool isBand = meta->inherits(&TKRCustomBand::staticMetaObject);
        QObject *created = ClassRegistry::instance().create(block.className, window, isBand ? report : target);
        auto *widget = qobject_cast<QWidget *>(created);
        // A class that cannot be created stops the paste; blocks pasted before it stay.
        if (!widget) {
            delete created;
            readError = QStringLiteral("Een object van de klasse \"%1\" kon niet worden gemaakt.").arg(block.className);
            break;
        }
        stream::ReadOptions options;
        // copies maps each stored name, lower-cased, to its new object, so references to it can be
        // bound to the copy.
        options.rootName = [&](const QString &stored) {
            if (!stored.isEmpty())
                copies.insert(stored.toLower(), created);
            return uniqueFor(stored, created);
        };
        options.childName = [&](QObject *child, const QString &stored) {
            if (!stored.isEmpty())
                copies.insert(stored.toLower(), child);
            return uniqueFor(stored, child);
        };
        // Non-widget objects come from the loader's finder; bands and elements come from the paste
        // itself, then from this window.
        options.resolveExternal = [&](const QString &rootName, const QString &objectName) -> QObject * {
            // Datasets and the like are found where the loader finds them.
            QObject *found = findElsewhere ? findElsewhere(rootName, objectName) : nullptr;
            if (found && !found->isWidgetType())
                return found;
            // Bands and elements: the pasted set first (a copy not read yet
            // is bound afterwards), then this window, never another one.
            if (incoming.contains(objectName.toLower()))
                return copies.value(objectName.toLower());
            QObject *own = window->findComponent(objectName);
            return own && own->isWidgetType() ? own : nullptr;
        };
        // A read error is recorded, but the partly read object is still adopted, shown and
        // returned before the loop stops.
        try {
            const stream::ReadReport read = stream::readObjectTree(block, created, options);
            unresolved += read.unresolved;
        } catch (const std::exception &e) {
            readError = QString::fromStdString(e.what());
        }
        // Controls read into a band belong to the window, as loaded ones do.
        if (Component *holder = Component::from(created))
            for (QObject *o : holder->components())
                window->insertComponent(Component::from(o));
        widget->show();
        if (!isBand)
            keepInside(widget, target);
        result.pasted.append(widget);
        if (!readError.isEmpty())
            break;
    }

    // This second pass binds references to copies that had not been read when their referrer was
    // loaded. The last dot-separated part of the reference is the key. Example: "Window.Band2"
    // looks up "band2". A copy is written only when the property's object type is unknown or the
    // copy inherits it.
    for (const stream::ReadReport::Unresolved &u : unresolved) {
        if (!u.object)
            continue;
        QObject *copy = copies.value(u.reference.section(QLatin1Char('.'), -1).toLower());
        const int index = u.object->metaObject()->indexOfProperty(u.property.toLatin1().constData());
        if (!copy || index < 0)
            continue;
        const QMetaProperty property = u.object->metaObject()->property(index);
        const QMetaObject *wanted = property.metaType().metaObject();
        if (!wanted || copy->metaObject()->inherits(wanted))
            property.write(u.object, QVariant::fromValue(copy));
    }
    // Bands are rearranged and the report repainted even after a partial paste.
    report->ArrangeBands();
    report->update();
    if (!readError.isEmpty())
        fail(result, dialogParent, readError);
    return result;
}

QWidget *PastePlainText(TKRDCtrlFactory &factory, Component *window, QWidget *target, const QString &text)
{
    // Matches CRLF, CR or LF.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const bool severalLines = text.contains(lineBreak);
    TKRInsertRequest request;
    request.window = window;
    request.target = target;
    // Multi-line and single-line text use different insert codes; the element is then filled
    // according to its actual class.
    QWidget *element = InsertByCode(factory, severalLines ? 10 : 3, request);
    if (auto *memo = qobject_cast<TKRMemo *>(element)) {
        QStringList lines = text.split(lineBreak);
        // A final line break would add an empty last line, so it is dropped. Example: "a\nb\n"
        // gives the lines a and b.
        if (lines.size() > 1 && lines.last().isEmpty())
            lines.removeLast();
        memo->SetLines(lines);
    } else if (auto *label = qobject_cast<TKRCustomLabel *>(element)) {
        label->SetCaption(text);
        label->SetAutoSize(true);
    }
    return element;
}

QWidget *PastePicture(TKRDCtrlFactory &factory, Component *window, QWidget *target, const QImage &picture)
{
    TKRInsertRequest request;
    request.window = window;
    request.target = target;
    // A null cast result means the factory did not make an image, and nothing is pasted.
    auto *image = qobject_cast<TKRImage *>(InsertByCode(factory, 8, request));
    if (!image)
        return nullptr;
    image->Picture()->SetImage(picture);
    // The picture's bounds are clipped to the target. Example: 800x600 onto a 500x100 band gives
    // 500x100 at 0,0.
    image->SetBounds(0, 0, std::min(picture.width(), target->width()), std::min(picture.height(), target->height()));
    return image;
}

void PutTextOnClipboard(const QByteArray &text)
{
    // The text is decoded as UTF-8 before being put on the clipboard.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
}

bool ClipboardCanPaste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Non-empty text or an image counts as pasteable, the same test PasteFromClipboard uses.
    return data && ((data->hasText() && !data->text().isEmpty()) || data->hasImage());
}

TPasteResult PasteFromClipboard(TKRReportWriter &writer, TKRDCtrlFactory &factory, QWidget *target)
{
    TPasteResult result;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    Component *window = Component::from(writer.ReportWindow());
    if (!data || !window)
        return result;
    target = InsertTarget(target, writer.ParentControl());
    // Text wins over an image when the clipboard holds both. Plain text and pictures need a
    // target, while component text places bands under the report itself.
    if (data->hasText() && !data->text().isEmpty()) {
        const QString text = data->text();
        if (IsComponentText(text.toUtf8()))
            return PasteComponentText(writer, target, text.toUtf8());
        if (target)
            result.pasted.append(PastePlainText(factory, window, target, text));
    } else if (data->hasImage() && target) {
        result.pasted.append(PastePicture(factory, window, target, qvariant_cast<QImage>(data->imageData())));
    }
    return result;
}

} // namespace korvel
