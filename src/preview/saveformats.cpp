/*
 * Builds the list of formats the preview's save dialog offers and turns it into the dialog's
 * filter text. It also resolves the typed name and chosen filter into a file name and format.
 * Extensions are compared everywhere by their first three letters in upper case, so the format
 * list, the filter lookup and the registered export filters agree. savePagesAsPng renders each
 * finished page to its own PNG. It writes into temporary files first and renames them into place
 * only after every page has been written.
 */
#include "preview/saveformats.h"

#include "output/exportfilter.h"
#include "output/printer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>
#include <filesystem>

namespace korvel {

namespace {

// These two formats are handled in this file, not by an export filter, so their names are fixed
// here.
const QString PageFile = QStringLiteral("KRP");
const QString PngPages = QStringLiteral("PNG");
// Given to a picture that does not exist yet; a picture being replaced keeps its own permissions.
constexpr QFile::Permissions PictureReadable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

// Extensions count with at most three letters, so ".HTML" and "HTM" are one format.
QString shortExtension(QString extension)
{
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    return extension.left(3).toUpper();
}

// Returns -1 when the extension is absent. The comparison is exact, so callers pass the shortened
// upper-case form.
int indexOfExtension(const QList<SaveFormat> &formats, const QString &extension)
{
    for (int i = 0; i < formats.size(); ++i)
        if (formats.at(i).extension == extension)
            return i;
    return -1;
}

// The first registered filter whose shortened extension matches gives the display name; the result
// is empty when none matches.
QString registeredName(const QString &extension)
{
    for (const TKRExportFilterLibraryEntry &entry : TKRExportFilterLibrary::instance().entries())
        if (shortExtension(entry.Extension) == extension)
            return entry.FilterName;
    return QString();
}

// Falls back to the extension itself, so an unregistered "XYZ" is listed as "XYZ".
QString nameOf(const QString &extension)
{
    if (extension == PageFile)
        return QStringLiteral("Rapportbestand");
    if (extension == PngPages)
        return QStringLiteral("PNG-afbeelding per pagina");
    const QString registered = registeredName(extension);
    return registered.isEmpty() ? extension : registered;
}

// The first occurrence wins, so a default type that is also a registered filter stays in first
// place; an empty extension adds nothing.
void addOnce(QList<SaveFormat> &formats, const QString &extension)
{
    if (!extension.isEmpty() && indexOfExtension(formats, extension) < 0)
        formats.append({nameOf(extension), extension});
}

// "jaar.PNG" gives "jaar" and "jaar.pdf" gives "jaar.pdf", so page numbers follow the whole name
// unless it already ends in .png.
QString pngBaseName(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ? info.completeBaseName()
                                                                                 : info.fileName();
}

} // namespace

// The dialog's filter index is mapped back into this list by saveTarget, so the order built here
// is the order the user sees.
QList<SaveFormat> saveFormats(const QString &defaultExtension)
{
    QList<SaveFormat> formats;
    // For example, a default of ".HTML" becomes "HTM" and is listed first, and a registered "htm"
    // filter later adds nothing.
    addOnce(formats, shortExtension(defaultExtension));
    addOnce(formats, PageFile);
    for (const TKRExportFilterLibraryEntry &entry : TKRExportFilterLibrary::instance().entries())
        addOnce(formats, shortExtension(entry.Extension));
    addOnce(formats, PngPages);
    return formats;
}

QString saveDialogFilter(const QList<SaveFormat> &formats)
{
    QStringList parts;
    for (const SaveFormat &format : formats) {
        const QString patterns =
            QStringLiteral("*.%1 *.%2").arg(format.extension.toLower(), format.extension);
        parts << QStringLiteral("%1 (%2)").arg(format.name, patterns) << patterns;
    }
    // Each format adds two parts, a description and its patterns, so the text alternates between
    // them, as qtFilters in the preview expects.
    return parts.join(QLatin1Char('|'));
}

SaveTarget saveTarget(const QString &typed, int formatIndex, const QList<SaveFormat> &formats)
{
    // Only the typed name's own suffix is checked: "out.Html" yields "HTM" and, if that format is
    // listed, the name is kept as typed.
    const QString typedExtension = shortExtension(QFileInfo(typed).suffix());
    if (!typedExtension.isEmpty() && indexOfExtension(formats, typedExtension) >= 0)
        return {typed, typedExtension};
    // formatIndex is 1-based. Anything out of range, including the 0 given for an unmatched
    // filter, falls back to the first format.
    const int chosen = formatIndex >= 1 && formatIndex <= formats.size() ? formatIndex - 1 : 0;
    // value() yields an empty format for an empty list, and then the typed name is returned
    // unchanged with no extension.
    const QString extension = formats.value(chosen).extension;
    if (extension.isEmpty())
        return {typed, QString()};
    QString name = typed;
    while (name.endsWith(QLatin1Char('.'))) // "rapport." would become "rapport..pdf"
        name.chop(1);
    // For example, "rapport" with format 2 being KRP gives "rapport.krp".
    return {name + QLatin1Char('.') + extension.toLower(), extension};
}

const QMetaObject *exportFilterClass(const QString &extension)
{
    // Both sides are shortened, so "html", ".HTM" and "HTML" find the same entry.
    for (const TKRExportFilterLibraryEntry &entry : TKRExportFilterLibrary::instance().entries())
        if (shortExtension(entry.Extension) == shortExtension(extension))
            return entry.FilterClass;
    return nullptr;
}

QString savePagesAsPng(TKRPrinter &printer, const QString &fileName)
{
    // Refuses until the producer has finished, as more pages could still be added.
    if (printer.state() != TKRPrinter::psFinished)
        return QStringLiteral("Het rapport kan pas worden bewaard als alle pagina's klaar zijn.");
    if (printer.PageCount() < 1)
        return QStringLiteral("Het rapport heeft geen pagina's om te bewaren.");
    const QDir folder = QFileInfo(fileName).absoluteDir();
    const QString base = pngBaseName(fileName);

    // Every page goes to a temporary file first, so a failure half-way
    // leaves the pictures of an earlier save as they were.
    struct Written { QString temporary; QString target; };
    QList<Written> written;
    const auto dropWritten = [&written] {
        for (const Written &w : std::as_const(written))
            QFile::remove(w.temporary);
    };
    for (int n = 1; n <= printer.PageCount(); ++n) {
        // Page numbers are padded to three digits, so base "jaar" and page 7 give "jaar-007.png",
        // while page 1000 gives "jaar-1000.png".
        const QString target = folder.filePath(QStringLiteral("%1-%2.png").arg(base).arg(n, 3, 10, QLatin1Char('0')));
        const QImage image = printer.renderPage(n, PngPageDotsPerInch);
        // QTemporaryFile replaces XXXXXX with a unique suffix. The file lies beside its target, so
        // the rename below stays within one folder.
        QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
        // The file outlives this object; dropWritten or the rename below decides what becomes of
        // it.
        file.setAutoRemove(false);
        const bool opened = !image.isNull() && file.open();
        if (opened) {
            // Recorded before writing, so a failure on this very page also removes its temporary
            // file.
            written.append({file.fileName(), target});
            // Temporary files are private to their owner; pictures are not.
            file.setPermissions(QFileInfo::exists(target) ? QFile(target).permissions() : PictureReadable);
        }
        // flush makes a write error show up here instead of being lost when the file closes.
        if (!opened || !image.save(&file, "PNG") || !file.flush()) {
            const QString reason = image.isNull() ? QStringLiteral("de pagina kan niet worden gelezen")
                                                  : file.errorString();
            dropWritten();
            return QStringLiteral("De afbeelding \"%1\" kan niet worden geschreven: %2")
                .arg(QDir::toNativeSeparators(target), reason);
        }
    }
    for (const Written &w : std::as_const(written)) {
        std::error_code error;
        // std::filesystem::rename replaces an existing target, and with the error_code overload a
        // failure is reported in error instead of thrown.
        std::filesystem::rename(QFile::encodeName(w.temporary).toStdString(),
                                QFile::encodeName(w.target).toStdString(), error);
        if (error) {
            dropWritten();
            return QStringLiteral("De afbeelding \"%1\" kan niet worden geschreven: %2")
                .arg(QDir::toNativeSeparators(w.target), QString::fromLocal8Bit(error.message()));
        }
    }
    // An empty text means every page was written.
    return QString();
}

} // namespace korvel
