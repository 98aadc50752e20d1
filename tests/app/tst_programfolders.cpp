/*
 * Checks ProgramFolders and AppConfig::locate against folder layouts built inside a new
 * QTemporaryDir for every test function and data row. init points XDG_CONFIG_HOME and
 * XDG_DATA_HOME into <root>/home and restores PATH, so no lookup reaches the real user's folders.
 * Each data row lists the folders to create, the folder a program runs from and the expected
 * answer. at() turns a relative name into a cleaned absolute path under the root, and expand()
 * fills the <root>, <config> and <data> placeholders, so the expected values stay short in the
 * tables. PATH is saved once, because one test puts a folder of its own in front of it.
 */
#include "app/rules/appconfig.h"
#include "app/rules/programfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Where the programs look for what they load, start and keep, in a build
// folder and installed, on folders made up in a temporary root: <root>/usr
// stands for an installed prefix, <root>/home for the user's folders.
class TestProgramFolders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void resourcesByLayout_data();
    void resourcesByLayout();
    void siblingProgramBesideFirstThenOnPath();
    void defaultConfigFile_data();
    void defaultConfigFile();
    void configAndDataFolders_data();
    void configAndDataFolders();

private:
    // Joins the name to the root and cleans the result, so "usr/share/../bin" becomes
    // <root>/usr/bin and at(".") is the root itself with no trailing "/.". Expected paths are
    // built here, so both sides of a comparison are in the same clean form.
    QString at(const QString &relative) const { return QDir::cleanPath(m_root->filePath(relative)); }
    void makeFolders(const QStringList &relative) const;
    void makeProgram(const QString &relative) const;
    QString expand(QString pattern) const;

    // Replaced in init before every test function and data row. Resetting the scoped pointer
    // deletes the previous QTemporaryDir, which removes its folder, so one row's layout never
    // leaks into the next.
    QScopedPointer<QTemporaryDir> m_root;
    // PATH as the test run inherited it, read once before any test changes it.
    QByteArray m_savedPath;
};

namespace {

// A build layout is a bin folder with a Qr folder beside the program and no share folder anywhere.
const QStringList kBuildLayout{QStringLiteral("build/bin/Qr")};
// An installed layout is a prefix with bin and the suite's own share folder, which is what
// resourcesByLayout expects to count as installed.
const QStringList kInstalledLayout{QStringLiteral("usr/bin"), QStringLiteral("usr/share/velmora/Qr")};

}  // namespace

void TestProgramFolders::initTestCase()
{
    m_savedPath = qgetenv("PATH");
}

void TestProgramFolders::init()
{
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    // Set again for every row because the root is new each time. It has to happen before any
    // ProgramFolders or AppConfig is built, so that <config> and <data> in expand() name the
    // folders those classes pick.
    qputenv("XDG_CONFIG_HOME", at(QStringLiteral("home/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", at(QStringLiteral("home/.local/share")).toLocal8Bit());
    // Takes back the folder that siblingProgramBesideFirstThenOnPath put in front, whichever test
    // ran before.
    qputenv("PATH", m_savedPath);
}

void TestProgramFolders::cleanupTestCase()
{
    // Leaves PATH as it was found for whatever runs after this test object.
    qputenv("PATH", m_savedPath);
}

void TestProgramFolders::makeFolders(const QStringList &relative) const
{
    // A failing QVERIFY in a helper returns only from the helper. The test is already marked
    // failed, but the caller carries on.
    for (const QString &folder : relative)
        QVERIFY(QDir().mkpath(at(folder)));
}

void TestProgramFolders::makeProgram(const QString &relative) const
{
    // Creates the parent folder first, because QFile::open does not create missing folders.
    QVERIFY(QDir().mkpath(QFileInfo(at(relative)).path()));
    QFile program(at(relative));
    QVERIFY(program.open(QIODevice::WriteOnly));
    // The content does not matter to the lookup. Only the file's existence and the execute bit set
    // below do.
    program.write("#!/bin/sh\n");
    program.close();
    // The owner-execute bit is what makes siblingProgram accept the file, and the sibling test
    // later removes it to see the file rejected.
    QVERIFY(program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// <root>, <config> and <data> stand for the temporary root and the user's two folders.
QString TestProgramFolders::expand(QString pattern) const
{
    // Replaces every occurrence of each placeholder in place. Because at(".") has no trailing
    // slash, "<root>/srv/Config.ini" becomes the root followed by "/srv/Config.ini".
    return pattern.replace(QStringLiteral("<root>"), at(QStringLiteral(".")))
        .replace(QStringLiteral("<config>"), at(QStringLiteral("home/.config/velmora")))
        .replace(QStringLiteral("<data>"), at(QStringLiteral("home/.local/share/velmora")));
}

void TestProgramFolders::resourcesByLayout_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("resources");

    // Each row gives the folders, the program folder under the root, the expected isInstalled and
    // the expected resource folder. In a build folder the resources sit beside the program; when
    // installed they sit under the prefix's share folder.
    QTest::newRow("build folder") << kBuildLayout << "build/bin" << false << "build/bin";
    QTest::newRow("installed in /usr") << kInstalledLayout << "usr/bin" << true << "usr/share/velmora";
    QTest::newRow("installed in /usr/local")
        << QStringList{QStringLiteral("usr/local/bin"), QStringLiteral("usr/local/share/velmora")} << "usr/local/bin"
        << true << "usr/local/share/velmora";
    // The ".." must be resolved before the layout is judged. usr/share/../bin is usr/bin, so this
    // row expects the same answer as the /usr row.
    QTest::newRow("program folder named with ..") << kInstalledLayout << "usr/share/../bin" << true
                                                  << "usr/share/velmora";
    // Another program's share folder beside a bin folder says nothing about this one.
    QTest::newRow("bin beside another suite's share")
        << QStringList{QStringLiteral("opt/bin"), QStringLiteral("opt/share/other")} << "opt/bin" << false << "opt/bin";
}

void TestProgramFolders::resourcesByLayout()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, programFolder);
    QFETCH(bool, installed);
    QFETCH(QString, resources);
    makeFolders(folders);

    // Joined by hand rather than through at(), so the ".." row reaches ProgramFolders without
    // being cleaned first.
    const ProgramFolders layout(at(QStringLiteral(".")) + QLatin1Char('/') + programFolder);
    QCOMPARE(layout.isInstalled(), installed);
    // Compared with the cleaned path from at(), so resourceFolder must return a cleaned absolute
    // path.
    QCOMPARE(layout.resourceFolder(), at(resources));
}

void TestProgramFolders::siblingProgramBesideFirstThenOnPath()
{
    // Only the build layout exists, so nothing here makes the program folder look installed.
    makeFolders(kBuildLayout);
    makeProgram(QStringLiteral("elsewhere/velconf"));
    // Puts the fake program's folder first on PATH, so a search along PATH finds it ahead of
    // anything on the real PATH.
    qputenv("PATH", at(QStringLiteral("elsewhere")).toLocal8Bit() + ':' + m_savedPath);
    const ProgramFolders build(at(QStringLiteral("build/bin")));

    // Nothing is beside the program yet, so the answer can only come from PATH.
    QCOMPARE(build.siblingProgram(QStringLiteral("velconf")), at(QStringLiteral("elsewhere/velconf")));
    makeProgram(QStringLiteral("build/bin/velconf"));
    // Once a runnable file exists beside the program, it is preferred over the one on PATH.
    QCOMPARE(build.siblingProgram(QStringLiteral("velconf")), at(QStringLiteral("build/bin/velconf")));

    // A file that cannot be run is not a program, beside or not.
    QFile(at(QStringLiteral("build/bin/velconf"))).setPermissions(QFileDevice::ReadOwner);
    QCOMPARE(build.siblingProgram(QStringLiteral("velconf")), at(QStringLiteral("elsewhere/velconf")));
    // Found nowhere: the name beside, for the message that it is missing.
    QCOMPARE(build.siblingProgram(QStringLiteral("velnowhere")), at(QStringLiteral("build/bin/velnowhere")));
}

void TestProgramFolders::defaultConfigFile_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<bool>("programFolderWritable");
    QTest::addColumn<bool>("configBeside");
    QTest::addColumn<QString>("expected");

    // The folder of an installed program is writable here, as /usr/bin is for root.
    QTest::newRow("installed") << kInstalledLayout << "usr/bin" << true << false << "<config>/Config.ini";
    QTest::newRow("installed, a Config.ini in bin") << kInstalledLayout << "usr/bin" << true << true
                                                    << "<config>/Config.ini";
    // A writable build folder keeps Config.ini beside the program, even when no such file exists
    // yet.
    QTest::newRow("build folder") << kBuildLayout << "build/bin" << true << false << "<root>/build/bin/Config.ini";
    // A read-only build folder with no file in it falls back to the user's config folder.
    QTest::newRow("read-only build folder") << kBuildLayout << "build/bin" << false << false
                                            << "<config>/Config.ini";
    // An existing file beside the program is used even when its folder cannot be written.
    QTest::newRow("read-only build folder with Config.ini")
        << kBuildLayout << "build/bin" << false << true << "<root>/build/bin/Config.ini";
}

void TestProgramFolders::defaultConfigFile()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, programFolder);
    QFETCH(bool, programFolderWritable);
    QFETCH(bool, configBeside);
    QFETCH(QString, expected);
    // Root can write into a folder that has no write bit, so the read-only rows would test nothing
    // under root and are skipped.
    if (!programFolderWritable && geteuid() == 0)
        QSKIP("root writes every folder");
    makeFolders(folders);
    const QString program = at(programFolder);
    if (configBeside) {
        // Opening for writing creates an empty file, and the QFile closes it when it goes out of
        // scope at the brace.
        QFile ini(QDir(program).filePath(QStringLiteral("Config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
    }
    if (!programFolderWritable)
        QVERIFY(QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const QString found = ProgramFolders(program).defaultConfigFile();
    // Write permission is given back before the comparison, because a failing QCOMPARE returns at
    // once and a read-only folder could keep QTemporaryDir from deleting the files inside it.
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(found, expand(expected));
}

void TestProgramFolders::configAndDataFolders_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("data");

    // The data folder follows wherever the config file lives. The user's own config maps to
    // <data>/data, a file in /srv gets /srv/data beside it, and a build-folder file gets
    // build/bin/data.
    QTest::newRow("installed") << kInstalledLayout << "usr/bin" << QStringList() << "<config>/Config.ini"
                               << "<data>/data";
    QTest::newRow("installed, --config elsewhere")
        << kInstalledLayout << "usr/bin" << QStringList{QStringLiteral("--config"), QStringLiteral("<root>/srv/Config.ini")}
        << "<root>/srv/Config.ini" << "<root>/srv/data";
    // The timer's velctl and the client reach the same database however the file is named.
    QTest::newRow("installed, --config the user's own")
        << kInstalledLayout << "usr/bin" << QStringList{QStringLiteral("--config=<config>/Config.ini")}
        << "<config>/Config.ini" << "<data>/data";
    QTest::newRow("build folder") << kBuildLayout << "build/bin" << QStringList() << "<root>/build/bin/Config.ini"
                                  << "<root>/build/bin/data";
    QTest::newRow("build folder, --config elsewhere")
        << kBuildLayout << "build/bin" << QStringList{QStringLiteral("--config"), QStringLiteral("<root>/srv/Config.ini")}
        << "<root>/srv/Config.ini" << "<root>/srv/data";
}

void TestProgramFolders::configAndDataFolders()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, programFolder);
    QFETCH(QStringList, arguments);
    QFETCH(QString, config);
    QFETCH(QString, data);
    makeFolders(folders);
    // The placeholders inside arguments name absolute paths that exist only once this row's root
    // exists, so they are filled here.
    for (QString &argument : arguments)
        argument = expand(argument);

    // velctl stands first, in the program-name position, so locate sees the arguments as a started
    // program receives them. Both the "--config X" and the "--config=X" forms are covered by the
    // rows.
    const QString path =
        AppConfig::locate(QStringList{QStringLiteral("velctl")} + arguments, ProgramFolders(at(programFolder)));
    QCOMPARE(path, expand(config));
    // No row creates Config.ini, so load() is expected to succeed on a missing file and still give
    // a data folder that comes from where the file is.
    AppConfig settings(path);
    QVERIFY(settings.load());
    QCOMPARE(settings.dataFolder(), expand(data));
    // The backup folder and the SQLite file both sit under the data folder, so moving the config
    // file moves the database with it.
    QCOMPARE(settings.backupFolder(), expand(data) + QStringLiteral("/backup"));
    db::DbSettings connection;
    QVERIFY(settings.toDbSettings(&connection));
    QCOMPARE(connection.sqliteFile, expand(data) + QStringLiteral("/wstlhbs.db"));
}

QTEST_GUILESS_MAIN(TestProgramFolders)
#include "tst_programfolders.moc"
