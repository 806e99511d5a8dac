#pragma once
// What the engine benchmarks share: peak memory and a private database with
// many rides made from the demo's rides.

#include "platform/data/adoconnection.h"
#include "platform/data/sqldataset.h"

#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace korvel {

inline long peakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

inline void resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// A private database with a table of n rides made from the demo's rides.
struct RideDatabase
{
    QTemporaryDir dir;
    TADOConnection ado;
    explicit RideDatabase(int n)
    {
        const QString file = dir.filePath(QStringLiteral("ritten.db"));
        QFile::copy(qEnvironmentVariable("KORVEL_DEMO_DB", QStringLiteral(KORVEL_DEMO_DB_DEFAULT)), file);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        ado.SetConnectionString(QStringLiteral("Data Source=") + file);
        TADOQuery make;
        make.SetConnection(&ado);
        make.SetSQLText(QStringLiteral(
            "create table veel as with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "select i as rit_id, date('2026-07-01', '+' || (i / 120) || ' days') as rit_datum, r.rit_tijd, "
            "r.rit_ophaalplaats, r.rit_bestemmingplaats, r.rit_personen, r.rit_km, r.rit_prijs_excl, r.rit_btw "
            "from n join ritten r on r.rit_id = 1 + (n.i % 4000)").arg(n));
        make.ExecSQL();
    }
};

} // namespace korvel
