#pragma once

#include "httpserver_support.h"
#include "qtprint_support.h"
#include "liveupdate/appupdate.h"
#include "platform/userprompt.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace korvel::test {

// A program folder, an update server on 127.0.0.1 and an update component
// pointed at both, with every window and message answered by the test.
class UpdateFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The update description with the given keys in the program's section.
    static QByteArray description(const QList<std::pair<QString, QString>> &keys,
                                  const QString &section = QStringLiteral("KorvelRapport"));
    void publish(const QList<std::pair<QString, QString>> &keys);

    QStringList shownTexts() const;
    bool wasShown(const QString &text) const;
    QString tempDownloads() const { return exeDir.filePath(QStringLiteral("TempDownloads")); }

    QTemporaryDir exeDir;
    TestHttpServer server;
    RecordingPrompt prompt;
    TJFCAppUpdate update;

    int notifyShown = 0;
    QString notifyText;            // the read-me memo when the window was shown
    bool notifyDownloadEnabled = false;
    bool clickDownload = false;    // press "Download en installeer de update"
    QList<QUrl> opened;
    int terminated = 0;
    QList<std::pair<QString, QStringList>> started;
};

} // namespace korvel::test
