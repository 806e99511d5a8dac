#pragma once

#include "platform/component.h"
#include "platform/data/adoconnection.h"
#include "platform/userprompt.h"
#include "report/report.h"

#include <QLocale>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace korvel {
class TKRPrinter;
class TADOQuery;
class TKRBand;
}

namespace korvel::test {

// Draws page n: "Pagina n" at the top, then each of texts on its own line.
void drawPreviewPage(TKRPrinter &printer, int n, const QStringList &texts = {});
// A producer without a report holding count finished pages; texts(n) gives
// the extra lines of page n.
std::unique_ptr<TKRPrinter> finishedPages(int count, bool landscape = false,
                                          const std::function<QStringList(int)> &texts = {});
// Lets posted notices arrive.
void settle();

// Answers the message and input boxes for the lifetime of the object.
struct PromptScope
{
    PromptScope() { setUserPrompt(&prompt); }
    ~PromptScope() { setUserPrompt(nullptr); }
    RecordingPrompt prompt;
};

class DemoForm : public QWidget, public Component
{
public:
    DemoForm() : QWidget(nullptr), Component(this) {}
};

// A ride list on the demo database: a title, a page header, one detail line
// per ride (date, place of pick-up, destination, price) and a page footer.
class DemoReport
{
public:
    explicit DemoReport(int rides = 120);
    ~DemoReport();
    TKorvelRep *report = nullptr;
    TADOQuery *rides = nullptr;
    DemoForm *form() const { return m_form.get(); }

private:
    QLocale m_savedLocale;
    std::unique_ptr<DemoForm> m_form;
    TADOConnection m_ado;
};

} // namespace korvel::test
