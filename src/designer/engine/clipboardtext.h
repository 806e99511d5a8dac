#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QObject;

namespace korvel {

class Component;
class TKRDCtrlFactory;
class TKRReportWriter;

// --- copying

// The elements in the textual object notation, in the given order: one
// "object Name: TClass" block each, properties, nested blocks for the
// children, "end". A band takes the controls on it along. isDecoration
// names what never goes along (the selection frame).
QByteArray ElementsToText(const QList<QObject *> &elements,
                          const std::function<bool(const QObject *)> &isDecoration = {});

// --- pasting

struct TPasteResult
{
    // The new top-level bands and elements, in paste order.
    QList<QPointer<QWidget>> pasted;
    // Why (part of) the paste failed, empty when it did not; already shown.
    QString error;
};

// Whether clipboard text is component text: it begins with "object".
bool IsComponentText(const QByteArray &text);

// Reads component text as new bands and elements of the writer's window.
// Only designable bands and elements are taken: text naming anything else
// (a form, a report, a field, a data source) is refused as a whole. Bands
// go to the report, elements onto target (a band or the report). A taken
// name gets a new one (the base and the first free number), and references
// among the pasted components point to the pasted copies, not to the
// originals. An element that would lie below target is moved up into it.
// Unreadable text: what was read before the fault stays; the reader's
// error is shown through the prompt.
TPasteResult PasteComponentText(TKRReportWriter &writer, QWidget *target, const QByteArray &text);

// Text that is not component text: with a line break a memo holding the
// lines, else a label with the text as caption sizing itself; at (0, 0) of
// target.
QWidget *PastePlainText(TKRDCtrlFactory &factory, Component *window, QWidget *target, const QString &text);

// A picture: an image at (0, 0) of target, its size the picture's, cut to
// target's size.
QWidget *PastePicture(TKRDCtrlFactory &factory, Component *window, QWidget *target, const QImage &picture);

// --- the system clipboard

void PutTextOnClipboard(const QByteArray &text);
// Text or a picture is there to paste.
bool ClipboardCanPaste();
// Whatever the clipboard holds, pasted by the rules above; empty result
// when it holds neither text nor a picture.
TPasteResult PasteFromClipboard(TKRReportWriter &writer, TKRDCtrlFactory &factory, QWidget *target);

} // namespace korvel
