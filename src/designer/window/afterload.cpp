#include "designer/window/afterload.h"

#include "datasetup/opendatasets.h"
#include "datasetup/runtimedatamodule.h"
#include "designer/engine/reportdesigner.h"
#include "designer/window/fieldlist.h"
#include "platform/data/dataset.h"
#include "platform/data/sqldataset.h"
#include "storage/componentloader.h"

#include <QComboBox>
#include <QFontDatabase>

namespace korvel {

TDesignerAfterLoad::TDesignerAfterLoad(TKRepDesigner *designer, TDatafieldListform *fieldList, QObject *parent)
    : QObject(parent), m_designer(designer), m_fieldList(fieldList)
{
    if (!designer)
        return;
    TComponentSaver *saver = designer->Saver();
    const auto previous = saver->BeforeComponentWrite;
    QPointer<TDesignerAfterLoad> self(this);
    saver->BeforeComponentWrite = [self, previous](QByteArray &text) {
        if (self && !self->m_asOpened.isEmpty() && text == self->m_asOpened)
            text = self->m_asRead;
        if (previous)
            previous(text);
    };
}

TDesignerAfterLoad::~TDesignerAfterLoad() = default;

QByteArray TDesignerAfterLoad::DataPartText() const
{
    TRuntimeDatamodule *dm = m_designer ? m_designer->Datamodule() : nullptr;
    if (!dm)
        return QByteArray();
    // As the saver sees it before any rewriting, so that what a save hands
    // the hook compares with it.
    TComponentSaver *saver = m_designer->Saver();
    const auto hook = std::move(saver->BeforeComponentWrite);
    saver->BeforeComponentWrite = nullptr;
    QByteArray text;
    try {
        text = saver->WriteComponent(dm);
    } catch (...) {
        text.clear();
    }
    saver->BeforeComponentWrite = hook;
    return text;
}

void TDesignerAfterLoad::Run()
{
    m_asRead.clear();
    m_asOpened.clear();
    m_lastOpenError.clear();
    if (!m_designer)
        return;
    if (TRuntimeDatamodule *dm = m_designer->Datamodule()) {
        const QByteArray asRead = DataPartText();
        for (TDataSet *ds : dm->DataSets())
            if (auto *query = qobject_cast<TCustomSQLDataSet *>(ds)) {
                // Parameters as the SQL text names them now.
                if (!query->Active())
                    query->SetSQL(query->SQL());
            }
        try {
            OpenDatasets(*dm, m_designer->FieldDisplayLabels());
        } catch (const std::exception &e) {
            // A database out of reach still lets the report be designed;
            // its fields are simply not offered.
            m_lastOpenError = QString::fromUtf8(e.what());
        }
        m_asRead = asRead;
        m_asOpened = DataPartText();
        if (m_asOpened == m_asRead)
            m_asOpened.clear();
    }
    if (m_fieldList)
        m_fieldList->FillDatafieldTree();
    RefillFontList();
}

void TDesignerAfterLoad::RefillFontList()
{
    QComboBox *box = m_designer ? m_designer->FontComboBox.data() : nullptr;
    if (!box)
        return;
    const QString shown = box->currentText();
    const QSignalBlocker quiet(box);
    box->clear();
    // Qt's font database holds the screen fonts and those the printing
    // side can use alike.
    box->addItems(QFontDatabase::families());
    // A report's font may be a name the system only resolves ("Arial"):
    // it stays in the box rather than the list's first family taking its place.
    if (!shown.isEmpty() && box->findText(shown) < 0)
        box->addItem(shown);
    box->setCurrentIndex(box->findText(shown));
}

} // namespace korvel
