// The tables a new database is created with, read back from the database's
// own catalogue and compared with the tables and columns the system's data
// model names: the system tables, the estate, fee, collection and repair
// tables, and the per-connection scratch tables. Names are compared without
// regard to letter case; every missing or unexpected table and column is
// reported.

#include "dbtestmain.h"

#include "db/connection.h"
#include "db/databaseadmin.h"
#include "db/schema.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using Tables = QMap<QString, QStringList>;   // lower-case table name -> lower-case column names

QStringList fieldNames(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names)
        out << QString::fromLatin1(name);
    return out;
}

QStringList valueColumns(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("F_SZ%1").arg(i);
    return out;
}

// The permanent tables and their columns as the data model lists them.
QList<QPair<QString, QStringList>> modelTables()
{
    return {
        // System tables
        {"cfg_Grid", fieldNames({"F_name", "F_FieldName", "F_Caption", "F_Width", "F_Visible", "F_ReadOnly",
                                 "F_Order", "F_DisplayFormat", "F_FooterValue", "F_FooterType", "F_Alignment"})},
        {"cfg_import", fieldNames({"F_tablename", "F_iFlag", "S_Field", "F_FieldName", "F_Field"})},
        {"LogRec", fieldNames({"F_EmpName", "F_OperType", "F_OperDate", "F_OperTime"})},
        {"OperList", fieldNames({"F_ID", "F_Name", "F_PassWord", "F_Mem", "F_Flag", "F_xtFlag", "F_XQflag",
                                 "F_XQname"})},
        {"Limits", fieldNames({"F_name", "F_code", "F_flag"})},
        {"OperLimit", fieldNames({"F_ID", "F_OperName", "F_lmtName"})},
        {"sysInfo", fieldNames({"F_name", "F_Address", "F_phone", "F_fax", "F_HomePage", "F_email", "F_linker",
                                "F_buildDate", "F_enroler", "F_enrolPrice", "F_empNumber", "F_Mem", "F_BakPath",
                                "F_iAmount", "F_iPrice", "F_iTotal"})},
        {"t_code", fieldNames({"F_ID", "F_type", "F_name"})},
        // The schema version each upgrade reached, added beside the system tables.
        {"sysVersion", fieldNames({"F_ID", "F_version", "F_time", "F_note"})},
        // Estate tables
        {"T_XQinfo", fieldNames({"F_ID", "F_code", "F_name", "F_address", "F_LDamount", "F_DYamount",
                                 "F_FJamount", "F_LCjiegou", "F_ZHamount", "F_KZamount", "F_mem1", "F_mem2"})},
        {"T_FCinfo", fieldNames({"F_ID", "F_XQname", "F_LDcode", "F_DYcode", "F_code", "F_FXtype", "F_LouCeng",
                                 "F_chaoXiang", "F_buildArea", "F_useArea", "F_chanquan", "F_mem1", "F_curStatus",
                                 "F_useStatus", "F_useDate", "F_FZname", "F_FZsex", "F_SFZcode", "F_FZunit",
                                 "F_FZphone", "F_handphone", "F_FZaddress", "F_mem2", "F_HTcode", "F_HTprice",
                                 "F_HTdate", "F_HTtype", "F_ZHname", "F_ZHphone", "F_ZHhandphone", "F_RZdate",
                                 "F_ZHSFZcode", "F_ZHwork", "F_mem3", "F_ZHnum"})},
        {"T_carPos", fieldNames({"F_ID", "F_code", "F_address", "F_YSprice", "F_YZprice", "F_CQstatus",
                                 "F_SJprice", "F_fromDate", "F_toDate", "F_mainID", "F_FZcode", "F_FZname",
                                 "F_XQname", "F_LDcode", "F_CarCode", "F_phone", "F_handPhone", "F_empName",
                                 "F_flag", "F_Haddress", "F_memo1"})},
        {"T_publicSet", fieldNames({"F_ID", "F_code", "F_name", "F_type", "F_pinpai", "F_spec", "F_address",
                                    "F_amount", "F_price", "F_totalprice", "F_useFlag", "F_XQname", "F_memo1"})},
        {"T_BJinfo", fieldNames({"F_ID", "F_code", "F_type", "F_area", "F_FZRemp", "F_date", "F_YSmem",
                                 "F_memo1", "F_XQname"})},
        {"T_XLinfo", fieldNames({"F_ID", "F_code", "F_DSRemp", "F_type", "F_area", "F_CLRemp", "F_date",
                                 "F_time", "F_CLmem", "F_memo1", "F_XQname"})},
        {"T_YJinfo", fieldNames({"F_ID", "F_code", "F_YZcode", "F_YZname", "F_date", "F_JDemp", "F_memo1",
                                 "F_type", "F_SLdate", "F_SLemp", "F_memo2", "F_SLtype", "F_XQname"})},
        // Fee tables
        {"T_FYinfo", fieldNames({"F_ID", "F_code", "F_name", "F_SFtype", "F_SFprice", "F_SFcycle", "F_memo1",
                                 "F_XQname"})},
        {"T_GTinfo", fieldNames({"F_ID", "F_code", "F_name", "F_type", "F_amount", "F_memo1", "F_XQname"})},
        {"T_GTdetail", fieldNames({"F_ID", "F_code", "F_mainID", "F_XQname", "F_LDcode", "F_FZcode", "F_FZname",
                                   "F_memo1"})},
        {"T_wyFYrec", fieldNames({"F_ID", "F_mainID", "F_FZcode", "F_XQname", "F_LDcode", "F_FZname",
                                  "F_SFtype", "F_SFname", "F_fromDate", "F_toDate", "F_SFdate", "F_Bamount",
                                  "F_Eamount", "F_amount", "F_price", "F_totalPrice", "F_memo1", "F_empName",
                                  "F_OperName", "F_editDate", "F_JFflag", "F_JFcode", "F_GTflag", "F_GTid"})},
        {"T_wyGTrec", fieldNames({"F_ID", "F_GTid", "F_GTcode", "F_GTname", "F_GTtype", "F_GThs", "F_fromDate",
                                  "F_toDate", "F_SFdate", "F_Bamount", "F_Eamount", "F_amount", "F_price",
                                  "F_totalPrice", "F_memo1", "F_empName", "F_OperName", "F_SFtype", "F_SFname",
                                  "F_editDate", "F_XQname"})},
        // Collection tables
        {"T_wyFKrec", fieldNames({"F_ID", "F_mainID", "F_XQname", "F_LDcode", "F_FZcode", "F_FZname", "F_QFnum",
                                  "F_QFprice", "F_XDnum", "F_FKprice", "F_bankPrice", "F_YSprice", "F_YHprice",
                                  "F_SKtype", "F_SKprice", "F_ZLprice", "F_memo1", "F_JFdate", "F_code",
                                  "F_OperName"})},
        {"T_YSKrec", fieldNames({"F_ID", "F_mainID", "F_XQname", "F_LDcode", "F_FZname", "F_SFdate",
                                 "F_editDate", "F_billCode", "F_price", "F_empName", "F_memo1", "F_operFlag",
                                 "F_FZcode"})},
        // The money trail, added beside the collection tables; none of them changes for it.
        {"T_moneyTrail", fieldNames({"F_ID", "F_time", "F_OperName", "F_mainID", "F_receipt", "F_kind", "F_amount"})},
        // Repair and parts tables
        {"t_ZHBX", fieldNames({"F_ID", "F_code", "F_mainID", "F_XQname", "F_LDcode", "F_FZcode", "F_FZname",
                               "F_bxDate", "F_JDemp", "F_memo1", "F_WXemp", "F_xfDate", "F_MYtype", "F_memo2",
                               "F_fwPrice", "F_wlPrice", "F_totalprice"})},
        {"t_ZHBXdetail", fieldNames({"F_ID", "F_code", "F_PJcode", "F_PJname", "F_type", "F_spec", "F_pinpai",
                                     "F_address", "F_unit", "F_amount", "F_price", "F_totalprice", "F_mem"})},
        {"T_PJinfo", fieldNames({"F_ID", "F_code", "F_name", "F_type", "F_typeID", "F_spec", "F_unit",
                                 "F_address", "F_price1", "F_price2", "F_amount", "F_rate", "F_mem", "F_flag",
                                 "F_IFduihuan", "F_dhJF", "F_XQname"})},
        {"T_pjJHrec", fieldNames({"F_PJcode", "F_editDate", "F_amount", "F_OperFlag", "F_price1", "F_price2",
                                  "F_memo1", "F_OperName", "F_XQname"})},
    };
}

// The scratch tables as the data model lists them; each connection has its own.
QList<QPair<QString, QStringList>> modelScratchTables()
{
    return {
        {"tempCode", fieldNames({"F_code"})},
        {"tempFYrec", fieldNames({"F_MainID", "F_XQname", "F_LDcode", "F_FZcode", "F_FZname", "F_SFdate",
                                  "F_Month"})
                          + valueColumns(15) + fieldNames({"F_totalPrice", "F_flag"})},
        {"tempJYrec", fieldNames({"F_code", "F_name", "F_beginYS", "F_beginSS", "F_beginWS", "F_enterYS",
                                  "F_enterSS", "F_enterWS", "F_endYS", "F_endSS", "F_endWS", "F_flag"})},
        {"tempDepot", fieldNames({"F_PJcode", "F_amount", "F_totalprice", "F_begin", "F_beginPrice", "F_enter",
                                  "F_out", "F_sale", "F_salePrice", "F_rate", "F_flag"})},
    };
}

// Columns the database has beyond the data model on purpose.
QList<QPair<QString, QStringList>> deliberateExtras()
{
    // An auto-numbered row key on the tables the model gives none, so that
    // their rows can be read back in the order they were written
    // ("order by F_ID") and addressed one by one.
    const QStringList rowKey = fieldNames({"F_ID"});
    return {
        {"cfg_Grid", rowKey},
        {"cfg_import", rowKey},
        {"LogRec", rowKey},
        {"Limits", rowKey},
        {"sysInfo", rowKey},
        {"T_pjJHrec", rowKey},
        // A part code is unique only within one residential area: a repair's
        // part row names the part row itself, and the stock statistics keep
        // parts of different areas apart.
        {"t_ZHBXdetail", fieldNames({"F_PJid"})},
        {"tempDepot", fieldNames({"F_PJid", "F_XQname"})},
    };
}

Tables expected(const QList<QPair<QString, QStringList>> &model)
{
    Tables tables;
    for (const auto &[name, columns] : model) {
        QStringList lower;
        for (const QString &column : columns)
            lower << column.toLower();
        tables[name.toLower()] = lower;
    }
    for (const auto &[name, columns] : deliberateExtras()) {
        const auto it = tables.find(name.toLower());
        if (it == tables.end())
            continue;
        for (const QString &column : columns)
            it->append(column.toLower());
    }
    return tables;
}

// The tables and columns the catalogue lists, of the database's own schema
// (permanent) or of this connection's temporary schema (scratch).
Tables catalogue(QSqlDatabase db, bool temporary, QString *error)
{
    Tables tables;
    QSqlQuery q(db);
    bool ok = false;
    if (db.driverName() == QLatin1String("QSQLITE")) {
        const QString master = temporary ? QStringLiteral("sqlite_temp_master") : QStringLiteral("sqlite_master");
        ok = q.prepare(QStringLiteral("select m.name, c.name from ") + master
                       + QStringLiteral(" m join pragma_table_info(m.name, ?) c "
                                        "where m.type = 'table' and m.name not like 'sqlite\\_%' escape '\\'"));
        q.addBindValue(temporary ? QStringLiteral("temp") : QStringLiteral("main"));
    } else {
        ok = q.prepare(QStringLiteral(
            "select table_name, column_name from information_schema.columns where table_schema = "
            "(case when ? = 1 then (select nspname from pg_namespace where oid = pg_my_temp_schema()) "
            "else current_schema() end)::text"));
        q.addBindValue(temporary ? 1 : 0);
    }
    if (!ok || !q.exec()) {
        *error = q.lastError().text();
        return tables;
    }
    while (q.next())
        tables[q.value(0).toString().toLower()] << q.value(1).toString().toLower();
    return tables;
}

// One line per table or column that is missing from or extra in the database.
QStringList differences(const Tables &wanted, const Tables &found)
{
    QStringList lines;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (!found.contains(it.key())) {
            lines << QStringLiteral("missing table %1").arg(it.key());
            continue;
        }
        const QStringList columns = found.value(it.key());
        for (const QString &column : it.value()) {
            if (!columns.contains(column))
                lines << QStringLiteral("missing column %1.%2").arg(it.key(), column);
        }
        for (const QString &column : columns) {
            if (!it.value().contains(column))
                lines << QStringLiteral("extra column %1.%2").arg(it.key(), column);
        }
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (!wanted.contains(it.key()))
            lines << QStringLiteral("extra table %1").arg(it.key());
    }
    return lines;
}

const QString kConnection = QStringLiteral("schemacolumns");

}  // namespace

class TestSchemaColumns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void tablesAreThoseOfTheDataModel_data();
    void tablesAreThoseOfTheDataModel();

private:
    db::DbSettings m_settings;
};

// A new, empty database with the schema created in it, as the setup does.
void TestSchemaColumns::initTestCase()
{
    m_settings = TestDatabase::newDatabaseSettings(QStringLiteral("columns"));
    QString error;
    QVERIFY2(db::DatabaseAdmin(m_settings).createEmpty(&error), qPrintable(error));
    QVERIFY2(db::openConnection(m_settings, kConnection, &error), qPrintable(error));
    QVERIFY2(db::createSchema(QSqlDatabase::database(kConnection), &error), qPrintable(error));
}

void TestSchemaColumns::cleanupTestCase()
{
    QSqlDatabase::database(kConnection, false).close();
    QSqlDatabase::removeDatabase(kConnection);
    db::DatabaseAdmin(m_settings).drop(nullptr);
}

void TestSchemaColumns::tablesAreThoseOfTheDataModel_data()
{
    QTest::addColumn<bool>("temporary");
    QTest::newRow("permanent tables") << false;
    QTest::newRow("scratch tables of the connection") << true;
}

void TestSchemaColumns::tablesAreThoseOfTheDataModel()
{
    QFETCH(bool, temporary);
    QString error;
    const Tables found = catalogue(QSqlDatabase::database(kConnection), temporary, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Tables wanted = expected(temporary ? modelScratchTables() : modelTables());
    const QStringList lines = differences(wanted, found);
    QVERIFY2(lines.isEmpty(), qPrintable(QLatin1Char('\n') + lines.join(QLatin1Char('\n'))));
}

VEL_DB_TEST_MAIN(TestSchemaColumns)
#include "tst_schemacolumns.moc"
