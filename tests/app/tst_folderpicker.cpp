/*
 * Exercises the folder picker dialog TDlgSelectPath without a user. Each test builds it on a start
 * folder, finds its path edit, volume combo, folder tree and buttons by object name, changes them
 * and reads chosenFolder back. init creates a fresh temporary tree holding 备份/daily and other
 * before every test function, and cleanup removes it afterwards, so each test starts from the same
 * folders. The checks pin down what the dialog returns: Cancel gives back the start folder
 * untouched, and OK gives the edit's text trimmed.
 */
#include "app/folderpicker.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

// The volume the picker selects for a folder: the mount point that holds it,
// or the file system's root when the mount table does not cover the folder
// (as in a container, where the storage of the folder is unknown).
QString volumeHolding(const QString &folder)
{
    // QStorageInfo gives an empty root path when it finds no volume for the folder; that is the
    // case the fallback to "/" covers.
    const QString root = QStorageInfo(folder).rootPath();
    return root.isEmpty() ? QStringLiteral("/") : root;
}

}  // namespace

// The folder picker, driven headless through its controls.
class TestFolderPicker : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnTheStartFolder();
    void cancelReturnsTheStartFolder();
    void okReturnsTheShownFolderTrimmed();
    void choosingInTheTreeShowsThePath();
    void missingStartFolderIsShownAsTyped();

private:
    // Owned here: created in init and deleted in cleanup, which QtTest calls around every test
    // function.
    QTemporaryDir *m_dir = nullptr;
    QString m_start;
};

void TestFolderPicker::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // mkpath also makes the missing parent 备份, so the start folder sits two levels down under a
    // non-Latin name.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("备份/daily")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("other")));
    // Cleaned so it compares equal with the text the dialog shows and with the tree model's
    // filePath.
    m_start = QDir::cleanPath(m_dir->filePath(QStringLiteral("备份/daily")));
}

void TestFolderPicker::cleanup()
{
    // Deleting the QTemporaryDir also removes its folder tree from disk.
    delete m_dir;
    m_dir = nullptr;
}

void TestFolderPicker::opensOnTheStartFolder()
{
    TDlgSelectPath dialog(m_start);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("选择文件路径"));
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("edtPath"));
    auto *volumes = dialog.findChild<QComboBox *>(QStringLiteral("cbbDrive"));
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("tvFolder"));
    QVERIFY(path && volumes && tree);

    QCOMPARE(path->text(), m_start);
    // The volume combo keeps each volume's root path as item data, and the selected item must be
    // the volume that holds the start folder.
    QCOMPARE(volumes->currentData().toString(), volumeHolding(m_start));
    auto *model = qobject_cast<QFileSystemModel *>(tree->model());
    QVERIFY(model);
    QCOMPARE(model->filePath(tree->currentIndex()), m_start);
}

void TestFolderPicker::cancelReturnsTheStartFolder()
{
    // The start folder has a leading space. Cancel must return this exact string, not a trimmed
    // one, even though the edit is then changed to show another folder.
    TDlgSelectPath dialog(QStringLiteral(" ") + m_start);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("edtPath"));
    path->setText(m_dir->filePath(QStringLiteral("other")));

    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The start folder comes back exactly as it was given.
    QCOMPARE(dialog.chosenFolder(), QStringLiteral(" ") + m_start);
}

void TestFolderPicker::okReturnsTheShownFolderTrimmed()
{
    TDlgSelectPath dialog(m_start);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("edtPath"));
    // 新目录 is never created, so OK accepts a typed folder that does not exist; it only trims the
    // spaces around it.
    const QString typed = m_dir->filePath(QStringLiteral("新目录"));
    path->setText(QStringLiteral("  ") + typed + QStringLiteral("  "));

    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosenFolder(), typed);
}

void TestFolderPicker::choosingInTheTreeShowsThePath()
{
    TDlgSelectPath dialog(m_start);
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("tvFolder"));
    auto *model = qobject_cast<QFileSystemModel *>(tree->model());
    const QString other = QDir::cleanPath(m_dir->filePath(QStringLiteral("other")));

    // Moving the tree's current index fills the edit at once, without the dialog ever being shown.
    tree->setCurrentIndex(model->index(other));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edtPath"))->text(), other);
    dialog.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    QCOMPARE(dialog.chosenFolder(), other);
}

void TestFolderPicker::missingStartFolderIsShownAsTyped()
{
    // not/yet does not exist. The edit still shows it as given, and the volume falls back to the
    // one holding the temporary folder.
    const QString missing = m_dir->filePath(QStringLiteral("not/yet"));
    TDlgSelectPath dialog(missing);
    auto *volumes = dialog.findChild<QComboBox *>(QStringLiteral("cbbDrive"));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edtPath"))->text(), missing);
    QCOMPARE(volumes->currentData().toString(), volumeHolding(m_dir->path()));
    dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    QCOMPARE(dialog.chosenFolder(), missing);
}

QTEST_MAIN(TestFolderPicker)
#include "tst_folderpicker.moc"
