/*
 * Sets up the live-update tests. SetUp points the update component at a temporary program folder
 * and a local test server, and installs the recording prompt. It also swaps the notify window, URL
 * opening, exit and program start for lambdas that only count and record what they were given.
 * publish serves a description built by description. shownTexts and wasShown read back the
 * messages the prompt recorded. TearDown unregisters the prompt.
 */
#include "updatefixture_support.h"

#include "liveupdate/notifybox.h"
#include "platform/formatsettings.h"

#include <QToolButton>

namespace korvel::test {

void UpdateFixture::SetUp()
{
    // Every path below is built inside exeDir, so setup stops here if the temporary folder could
    // not be made.
    ASSERT_TRUE(exeDir.isValid());
    FormatSettings::setCurrent(FormatSettings::dutch());
    setUserPrompt(&prompt);
    update.setExecutablePath(exeDir.filePath(QStringLiteral("KorvelRapport")));
    update.setVersion(QStringLiteral("9.0.1.12"));
    update.setUpdateFileURL(server.url(QStringLiteral("/liveupdate/rapporten/Updates.txt")));
    update.setUpdatePageURL(QStringLiteral("https://www.korvel.nl/"));
    // Records the read-me text and the download button's state at the moment the window would
    // appear. It presses download only when a test has set clickDownload.
    update.runNotifyBox = [this](TJFCAppUpdateNotifyBox &box) {
        ++notifyShown;
        notifyText = box.readme();
        notifyDownloadEnabled = box.DownloadButton->isEnabled();
        if (clickDownload)
            box.DownloadClick();
    };
    update.openUrl = [this](const QUrl &url) { opened.append(url); };
    update.terminateApplication = [this] { ++terminated; };
    // Always reports a successful start, so the update carries on as if the installer had been
    // launched.
    update.startProgram = [this](const QString &program, const QStringList &arguments) {
        started.append({program, arguments});
        return true;
    };
}

void UpdateFixture::TearDown()
{
    // The registered prompt is this fixture's member, so it is cleared before the fixture goes
    // away.
    setUserPrompt(nullptr);
}

QByteArray UpdateFixture::description(const QList<std::pair<QString, QString>> &keys, const QString &section)
{
    // A section for another program, with a higher Version, comes first, so a lookup that ignored
    // the section name would read 99.0. For keys {{"Version","9.1"}} the text ends
    // "[KorvelRapport]\r\nVersion=9.1\r\n".
    QString text = QStringLiteral("; update description\r\n[OtherProgram]\r\nVersion=99.0\r\n\r\n[%1]\r\n").arg(section);
    for (const auto &[key, value] : keys)
        text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
    return text.toUtf8();
}

void UpdateFixture::publish(const QList<std::pair<QString, QString>> &keys)
{
    // Always publishes into the default KorvelRapport section, at the same path SetUp gave the
    // component.
    server.serve("/liveupdate/rapporten/Updates.txt", description(keys));
}

QStringList UpdateFixture::shownTexts() const
{
    QStringList texts;
    for (const auto &s : prompt.shown)
        texts.append(s.text);
    return texts;
}

bool UpdateFixture::wasShown(const QString &text) const
{
    return shownTexts().contains(text);
}

} // namespace korvel::test
