/*
 * Checks the files shipped beside the programs with the tools that use them: desktop-file-validate
 * for the menu entry, QImage for every icon size, and man for the manual pages. initTestCase reads
 * the source and binary folders from the environment and skips the whole class when either is
 * unset. Each tool test also skips when its tool is not installed. manPageNamesEveryOption runs
 * velctl and velconf for their usage text, gathers every long option from it, and requires each
 * option to appear as a whole name in the rendered page.
 */
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

// The files the package carries beside the programs, checked with the tools
// the desktop and man use: the menu entry, the icon sizes and the manual
// pages, which must name every option the programs really take.
class TestPackageFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void desktopEntryIsValid();
    void iconsHaveTheirSize_data();
    void iconsHaveTheirSize();
    void manPageRendersCleanly_data();
    void manPageRendersCleanly();
    void manPageNamesEveryOption_data();
    void manPageNamesEveryOption();

private:
    // exitCode stays -1 and both streams stay empty when the tool does not finish within 30
    // seconds.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    static Run run(const QString &program, const QStringList &arguments);
    static Run renderManPage(const QString &page);

    QString m_packaging;
    QString m_binaries;
};

TestPackageFiles::Run TestPackageFiles::run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fixed width and UTF-8, so that the page renders the same everywhere.
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(environment);
    p.start(program, arguments);
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TestPackageFiles::Run TestPackageFiles::renderManPage(const QString &page)
{
    // -l renders the given file instead of searching the manual path. --warnings makes man report
    // formatting problems on standard error, which manPageRendersCleanly requires to be empty.
    return run(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), page});
}

void TestPackageFiles::initTestCase()
{
    const QString source = qEnvironmentVariable("VELMORA_SOURCE_DIR");
    m_binaries = qEnvironmentVariable("VELMORA_BIN_DIR");
    if (source.isEmpty() || m_binaries.isEmpty())
        QSKIP("VELMORA_SOURCE_DIR or VELMORA_BIN_DIR is not set: run this test through ctest");
    m_packaging = source + QStringLiteral("/packaging");
}

void TestPackageFiles::desktopEntryIsValid()
{
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        QSKIP("desktop-file-validate is not installed (scripts/install-deps.sh installs it)");
    const Run check = run(QStringLiteral("desktop-file-validate"), {m_packaging + QStringLiteral("/velmora.desktop")});
    // Any printed message fails the test, not only a nonzero exit, so warnings count as well.
    QVERIFY2(check.exitCode == 0 && check.out.isEmpty() && check.err.isEmpty(), qPrintable(check.out + check.err));
}

void TestPackageFiles::iconsHaveTheirSize_data()
{
    QTest::addColumn<int>("size");
    // One row per size, named after it. Each row expects a file under icons/ with that size in its
    // name.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestPackageFiles::iconsHaveTheirSize()
{
    QFETCH(int, size);
    const QImage icon(m_packaging + QStringLiteral("/icons/velmora-%1.png").arg(size));
    // A missing or unreadable file gives a null image of size 0 by 0, so it fails here with a size
    // mismatch.
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
}

void TestPackageFiles::manPageRendersCleanly_data()
{
    QTest::addColumn<QString>("page");
    // Each page is checked separately; the row name is the file name under packaging/man.
    for (const char *page : {"velmora.1", "velctl.1", "velconf.1"})
        QTest::newRow(page) << QString::fromLatin1(page);
}

void TestPackageFiles::manPageRendersCleanly()
{
    QFETCH(QString, page);
    if (QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty())
        QSKIP("man is not installed (scripts/install-deps.sh installs man-db)");
    const Run rendered = renderManPage(m_packaging + QStringLiteral("/man/") + page);
    QVERIFY2(rendered.exitCode == 0 && rendered.err.isEmpty(), qPrintable(rendered.err));
    // The rendered page must contain its NAME section heading, so an empty render does not pass.
    QVERIFY(rendered.out.contains(QStringLiteral("NAME")));
}

void TestPackageFiles::manPageNamesEveryOption_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("usageArguments");
    // velctl prints its usage for no command, velconf for --help.
    QTest::newRow("velctl") << QStringLiteral("velctl") << QStringList();
    QTest::newRow("velconf") << QStringLiteral("velconf") << QStringList{QStringLiteral("--help")};
}

void TestPackageFiles::manPageNamesEveryOption()
{
    QFETCH(QString, program);
    QFETCH(QStringList, usageArguments);
    if (QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty())
        QSKIP("man is not installed (scripts/install-deps.sh installs man-db)");
    const Run usage = run(m_binaries + QLatin1Char('/') + program, usageArguments);
    QStringList options;
    // Matches two hyphens, a lowercase letter, then lowercase letters and hyphens. It matches
    // greedily, so "--password-stdin" is taken whole. Options with digits or a single hyphen are
    // not collected.
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    for (const QRegularExpressionMatch &m : option.globalMatch(usage.out + usage.err))
        options.append(m.captured());
    options.removeDuplicates();
    // More than five distinct options are required, so a program that failed to start or printed
    // no usage cannot make the check pass with an empty list.
    QVERIFY2(options.size() > 5, qPrintable(usage.out + usage.err));

    // As man shows the page, and whole names only: --password is not --password-stdin.
    const QString page = renderManPage(m_packaging + QStringLiteral("/man/") + program + QStringLiteral(".1")).out;
    QStringList missing;
    for (const QString &name : std::as_const(options)) {
        // The name is escaped so it matches literally. The lookahead rejects a match followed by a
        // lowercase letter or hyphen, so only the end of the name is bounded.
        if (!QRegularExpression(QRegularExpression::escape(name) + QStringLiteral("(?![a-z-])")).match(page).hasMatch())
            missing.append(name);
    }
    // The failure message lists every missing option, separated by spaces.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(TestPackageFiles)
#include "tst_packagefiles.moc"
