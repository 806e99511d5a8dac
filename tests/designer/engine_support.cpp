/*
 * Builds the fixtures the designer-engine tests share: class registration, the path to a demo
 * report, a host window that owns a designable report with a writer attached, and a session that
 * switches to Dutch formatting with a recording prompt. prepareEngineClasses must run before any
 * report file naming these classes is read. EngineHost's band, label and query helpers create
 * objects owned by the host, or by the writer's data module for queries, with sizes in native 0.1
 * mm units; smallReport combines them into a starting report. EngineSession puts back the default
 * locale it found when it is destroyed.
 */
#include "engine_support.h"

#include "support/testsupport.h"

#include "datasetup/runtimedatamodule.h"
#include "engine/engine.h"
#include "platform/classregistry.h"
#include "platform/data/bdedatasets.h"
#include "platform/formatsettings.h"
#include "report/design/classregistration.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "report/design/designreport.h"
#include "report/page.h"
#include "storage/fileparts.h"
#include "storage/reportwriter.h"

#include <QDir>

namespace korvel::test {

void prepareEngineClasses()
{
    InstallReportEngine();
    RegisterReportClasses();
    RegisterStorageClasses();
    ClassRegistry &registry = ClassRegistry::instance();
    // Registering the query and table classes under their names lets a report file that names
    // "TQuery" or "TTable" be built back from those names.
    registry.registerClass<TQuery>(QStringLiteral("TQuery"));
    registry.registerClass<TTable>(QStringLiteral("TTable"));
}

QString engineDemoReportPath(const QString &name)
{
    // tests/fixtures sits beside demo/ in the source tree.
    return QDir::cleanPath(fixturePath(QStringLiteral("../../demo/reports/") + name));
}

EngineHost::EngineHost(const QString &name) : Component(this)
{
    setObjectName(name);
    report = new TDesignKorvelReport(this, this);
    report->setObjectName(QStringLiteral("KorvelReport"));
    report->SetShowProgress(false);
    writer = new TKRReportWriter(this, this);
    writer->setObjectName(QStringLiteral("KRepDesigner1"));
    // The writer is attached to the report, so it works on the same report the host owns.
    writer->SetParentControl(report);
    report->Page()->SetPaperSize(TKRPaperSize::A4);
    report->SetUnits(TKRUnit::MM);
}

EngineHost::~EngineHost()
{
    // The Destroying state is set before the writer is deleted, so the writer goes while the host
    // already reports that state.
    setState(Destroying, true);
    delete writer;
}

TKRDesignBand *EngineHost::band(TKRBandType type, const QString &name, double height)
{
    auto *b = new TKRDesignBand(this, report);
    b->SetBandType(type);
    b->setObjectName(name);
    // Height is in native units, so the 150 that smallReport passes for the title band means 15
    // mm.
    b->Size()->SetNative(TKRBandSize::iHeight, height);
    b->show();
    return b;
}

TKRDesignLabel *EngineHost::label(TKRCustomBand *band, const QString &name, const QString &caption, double left,
                                  double top, double width)
{
    auto *l = new TKRDesignLabel(this, band);
    l->setObjectName(name);
    // AutoSize is switched off so the given width stays; every helper label is 45 units (4.5 mm)
    // high.
    l->SetAutoSize(false);
    l->Size()->SetNative(TKRPrintableSize::iLeft, left);
    l->Size()->SetNative(TKRPrintableSize::iTop, top);
    l->Size()->SetNative(TKRPrintableSize::iWidth, width);
    l->Size()->SetNative(TKRPrintableSize::iHeight, 45);
    l->SetCaption(caption);
    l->show();
    return l;
}

TQuery *EngineHost::query(const QString &name, const QString &sql)
{
    TRuntimeDatamodule *dm = writer->Datamodule();
    auto *q = new TQuery(dm);
    q->setObjectName(name);
    // The query joins the data module's components only when its constructor left it without an
    // owner, so it is never inserted twice.
    if (!Component::from(q)->owner())
        dm->insertComponent(Component::from(q));
    q->SetSQLText(sql);
    return q;
}

void EngineHost::smallReport()
{
    TKRDesignBand *title = band(rbTitle, QStringLiteral("Titel"), 150);
    label(title, QStringLiteral("Kop"), QStringLiteral("Overzicht"), 0, 20, 600);
    TKRDesignBand *detail = band(rbDetail, QStringLiteral("Detail"), 60);
    label(detail, QStringLiteral("Naam"), QStringLiteral("Naam"), 0, 5);
    label(detail, QStringLiteral("Plaats"), QStringLiteral("Plaats"), 400, 5);
}

EngineSession::EngineSession() : m_savedLocale(QLocale())
{
    // Both the default locale and the format settings are switched to Dutch so that values and
    // texts come out in Dutch while the session lives.
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    FormatSettings::setCurrent(FormatSettings::dutch());
    setUserPrompt(&prompt);
}

EngineSession::~EngineSession()
{
    // The prompt is a member of this object, so it is removed before the object and its prompt go.
    setUserPrompt(nullptr);
    QLocale::setDefault(m_savedLocale);
}

} // namespace korvel::test
