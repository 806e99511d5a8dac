/*
 * Builds the main window's two query datasets and attaches their persistent fields.
 * addPersistentFields turns each FieldDefinition into a field object chosen by class name, gives
 * it its name, size and read-only flag, and binds it to the dataset; createMainDatasets sets each
 * query's object name, connection and SQL before calling it.
 */
#include "platform/data/maindatasets.h"

#include "platform/data/adoconnection.h"
#include "platform/data/sqldataset.h"

namespace korvel {

void addPersistentFields(TDataSet *dataSet, QObject *owner, std::initializer_list<FieldDefinition> definitions)
{
    for (const FieldDefinition &def : definitions) {
        // The field class is chosen at run time from the definition's class name.
        TField *f = createFieldOfClass(QString::fromLatin1(def.className), nullptr);
        // An unknown class name throws, and fields created earlier in the same list stay attached
        // to the dataset.
        if (!f)
            throw EDatabaseError(QStringLiteral("Onbekende veldklasse '%1'").arg(QLatin1String(def.className)));
        f->SetFieldName(QString::fromLatin1(def.fieldName));
        // A size of 0 keeps the field class's default size.
        if (def.size > 0)
            f->SetSize(def.size);
        f->SetReadOnly(def.readOnly);
        // The object name joins the dataset name and field name, e.g. "ADOTOSBDRbdr_id".
        f->setObjectName(dataSet->objectName() + QString::fromLatin1(def.fieldName));
        try {
            // If binding to the dataset throws, the new field has no parent or owner yet, so it is
            // deleted here before the exception is passed on.
            f->SetDataSet(dataSet);
        } catch (const std::exception &) {
            delete f;
            throw;
        }
        // Parenting happens only after binding succeeds, so the dataset frees the field together
        // with itself.
        f->setParent(dataSet);
        // Component ownership is added only when owner is a component; a plain QObject owner gives
        // none.
        if (Component *c = Component::from(owner))
            c->insertComponent(f);
    }
}

MainDatasets createMainDatasets(QObject *owner, TADOConnection *connection)
{
    MainDatasets m;

    // Owner is the QObject parent of the query, so the query lives as long as the owner.
    m.ADOTOSBDR = new TADOQuery(owner);
    m.ADOTOSBDR->setObjectName(QStringLiteral("ADOTOSBDR"));
    m.ADOTOSBDR->SetConnection(connection);
    m.ADOTOSBDR->SetSQL({QStringLiteral("select * from bedrijven ")});
    // The SQL is set before the fields are added, and the definitions are passed in this order.
    addPersistentFields(m.ADOTOSBDR, owner, {
        {"TAutoIncField", "bdr_id", 0, true},
        {"TStringField", "bdr_bedrijfsnaam", 50},
        {"TStringField", "bdr_straat", 50},
        {"TStringField", "bdr_huisnummer", 10},
        {"TStringField", "bdr_stad", 50},
        {"TStringField", "bdr_postcode", 10},
        {"TStringField", "bdr_btwnummer", 20},
        {"TStringField", "bdr_email", 150},
        {"TStringField", "bdr_telefoon", 50},
        {"TIntegerField", "bdr_actief"},
        {"TStringField", "bdr_tosid", 10},
        {"TStringField", "bdr_postmaster", 150},
        {"TStringField", "bdr_temp", 40},
        {"TDateTimeField", "bdr_start"},
        {"TDateTimeField", "bdr_verval"},
        {"TIntegerField", "bdr_demo"},
        {"TIntegerField", "bdr_xmltag", 0, true},
        {"TStringField", "bdr_bankrelatie", 50},
        {"TStringField", "bdr_kvk", 50},
        {"TIntegerField", "bdr_vervaldagen"},
        {"TIntegerField", "bdr_factuurmail"},
        {"TStringField", "bdr_logo", 254},
        {"TStringField", "bdr_pincode", 55, true},
        {"TStringField", "bdr_bank_incas", 10},
        {"TStringField", "bdr_bank_houder", 35},
        {"TIntegerField", "bdr_basis"},
        {"TIntegerField", "bdr_vektis"},
        {"TIntegerField", "bdr_clieop"},
        {"TIntegerField", "bdr_school"},
        {"TIntegerField", "bdr_datacom"},
        {"TIntegerField", "bdr_extra"},
        {"TIntegerField", "bdr_online_rit"},
        {"TIntegerField", "bdr_sms"},
        {"TIntegerField", "bdr_teller"},
        {"TStringField", "bdr_factuur_layout", 254},
        {"TStringField", "bdr_order_layout", 254},
        {"TStringField", "bdr_smtp_server", 150},
        {"TIntegerField", "bdr_smtp_web_poort"},
        {"TStringField", "bdr_smtp_web_inlognaam", 50},
        {"TStringField", "bdr_smtp_web_paswoord", 50},
        {"TStringField", "bdr_voorwaarden", 254},
        {"TIntegerField", "bdr_voorwaarden_sturen"},
        {"TIntegerField", "bdr_smtp_inloggen"},
        {"TStringField", "bdr_verhuur_layout", 254},
        {"TStringField", "bdr_verhuur_voorwaarden", 254},
        {"TIntegerField", "bdr_verhuur_voorwaarden_sturen"},
    });

    m.ADODatabases = new TADOQuery(owner);
    m.ADODatabases->setObjectName(QStringLiteral("ADODatabases"));
    m.ADODatabases->SetConnection(connection);
    m.ADODatabases->SetSQL({QStringLiteral("select * from DatabaseInstellingen")});
    addPersistentFields(m.ADODatabases, owner, {
        {"TAutoIncField", "dat_id", 0, true},
        {"TStringField", "dat_versie", 10},
        {"TDateTimeField", "dat_datum"},
    });
    // Returns raw pointers; the queries belong to owner, not to the returned struct.
    return m;
}

} // namespace korvel
