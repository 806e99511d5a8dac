#pragma once
// The ride list the speed benchmark and the output pins run: a SQLite file
// with the table ritlijst (id, datum, maand, chauffeur, klant, van, naar, km,
// prijs; strings declared TEXT, as a user's CREATE TABLE … AS gives them),
// filled from the row number alone so every build gets the same bytes.
// Bench/Rittenlijst.KR3 is the report on it: page header, a month group with
// COUNT/SUM footer, eight fields per row and a summary.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <array>

namespace korvel::ridelist {

// Makes (or replaces) the table in file with rows rides, perDay of them on
// each date (28 dates a month); empty on success, else the driver's message.
inline QString makeRideDatabase(const QString &file, int rows, int perDay = 270)
{
    static const std::array<const char *, 12> drivers = {
        "Henk Wolters", "Sanne Oosterhof", "Ahmed el Idrissi", "Joke van der Velde", "Piet de Graaf",
        "Marieke Jansen", "Kees Bakker", "Fatima Yilmaz", "Bram Hoekstra", "Lotte Visser",
        "Jan-Willem van Dijk", "Emma Smit"};
    static const std::array<const char *, 10> customers = {
        "Zorggroep Noord-Veluwe", "Gemeente Ommen", "Huisartsenpraktijk De Linde",
        "Stichting Dagbesteding 't Hoge Veld", "Ziekenhuis Isala", "Particulier", "Rijnstate Revalidatie",
        "Basisschool De Regenboog", "Café België", "Woonzorgcentrum Sint Jozef"};
    static const std::array<const char *, 9> places = {
        "Zwolle Station", "Ommen, Markt 12", "Dalfsen", "Hardenberg Ziekenhuis", "Raalte Centrum",
        "Deventer Brink", "Kampen, Oudestraat 140", "Nieuwleusen", "Heino Dorpsstraat"};
    const QString connection = QStringLiteral("ridelist-maker");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open())
            return db.lastError().text();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        q.exec(QStringLiteral("DROP TABLE IF EXISTS ritlijst"));
        if (!q.exec(QStringLiteral("CREATE TABLE ritlijst (id INTEGER, datum TEXT, maand TEXT, chauffeur TEXT, "
                                   "klant TEXT, van TEXT, naar TEXT, km REAL, prijs REAL)")))
            return q.lastError().text();
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO ritlijst VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows && error.isEmpty(); ++i) {
            const int day = (i - 1) / perDay;
            const int year = 2025 + day / 336, month = 1 + (day / 28) % 12, dom = 1 + day % 28;
            const QString date = QStringLiteral("%1-%2-%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(dom, 2, 10, QLatin1Char('0'));
            quint32 h = quint32(i);
            h ^= h >> 16;
            h *= 0x7feb352du;
            h ^= h >> 15;
            h *= 0x846ca68bu;
            h ^= h >> 16;
            const double km = double((h >> 8) % 9000) / 100.0 + 1.0;
            q.addBindValue(i);
            q.addBindValue(date);
            q.addBindValue(date.left(7));
            q.addBindValue(QString::fromUtf8(drivers[(h >> 3) % drivers.size()]));
            q.addBindValue(QString::fromUtf8(customers[(h >> 11) % customers.size()]));
            q.addBindValue(QString::fromUtf8(places[(h >> 17) % places.size()]));
            q.addBindValue(QString::fromUtf8(places[(h >> 23) % places.size()]));
            q.addBindValue(km);
            q.addBindValue(double(qint64(750 + km * 245)) / 100.0);
            if (!q.exec())
                error = q.lastError().text();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

// The program's parameter file naming file as its SQLite database.
inline QByteArray parameterFile(const QString &databaseFile)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters>\n"
                          "  <P_SQLSERVER_Text>%1</P_SQLSERVER_Text>\n  <P_INLOGNAAM_Text>sa</P_INLOGNAAM_Text>\n"
                          "  <P_PASWOORD_Text></P_PASWOORD_Text>\n  <P_DATABASE_Text>RITTEN</P_DATABASE_Text>\n"
                          "</Parameters>\n")
        .arg(databaseFile.toHtmlEscaped())
        .toUtf8();
}

} // namespace korvel::ridelist
