// List templates in their short form: the shipped lists print as they did
// when written out band by band, the designer keeps the short form while its
// bands are unchanged, and number formats named by role follow the display
// settings.

#include "app/datamodule.h"
#include "app/report/reportengine.h"
#include "app/report/reportlist.h"
#include "app/report/reporttemplatefile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Empty when the variable is not set, which the tests below treat as running outside ctest.
QString sourceDir()
{
    return qEnvironmentVariable("VELMORA_SOURCE_DIR");
}

// Rows for every master field a template prints: numbers (some negative,
// some with two decimals) where the template formats or sums the field,
// texts elsewhere, every fifth one long enough to wrap.
QStandardItemModel *rowsFor(const ReportTemplate &report, int count, QObject *parent)
{
    // fields keeps the first-seen order without duplicates and becomes the model's column order.
    // numeric marks the fields that the template formats, sums or right-aligns.
    QStringList fields;
    QSet<QString> numeric;
    // Captures the name after frxDBDataSet1. globalMatch finds every field an item refers to, not
    // only the first one.
    const QRegularExpression field(QStringLiteral("frxDBDataSet1\\.(\\w+)"));
    for (const ReportBand &band : report.bands) {
        for (const ReportItem &item : band.items) {
            for (const QRegularExpressionMatch &m : field.globalMatch(item.text)) {
                const QString name = m.captured(1);
                if (!fields.contains(name))
                    fields << name;
                // Any one of the three conditions marks the field numeric, even if other items
                // print it as text.
                if (!item.displayFormat.isEmpty() || item.text.contains(QLatin1String("SUM("))
                    || (item.alignment & Qt::AlignRight))
                    numeric.insert(name);
            }
        }
    }
    auto *model = new QStandardItemModel(count, int(fields.size()), parent);
    model->setHorizontalHeaderLabels(fields);
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            const QString name = fields.at(c);
            QVariant value;
            if (numeric.contains(name))
                value = qRound((r * 1234.5 - 3000.0 + c) * 100 / 7.0) / 100.0;
            else if (r % 5 == 3)
                value = QStringLiteral("%1 第%2行 一段较长的说明文字会在格子里换行显示").arg(name).arg(r);
            else
                value = QStringLiteral("%1-%2").arg(name).arg(r);
            auto *item = new QStandardItem;
            item->setData(value, Qt::EditRole);
            model->setItem(r, c, item);
        }
    }
    return model;
}

// The placed objects with the number format left out (a role in one, the
// notation it stands for in the other): what is printed and where.
ReportDocument::Page printed(ReportDocument::Page page)
{
    // Only displayFormat is cleared, so the text, the rectangle and every other style field still
    // take part in the comparison.
    for (ReportDocument::Placed &placed : page)
        placed.style.displayFormat.clear();
    return page;
}

// On failure, a warning names the file and the error and a default template is returned, so the
// caller's own checks then fail.
ReportTemplate loadOrFail(const QString &path)
{
    ReportTemplate report;
    QString error;
    if (!ReportTemplateFile::load(path, &report, &error))
        qWarning("%s: %s", qPrintable(path), qPrintable(error));
    return report;
}

// Three columns with widths 10, 60 and 30. expandInto builds the bands from them, which is why the
// third header starts at x = 70 = 10 + 60.
ReportTemplate shortList()
{
    ReportTemplate report;
    ReportListColumn line;
    line.caption = QStringLiteral("序号");
    // [Line] numbers the rows 1, 2, 3 in the first column.
    line.text = QStringLiteral("[Line]");
    line.width = 10;
    line.align = Qt::AlignHCenter;
    // Printed under this column in the summary row, in front of the grand total.
    line.total = QStringLiteral("合计");
    ReportListColumn name;
    name.caption = QStringLiteral("名称");
    name.field = QStringLiteral("F_name");
    name.width = 60;
    ReportListColumn money;
    money.caption = QStringLiteral("金额");
    money.field = QStringLiteral("F_money");
    money.width = 30;
    money.align = Qt::AlignRight;
    // total is a role, not a notation, so its decimals come from the display settings at print
    // time. With the default of two it prints ￥603.00.
    money.format = QStringLiteral("total");
    // sum gives the grand total in the summary. pageSum gives the per-page total, which the
    // expected page text shows again just before the print date.
    money.sum = true;
    money.pageSum = true;
    report.list.title = QStringLiteral("收费清单");
    report.list.columns = {line, name, money};
    // The count expression resolves to the number of master rows, so three rows print 共 3 条.
    report.list.summary = QStringLiteral("共 [COUNT(master)] 条");
    ReportList::expandInto(&report, {});
    return report;
}

}  // namespace

class TestReportList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void shippedListsPrintAsBefore_data();
    void shippedListsPrintAsBefore();
    void shortFormBuildsEveryPart();
    void designerKeepsTheShortFormWhileItsBandsAreUnchanged();
    void editedListBandIsWrittenInFull();
    void rolesFollowTheDisplaySettings_data();
    void rolesFollowTheDisplaySettings();

private:
    // Owned by the test object. Its display decimals are what the role formats read, and
    // rolesFollowTheDisplaySettings resets them to 2, 2, 2 after each row.
    TdmData *m_data = nullptr;
};

void TestReportList::initTestCase()
{
    // A skip in initTestCase skips every test of the class, so the TdmData is only created when
    // the source folder is known.
    if (sourceDir().isEmpty())
        QSKIP("VELMORA_SOURCE_DIR is not set: run this test through ctest");
    // Default display decimals: two for amounts, prices and totals.
    m_data = new TdmData(this);
}

void TestReportList::shippedListsPrintAsBefore_data()
{
    QTest::addColumn<QString>("name");
    // Nine shipped list templates, each compared against its band-by-band copy.
    for (const char *name : {"frBJinfoGL", "frCarPosGL", "frCarPosGL1", "frFCinfoGL", "frFYinfoGL",
                             "frPublicSetGL", "frXLinfoGL", "frXQinfoGL", "frYJinfoGL"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The band-by-band templates these lists were before are kept beside this
// test; with the default display decimals and amounts of at most two
// decimals both print the same objects at the same places on every page.
void TestReportList::shippedListsPrintAsBefore()
{
    QFETCH(QString, name);
    // The short template comes from Qr in the source tree, and the band-by-band one from
    // reportlegacy beside this test.
    const QString shipped = ReportTemplateFile::find(sourceDir() + QStringLiteral("/Qr"), name);
    const QString before = sourceDir() + QStringLiteral("/tests/app/reportlegacy/%1.vrt").arg(name);
    const ReportTemplate now = loadOrFail(shipped);
    const ReportTemplate old = loadOrFail(before);
    // Only the shipped template is in the short list form. Once expanded, it must have as many
    // bands as the old one.
    QVERIFY(!now.list.isNull());
    QVERIFY(old.list.isNull());
    QCOMPARE(now.bands.size(), old.bands.size());

    QFile file(shipped);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The shipped file must have fewer than 40 newlines, which shows it is stored in the short
    // form.
    QVERIFY2(file.readAll().count('\n') < 40, "a list template is a few dozen lines");

    ReportData data;
    // The rows are built from the old template's fields, so every field either form prints exists.
    // 70 rows fill more than one page, which the next check requires.
    data.master = rowsFor(old, 70, this);
    const ReportDocument a = ReportEngine::run(now, data);
    const ReportDocument b = ReportEngine::run(old, data);
    QVERIFY(a.pageCount() > 1);
    QCOMPARE(a.pageCount(), b.pageCount());
    // Pages, and then the objects on each page, are compared in order, so objects that are merely
    // reordered on a page also fail.
    for (int p = 0; p < a.pageCount(); ++p) {
        const ReportDocument::Page left = printed(a.pages.at(p));
        const ReportDocument::Page right = printed(b.pages.at(p));
        QCOMPARE(left.size(), right.size());
        for (int i = 0; i < left.size(); ++i) {
            QCOMPARE(left.at(i).text, right.at(i).text);
            QCOMPARE(left.at(i).rect, right.at(i).rect);
            QVERIFY2(left.at(i).style == right.at(i).style, qPrintable(left.at(i).style.text));
        }
    }
}

void TestReportList::shortFormBuildsEveryPart()
{
    const ReportTemplate report = shortList();
    // F_money is given as the strings 100.5, 201 and 301.5. The engine still formats and sums
    // them: 100.5 + 201 + 301.5 = 603.
    QStandardItemModel rows(0, 2);
    rows.setHorizontalHeaderLabels({QStringLiteral("F_name"), QStringLiteral("F_money")});
    for (int r = 1; r <= 3; ++r)
        rows.appendRow({new QStandardItem(QStringLiteral("户%1").arg(r)), new QStandardItem(QString::number(r * 100.5))});
    ReportData data;
    data.master = &rows;
    const ReportDocument doc = ReportEngine::run(report, data);
    QCOMPARE(doc.pageCount(), 1);
    const QString text = doc.pageText(0);
    // The page footer prints the current date, so the expected text is built with it.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The text runs in this order: the title, the three captions, three rows of number, name and
    // amount, the summary row 合计 with its total, the count line, and then the page footer with the
    // page total, the print date and the page of pages.
    QCOMPARE(text, QStringLiteral("收费清单\n序号\n名称\n金额\n"
                                  "1\n户1\n￥100.50\n2\n户2\n￥201.00\n3\n户3\n￥301.50\n"
                                  "合计\n￥603.00\n共 3 条\n"
                                  "￥603.00\n打印日期：%1\n第 1 页，共 1 页").arg(today));
    const ReportBand *header = report.band(ReportBand::Type::ColumnHeader);
    QVERIFY(header);
    // The third header cell sits at x = 10 + 60 and has the header background #dfe6ee.
    QCOMPARE(header->items.at(2).x, 70.0);
    QCOMPARE(header->items.at(2).background, QColor(QStringLiteral("#dfe6ee")));
    const ReportBand *row = report.band(ReportBand::Type::MasterData);
    // The name cell stretches with its text, and the money cell does not wrap.
    QVERIFY(row->items.at(1).stretch);
    QVERIFY(!row->items.at(2).wordWrap);
}

void TestReportList::designerKeepsTheShortFormWhileItsBandsAreUnchanged()
{
    ReportTemplate report = shortList();
    ReportBand pageHeader;
    pageHeader.type = ReportBand::Type::PageHeader;
    pageHeader.height = 6;
    ReportItem date;
    date.name = QStringLiteral("MemoDate");
    date.text = QStringLiteral("[memDate]");
    pageHeader.items = {date};
    // A page header that the list form does not generate, inserted at index 1 so that it sits
    // among the generated bands.
    report.bands.insert(1, pageHeader);

    const QByteArray json = ReportTemplateFile::toJson(report);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    // The list is written in short form next to the one extra band, and no generated column header
    // appears in the JSON.
    QVERIFY(root.contains(QStringLiteral("list")));
    QCOMPARE(root.value(QStringLiteral("bands")).toArray().size(), 1);   // only its own page header
    QVERIFY(!json.contains("columnHeader"));

    ReportTemplate again;
    QVERIFY(ReportTemplateFile::fromJson(json, &again));
    // Reading back expands the list again and puts the extra band back at its place, so both the
    // list and the bands equal those written.
    QVERIFY(again.list == report.list);
    QVERIFY(again.bands == report.bands);
}

void TestReportList::editedListBandIsWrittenInFull()
{
    ReportTemplate report = shortList();
    // Index 1 is the column header band, and its item 1 is the 名称 caption. Changing one property
    // is enough for the file to drop the short form.
    report.bands[1].items[1].italic = true;   // the header "名称" set in italics by hand
    const QByteArray json = ReportTemplateFile::toJson(report);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    // Without a list key the file holds every band in full, so reading it back gives a null list
    // and the same bands.
    QVERIFY(!root.contains(QStringLiteral("list")));
    ReportTemplate again;
    QVERIFY(ReportTemplateFile::fromJson(json, &again));
    QVERIFY(again.list.isNull());
    QVERIFY(again.bands == report.bands);
}

void TestReportList::rolesFollowTheDisplaySettings_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("amountDecimals");
    QTest::addColumn<int>("priceDecimals");
    QTest::addColumn<int>("totalDecimals");
    QTest::addColumn<QString>("expected");
    // Each row prints 1234.5678 in the third column using a role or a notation. amount has no
    // currency sign or grouping, price and total have both, and the decimals come from the
    // matching setting: total with three gives ￥1,234.568.
    QTest::newRow("amount, 2") << "amount" << 2 << 2 << 2 << "1234.57";
    QTest::newRow("amount, 0") << "amount" << 0 << 2 << 2 << "1235";
    QTest::newRow("price, 2") << "price" << 2 << 2 << 2 << "￥1,234.57";
    QTest::newRow("price, 4") << "price" << 2 << 4 << 2 << "￥1,234.5678";
    QTest::newRow("total, 0") << "total" << 2 << 4 << 0 << "￥1,235";
    QTest::newRow("total, 3") << "total" << 2 << 2 << 3 << "￥1,234.568";
    // A notation such as 0.0 ignores the settings and keeps one decimal even with all three set to
    // 0.
    QTest::newRow("a notation stays") << "0.0" << 0 << 0 << 0 << "1234.6";
}

void TestReportList::rolesFollowTheDisplaySettings()
{
    QFETCH(QString, role);
    QFETCH(int, amountDecimals);
    QFETCH(int, priceDecimals);
    QFETCH(int, totalDecimals);
    QFETCH(QString, expected);
    ReportTemplate report = shortList();
    // Sums are turned off so that no summary total follows. expandInto runs again because the
    // bands were generated from the earlier column settings.
    report.list.columns[2].format = role;
    report.list.columns[2].sum = false;
    report.list.columns[2].pageSum = false;
    ReportList::expandInto(&report, {});
    QStandardItemModel rows(0, 2);
    rows.setHorizontalHeaderLabels({QStringLiteral("F_name"), QStringLiteral("F_money")});
    rows.appendRow({new QStandardItem(QStringLiteral("户1")), new QStandardItem(QStringLiteral("1234.5678"))});
    ReportData data;
    data.master = &rows;

    m_data->SetDisplayDecimals(amountDecimals, priceDecimals, totalDecimals);
    // Index 6 is the amount cell, after the title, the three captions, the row number 1 and 户1.
    const QStringList lines = ReportEngine::run(report, data).pageText(0).split(QLatin1Char('\n'));
    // Reset before the compare, because a failing QCOMPARE returns at once and would leave the
    // changed decimals in place for the following rows.
    m_data->SetDisplayDecimals(2, 2, 2);
    QCOMPARE(lines.value(6), expected);
}

QTEST_MAIN(TestReportList)
#include "tst_reportlist.moc"
