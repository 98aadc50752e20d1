// The database server goes away while a list window is open: a restarted
// server, a session ended by the server in the middle of a save. The window
// shows the connection message and goes on; nothing is written half; once
// the server is back the next action works on a new session.

#include "app/datamodule.h"
#include "collection/rules/payment.h"
#include "dbtestmain.h"
#include "paymentfixture.h"
#include "privateserver.h"
#include "scriptedmessages.h"
#include "tests/app/recordmanagerfixture.h"

#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <memory>

using namespace fixture;

namespace {

const QString kOpenFailed = QStringLiteral("打开操作失败，请检查数据连接... ");
const QString kSaveFailed = QStringLiteral("保存失败，请检测数据库连接！");
const QString kDeleteFailed = QStringLiteral("删除操作失败，请检查数据连接... ");

// An edit window whose save also updates another row, as a rename does,
// with a moment between the row and that update where the test may take
// the session away.
class DependentEditWindow : public RecordEditWindow {
public:
    DependentEditWindow(const EditWindowDef &definition, RecordListWindow *parent, std::function<void()> &betweenWrites)
        : RecordEditWindow(definition, parent), m_betweenWrites(betweenWrites)
    {
    }

protected:
    bool writeDependents(QSqlDatabase, const QVariant &, QString *error) override
    {
        if (m_betweenWrites) {
            std::function<void()> once;
            std::swap(once, m_betweenWrites);
            once();
        }
        if (dmData().LookupInt(QStringLiteral("select count(*) from T_YJinfo where F_code = '002'")) != 1) {
            *error = QStringLiteral("the other row cannot be read");
            return false;
        }
        return dmData().RunSql(QStringLiteral("update T_YJinfo set F_memo1 = 'dependent' where F_code = '002'"));
    }

private:
    std::function<void()> &m_betweenWrites;
};

class DependentListWindow : public RecordListWindow {
public:
    explicit DependentListWindow(std::function<void()> &betweenWrites)
        : RecordListWindow(suggestionsList()), m_betweenWrites(betweenWrites)
    {
    }

protected:
    RecordEditWindow *createEditWindow() override
    {
        return new DependentEditWindow(definition().editor, this, m_betweenWrites);
    }

private:
    std::function<void()> &m_betweenWrites;
};

QLineEdit *line(QWidget *w, const char *name)
{
    return w->findChild<QLineEdit *>(QString::fromLatin1(name));
}

}  // namespace

class TestServerOutage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void actionsWhileTheServerIsDownWriteNothing();
    void firstActionAfterARestartWorks_data();
    void firstActionAfterARestartWorks();
    void sessionLostMidSaveWritesNothing_data();
    void sessionLostMidSaveWritesNothing();
    void aFailedTransactionIsNotMistakenForALostSession();

private:
    // The rows as stored, read on a connection of its own.
    QStringList stored();
    int ownBackend();
    void endSession(int backend);
    bool pay(int house, int fee);
    // Changes the current row's name in the edit window; true when the
    // window closed, that is, the save went through.
    bool saveName(const QString &name);

    std::unique_ptr<PrivateServer> m_server;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessages> m_messages;
    std::unique_ptr<DependentListWindow> m_window;
    std::function<void()> m_betweenWrites;
};

void TestServerOutage::initTestCase()
{
    if (TestDatabase::engine() != db::Engine::Postgres)
        QSKIP("an SQLite database is a file on this computer: there is no server to lose");
    m_server = std::make_unique<PrivateServer>();
    QVERIFY(m_server->port() > 0);
    QVERIFY(m_server->start());
    // Every database of this test lives on the private server.
    qputenv("VELMORA_TEST_PG_PORT", QByteArray::number(m_server->port()));
}

void TestServerOutage::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    dmData().UseConnection(m_db->settings());
    addSuggestion(QStringLiteral("001"), QStringLiteral("first"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("second"));
    m_messages = std::make_unique<ScriptedMessages>();
    m_window = std::make_unique<DependentListWindow>(m_betweenWrites);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->grid()->rowCount(), 2);
}

void TestServerOutage::cleanup()
{
    m_betweenWrites = nullptr;
    m_window.reset();
    m_messages.reset();
    if (m_server && !m_server->isRunning())
        QVERIFY(m_server->resume());   // a failed test may have left it stopped
    m_db.reset();
}

QStringList TestServerOutage::stored()
{
    QSqlDatabase checker = m_db->openAnotherConnection(QStringLiteral("checker"));
    QStringList rows;
    QSqlQuery q(checker);
    if (!q.exec(QStringLiteral("select F_code, F_YZname, COALESCE(F_memo1,'') from T_YJinfo order by F_code")))
        return {q.lastError().text()};
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString() + QLatin1Char(':')
                    + q.value(2).toString();
    return rows;
}

bool TestServerOutage::pay(int house, int fee)
{
    const collection::PaymentRequest r = paymentfixture::oneFee(house, fee, 1000, QDate(2026, 12, 13));
    const collection::PaymentResult paid = collection::Payments(dmData().ADOcnn(), AreaScope()).take(r);
    if (!paid.outcome.isDone())
        qWarning("%s", qPrintable(paid.outcome.message));
    return paid.outcome.isDone();
}

int TestServerOutage::ownBackend()
{
    QSqlQuery q(dmData().ADOcnn());
    return q.exec(QStringLiteral("select pg_backend_pid()")) && q.next() ? q.value(0).toInt() : 0;
}

void TestServerOutage::endSession(int backend)
{
    QSqlDatabase other = m_db->openAnotherConnection(QStringLiteral("administrator"));
    QSqlQuery q(other);
    q.prepare(QStringLiteral("select pg_terminate_backend(:pid, 10000)"));
    q.bindValue(QStringLiteral(":pid"), backend);
    QVERIFY2(q.exec() && q.next() && q.value(0).toBool(), qPrintable(q.lastError().text()));
}

bool TestServerOutage::saveName(const QString &name)
{
    bool closed = false;
    whenModal([&](QWidget *modal) {
        line(modal, "edtYZname")->setText(name);
        click(modal, "Button1");
        closed = !modal->isVisible();
        if (!closed)
            click(modal, "Button2");
    });
    click(m_window.get(), "tbEdit");
    return closed;
}

void TestServerOutage::actionsWhileTheServerIsDownWriteNothing()
{
    const QStringList before = stored();
    QVERIFY(m_server->stop());

    QVERIFY(!saveName(QStringLiteral("changed")));
    QCOMPARE(m_messages->texts(), QStringList{kSaveFailed});
    QCOMPARE(m_messages->last().kind, int(MessError));
    m_messages->clear();

    click(m_window.get(), "tbDel");   // the question is answered yes
    QCOMPARE(m_messages->texts().value(m_messages->count() - 1), kDeleteFailed);
    m_messages->clear();

    click(m_window.get(), "SpeedButton1");
    QCOMPARE(m_messages->texts(), QStringList{kOpenFailed});
    m_messages->clear();

    // The server is back: the next action works, and nothing of the failed
    // ones was written.
    QVERIFY(m_server->resume());
    click(m_window.get(), "SpeedButton1");
    QCOMPARE(m_messages->texts(), QStringList());
    QCOMPARE(m_window->grid()->rowCount(), 2);
    QCOMPARE(stored(), before);
    QVERIFY(saveName(QStringLiteral("changed")));
    QCOMPARE(m_messages->texts(), QStringList());
    QCOMPARE(stored(), (QStringList{"001:changed:", "002:second:dependent"}));
}

void TestServerOutage::firstActionAfterARestartWorks_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("refresh the list") << QStringLiteral("refresh");
    QTest::newRow("save an edit") << QStringLiteral("save");
    QTest::newRow("delete a row") << QStringLiteral("delete");
    // Its statements were prepared on the session the restart ended.
    QTest::newRow("take a payment") << QStringLiteral("pay");
}

void TestServerOutage::firstActionAfterARestartWorks()
{
    QFETCH(QString, action);
    QList<int> fees;
    int house = 0;
    if (action == QLatin1String("pay")) {
        QSqlQuery q(dmData().ADOcnn());
        QVERIFY(q.exec(QStringLiteral("insert into T_FCinfo(F_code,F_XQname) values('101','阳光小区') returning F_ID"))
                && q.next());
        house = q.value(0).toInt();
        for (int i = 0; i < 2; ++i) {
            q.prepare(QStringLiteral("insert into T_wyFYrec(F_mainID,F_XQname,F_FZcode,F_totalPrice) "
                                     "values(:house,'阳光小区','101',10) returning F_ID"));
            q.bindValue(QStringLiteral(":house"), house);
            QVERIFY(q.exec() && q.next());
            fees << q.value(0).toInt();
        }
        QVERIFY(pay(house, fees.at(0)));
    }
    // Restarted while the window stood idle: the client has not seen it yet.
    QVERIFY(m_server->stop());
    QVERIFY(m_server->resume());
    if (action == QLatin1String("pay")) {
        QVERIFY(pay(house, fees.at(1)));
    } else if (action == QLatin1String("refresh")) {
        addSuggestion(QStringLiteral("003"), QStringLiteral("third"), QString(),
                      m_db->openAnotherConnection(QStringLiteral("another client")));
        click(m_window.get(), "SpeedButton1");
        QCOMPARE(m_window->grid()->rowCount(), 3);
    } else if (action == QLatin1String("save")) {
        QVERIFY(saveName(QStringLiteral("changed")));
        QCOMPARE(stored(), (QStringList{"001:changed:", "002:second:dependent"}));
    } else {
        click(m_window.get(), "tbDel");
        QCOMPARE(stored(), QStringList{"002:second:"});
    }
    for (const MessageRequest &box : m_messages->shown())
        QVERIFY2(box.kind == MessQuestion, qPrintable(box.text));
}

void TestServerOutage::sessionLostMidSaveWritesNothing_data()
{
    QTest::addColumn<bool>("serverStops");
    QTest::newRow("the server ends the session") << false;
    QTest::newRow("the server stops") << true;
}

void TestServerOutage::sessionLostMidSaveWritesNothing()
{
    QFETCH(bool, serverStops);
    const QStringList before = stored();
    const int backend = ownBackend();
    QVERIFY(backend > 0);
    // The row is written in the save's transaction; the session goes before
    // the other row's update and the commit.
    m_betweenWrites = [&] {
        if (serverStops)
            QVERIFY(m_server->stop());
        else
            endSession(backend);
    };
    bool failedFirst = false;
    bool closedSecond = false;
    QStringList afterFirst;
    QStringList messagesOfFirst;
    whenModal([&](QWidget *modal) {
        line(modal, "edtYZname")->setText(QStringLiteral("changed"));
        click(modal, "Button1");
        failedFirst = modal->isVisible();
        messagesOfFirst = m_messages->texts();
        if (serverStops)
            QVERIFY(m_server->resume());
        afterFirst = stored();
        // The window kept the input: saving again works on a new session.
        click(modal, "Button1");
        closedSecond = !modal->isVisible();
        if (!closedSecond)
            click(modal, "Button2");
    });
    click(m_window.get(), "tbEdit");
    QVERIFY2(failedFirst, "the save was reported as done although its session was lost");
    QCOMPARE(messagesOfFirst.last(), kSaveFailed);
    QCOMPARE(afterFirst, before);
    QVERIFY(closedSecond);
    QCOMPARE(m_messages->texts(), messagesOfFirst);
    QCOMPARE(stored(), (QStringList{"001:changed:", "002:second:dependent"}));
}

void TestServerOutage::aFailedTransactionIsNotMistakenForALostSession()
{
    // A transaction begun by hand whose statement failed: the session
    // refuses everything until the rollback, but it is not lost, and must
    // not be replaced by one where later statements would stand alone.
    QSqlDatabase db = dmData().ADOcnn();
    QVERIFY(db.transaction());
    QSqlQuery q(db);
    QVERIFY(!q.exec(QStringLiteral("select * from no_such_table")));
    m_messages->clear();
    QCOMPARE(dmData().LookupInt(QStringLiteral("select count(*) from T_YJinfo")), 0);
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("操作失败，请检查数据连接... ")});
    q.exec(QStringLiteral("update T_YJinfo set F_YZname = 'alone' where F_code = '001'"));
    QVERIFY(db.rollback());
    QCOMPARE(stored(), (QStringList{"001:first:", "002:second:"}));
}

VEL_DB_TEST_MAIN(TestServerOutage)
#include "tst_serveroutage.moc"
