/*
 * Drives TJFCAppUpdate::CheckForUpdate against the local test server through UpdateFixture, which
 * provides the update object, the server, a recording prompt, publish() for the served
 * description, and counters and callbacks for the notification window. Each test publishes a
 * description or breaks the request, runs a silent or manual check, and then checks the return
 * value, how often the notification window opened, the prompts shown and the requests received.
 * Fixture state carries over between loop iterations, so table-driven tests clear prompt.shown and
 * notifyShown before each case. Replacing runNotifyBox lets a test act inside the window while the
 * check is still running.
 */
#include "updatefixture_support.h"

#include "liveupdate/notifybox.h"
#include "support/testsupport.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QToolButton>
#include <QSqlQuery>

using namespace korvel;
using korvel::test::TestHttpServer;
using korvel::test::UpdateFixture;

namespace {

// The message a manual check shows when nothing newer is available, compared word for word.
const QString kNone = QStringLiteral("Er is geen nieuwe versie beschikbaar.");

// Named subclass so these tests get their own test-suite name.
class UpdateCheck : public UpdateFixture {};

} // namespace

TEST_F(UpdateCheck, ComparesTheAnnouncedVersionPartByPart)
{
    struct Case { const char *announced; bool silent; bool expected; };
    const Case cases[] = {
        {"9.0.1.13", true, true},
        {"9.0.1.13", false, true},
        {"9.0.2", false, true},
        {"10.0.0.0", true, true},
        {"9.0.1.12", false, false},   // equal
        {"9.0.1.12", true, false},
        {"9.0.1.9", false, false},    // older, although "9" sorts after "1" as text
        {"9.0.1.9", true, false},
        {"8.9", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.announced) + (c.silent ? " silent" : " manual"));
        // Each case republishes the description, replacing the previous one on the server.
        publish({{"Version", QString::fromUtf8(c.announced)}, {"DownloadFileURL", server.url("/setup.exe")}});
        prompt.shown.clear();
        notifyShown = 0;

        EXPECT_EQ(update.CheckForUpdate(c.silent), c.expected);
        EXPECT_EQ(notifyShown, c.expected ? 1 : 0);
        // A newer version opens the window with downloading enabled and no prompt. An older or
        // equal one shows nothing when silent and only the no-version message when manual.
        if (c.expected) {
            EXPECT_TRUE(notifyDownloadEnabled);
            EXPECT_TRUE(prompt.shown.isEmpty());
        } else if (c.silent) {
            EXPECT_TRUE(prompt.shown.isEmpty());
        } else {
            EXPECT_EQ(shownTexts(), QStringList{kNone});
        }
    }
}

TEST_F(UpdateCheck, RequestsAreMadeAsTheServerExpects)
{
    // Uses a silent check, so the single recorded request is the description fetch alone.
    publish({{"Version", "9.0.1.12"}});
    update.CheckForUpdate(true);
    ASSERT_EQ(server.requests.size(), 1);
    const TestHttpServer::Request &r = server.requests.first();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/liveupdate/rapporten/Updates.txt");
    // Header names were lower-cased by the test server, and the exact client header values are
    // checked here.
    EXPECT_EQ(r.headers.value("user-agent"), "Mozilla/4.0 (compatible; ICS)");
    EXPECT_EQ(r.headers.value("accept"), "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    EXPECT_EQ(r.headers.value("cache-control"), "no-cache");
    EXPECT_EQ(r.headers.value("pragma"), "no-cache");
}

// The lower-case section and keys are still read, showing that matching ignores case. The other
// program's 99.0 must not count.
TEST_F(UpdateCheck, ReadsOnlyTheProgramsOwnSection)
{
    // The other program's section announces 99.0; ours has nothing newer.
    server.serve("/liveupdate/rapporten/Updates.txt",
                 "[OtherProgram]\nVersion=99.0\n[korvelrapport]\nversion=9.0.1.12\n"
                 "downloadfileurl=http://x/setup.exe\nsha1hash=AB\n");
    EXPECT_FALSE(update.CheckForUpdate(false));
    EXPECT_EQ(update.description().Version, "9.0.1.12");
    EXPECT_EQ(update.description().DownloadFileURL, "http://x/setup.exe");
    EXPECT_EQ(update.description().SHA1Hash, "AB");
    // UpdatePageURL is not in the section, so the component's own page remains.
    EXPECT_EQ(update.description().UpdatePageURL, "https://www.korvel.nl/"); // the component's page
}

TEST_F(UpdateCheck, DatabaseTooOldRefusesTheUpdateWithAWarning)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("liveupdate-test"));
    db.setDatabaseName(test::demoDatabasePath());
    ASSERT_TRUE(db.open());
    // What the main window reads from its open connection.
    update.databaseVersion = [&db]() -> QString {
        if (!db.isOpen())
            return {};
        QSqlQuery q(QStringLiteral("SELECT dat_versie FROM DatabaseInstellingen"), db);
        return q.next() ? q.value(0).toString() : QString();
    };

    // A refusal happens when the required SQL version is numerically newer than the database's
    // (9.0.10 > 9.0.1) or when the database version is unknown and something is required. An empty
    // requirement is never refused.
    struct Case { const char *required; bool dbOpen; bool refused; };
    const Case cases[] = {
        {"9.0.2", true, true},    // demo database has 9.0.1
        {"9.0.10", true, true},   // numerically newer than 9.0.1
        {"9.0.1", true, false},
        {"8.5", true, false},
        {"", true, false},        // no requirement
        {"", false, false},
        {"1.0", false, true},     // unknown database version cannot satisfy a requirement
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.required) + (c.dbOpen ? " open" : " closed"));
        if (!c.dbOpen)
            db.close();
        else if (!db.isOpen())
            ASSERT_TRUE(db.open());
        publish({{"Version", "9.0.1.13"}, {"SQLVersion", QString::fromUtf8(c.required)}});
        prompt.shown.clear();
        notifyShown = 0;

        // The check still reports an available update even when the database refuses it. Only the
        // window is replaced by the warning.
        EXPECT_TRUE(update.CheckForUpdate(true));
        EXPECT_EQ(notifyShown, c.refused ? 0 : 1);
        if (c.refused) {
            ASSERT_EQ(prompt.shown.size(), 1);
            EXPECT_EQ(prompt.shown[0].title, "SQL scripts controle is mislukt");
            EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
            EXPECT_EQ(prompt.shown[0].text,
                      "U kunt de beschikbare update momenteel niet installeren.\n\n"
                      "Velto Korvel  beschikt niet over de juiste database versie en u moet vooraf de SQL "
                      "scripts uitvoeren.\n\nNoodzakelijke versie SQL scripts: "
                          + QString::fromUtf8(c.required));
        } else {
            EXPECT_TRUE(prompt.shown.isEmpty());
        }
    }
    // The handle is released before removeDatabase, because Qt warns about removing a connection
    // that is still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("liveupdate-test"));
}

// A UTF-8 readme is shown with carriage returns removed, and a readme that is not valid UTF-8 must
// still decode to the expected text.
TEST_F(UpdateCheck, ShowsTheReadme)
{
    const QByteArray readme = "Nieuw in 9.0.2:\r\n- snellere rapporten\r\n- caf\xC3\xA9 \xE2\x82\xAC\r\n";
    server.serve("/readme.txt", readme);
    server.serve("/readme1252.txt", "Oud bestand: caf\xE9 \x80");
    struct Case { const char *path; QString expected; };
    const Case cases[] = {
        {"/readme.txt", QString::fromUtf8(readme).remove(QLatin1Char('\r')).trimmed()},
        {"/readme1252.txt", QString::fromUtf8("Oud bestand: caf\xC3\xA9 \xE2\x82\xAC")},
    };
    for (const Case &c : cases) {
        publish({{"Version", "9.0.2"}, {"ReadmeFileURL", server.url(QString::fromUtf8(c.path))}});
        ASSERT_TRUE(update.CheckForUpdate(true));
        EXPECT_EQ(notifyText.trimmed(), c.expected);
        // Without a DownloadFileURL the download button stays disabled.
        EXPECT_FALSE(notifyDownloadEnabled); // no DownloadFileURL
    }
}

// A failed readme download still opens the window and shows the error line in place of the readme.
TEST_F(UpdateCheck, FailedReadmeIsReportedInTheWindow)
{
    publish({{"Version", "9.0.2"}, {"ReadmeFileURL", server.url("/gone.txt")}});
    EXPECT_TRUE(update.CheckForUpdate(false));
    EXPECT_EQ(notifyShown, 1);
    EXPECT_EQ(notifyText, "Mislukt: 404 Not Found");
}

// Any failed description fetch returns false and never opens the window. A silent check stays
// quiet, while a manual one shows one prompt with a fixed first line and the reason.
TEST_F(UpdateCheck, FailedDescriptionRequests)
{
    const QString refused = QStringLiteral("http://127.0.0.1:%1/Updates.txt").arg(TestHttpServer::closedPort());
    TestHttpServer::Response broken;
    broken.status = 500;
    broken.reason = "Internal Server Error";
    server.route("/broken.txt", broken);
    // Two redirects pointing at each other, so the client must give up with the too-many-redirects
    // message.
    server.redirect("/loop1", server.url("/loop2"));
    server.redirect("/loop2", server.url("/loop1"));

    struct Case { QString url; bool silent; const char *line; };
    const Case cases[] = {
        {server.url("/missing.txt"), true, nullptr},
        {server.url("/missing.txt"), false, "Mislukt: 404 Not Found"},
        {server.url("/broken.txt"), false, "Mislukt: 500 Internal Server Error"},
        {refused, true, nullptr},
        {refused, false, "Mislukt: verbinding geweigerd"},
        {server.url("/loop1"), false, "Mislukt: te veel doorverwijzingen"},
        {"geen adres", false, "Mislukt: ongeldig adres \"geen adres\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString() + (c.silent ? " silent" : " manual"));
        update.setUpdateFileURL(c.url);
        prompt.shown.clear();
        EXPECT_FALSE(update.CheckForUpdate(c.silent));
        EXPECT_EQ(notifyShown, 0);
        if (c.silent) {
            EXPECT_TRUE(prompt.shown.isEmpty());
        } else {
            ASSERT_EQ(prompt.shown.size(), 1);
            EXPECT_EQ(prompt.shown[0].text,
                      "De controle op een nieuwe versie is mislukt.\n" + QString::fromUtf8(c.line));
            // The failure prompt replaces the no-version message rather than being added to it.
            EXPECT_FALSE(wasShown(kNone));
        }
    }
}

// A 301 is followed, and the new location is fetched with a single GET and no extra request.
TEST_F(UpdateCheck, FollowsRedirects)
{
    server.redirect("/liveupdate/rapporten/Updates.txt", server.url("/moved/Updates.txt"), 301);
    server.serve("/moved/Updates.txt", description({{"Version", "9.0.2"}}));
    EXPECT_TRUE(update.CheckForUpdate(true));
    EXPECT_EQ(server.methodsFor("/moved/Updates.txt"), QList<QByteArray>{"GET"});
}

// A description without Version counts as no update. When an update page is known, the manual
// check asks whether to open it, and only Yes opens the URL.
TEST_F(UpdateCheck, ManualCheckWithoutVersionOffersTheWebsite)
{
    server.serve("/liveupdate/rapporten/Updates.txt", description({{"UpdatePageURL", "https://www.korvel.nl/nieuws"}}));
    for (auto answer : {UserPrompt::Answer::No, UserPrompt::Answer::Yes}) {
        prompt.shown.clear();
        prompt.answers = {answer};
        opened.clear();
        EXPECT_FALSE(update.CheckForUpdate(false));
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text, kNone + "\nWenst u de website te openen?");
        EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Question);
        EXPECT_EQ(opened, answer == UserPrompt::Answer::Yes ? QList<QUrl>{QUrl("https://www.korvel.nl/nieuws")}
                                                            : QList<QUrl>{});
    }

    // Without any update page there is nothing to offer.
    update.setUpdatePageURL({});
    server.serve("/liveupdate/rapporten/Updates.txt", description({}));
    prompt.shown.clear();
    EXPECT_FALSE(update.CheckForUpdate(false));
    EXPECT_EQ(shownTexts(), QStringList{kNone});
}

TEST_F(UpdateCheck, WithoutAnAddressNothingIsAsked)
{
    // An empty address stops the check before any request or prompt.
    update.setUpdateFileURL({});
    EXPECT_FALSE(update.CheckForUpdate(true));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// A second check started while the window is open returns false and shows nothing, so the window
// opens only once.
TEST_F(UpdateCheck, ACheckStartedWhileOneIsOpenDoesNothing)
{
    publish({{"Version", "9.0.2"}});
    bool innerResult = true;
    update.runNotifyBox = [&](TJFCAppUpdateNotifyBox &) {
        ++notifyShown;
        innerResult = update.CheckForUpdate(true); // the start-up timer firing meanwhile
    };
    EXPECT_TRUE(update.CheckForUpdate(false));
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(notifyShown, 1);
}

TEST_F(UpdateCheck, InfoButtonOpensTheUpdatePage)
{
    publish({{"Version", "9.0.2"}, {"UpdatePageURL", "https://www.korvel.nl/9.0.2"}});
    // The Info button opens the UpdatePageURL from the description.
    update.runNotifyBox = [&](TJFCAppUpdateNotifyBox &box) { box.InfoClick(); };
    update.CheckForUpdate(true);
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://www.korvel.nl/9.0.2")});
}

TEST_F(UpdateCheck, NotificationWindow)
{
    publish({{"Version", "9.0.2"}, {"DownloadFileURL", server.url("/setup.exe")}});
    update.runNotifyBox = [&](TJFCAppUpdateNotifyBox &box) {
        ++notifyShown;
        EXPECT_EQ(box.windowTitle(), "Er is een nieuwe versie van de software beschikbaar");
        EXPECT_EQ(box.size(), QSize(686, 312));
        EXPECT_TRUE(box.Memo->isReadOnly());
        EXPECT_EQ(box.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(box.DownloadButton->text(), "Download en installeer de update");
        EXPECT_EQ(box.InfoButton->text(), "Extra download informatie");
        EXPECT_EQ(box.CloseButton->text(), "Sluiten");
        EXPECT_EQ(box.Memo->font().family(), update.FontReadme().family());
        box.show();
        box.CloseClick();
        EXPECT_FALSE(box.isVisible());
    };
    // The description URL is set after the main-window defaults are applied, so the check uses the
    // test server.
    update.applyMainWindowDefaults();
    update.setUpdateFileURL(server.url("/liveupdate/rapporten/Updates.txt"));
    EXPECT_TRUE(update.CheckForUpdate(true));
    EXPECT_EQ(notifyShown, 1);
}

// TMPDIR points at a private directory so the readme's temporary file can be observed. The file
// must already be gone when the window opens, and nothing, hidden files included, may remain
// afterwards.
TEST_F(UpdateCheck, TemporaryFilesAreRemoved)
{
    QTemporaryDir tmp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    server.serve("/readme.txt", "lees mij");
    publish({{"Version", "9.0.2"}, {"ReadmeFileURL", server.url("/readme.txt")}});
    update.runNotifyBox = [&](TJFCAppUpdateNotifyBox &) {
        ++notifyShown;
        EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
    };
    EXPECT_TRUE(update.CheckForUpdate(true));
    // The environment is restored before the final checks, so a failing assertion does not leave
    // TMPDIR changed for later tests.
    qputenv("TMPDIR", oldTmp);
    EXPECT_EQ(notifyShown, 1);
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
