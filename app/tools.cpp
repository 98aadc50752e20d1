/*
 * Starts desktop helpers from the program: a calculator or a text editor found by trying a fixed
 * list of program names on the search path, the help file in the program folder, and the web site
 * through the desktop's URL handler. Failing to start or open shows a warning through ShowMess and
 * returns false, except in openWebSite, which only returns the result.
 */
#include "app/tools.h"

#include "app/rules/messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

const QString DesktopTools::kHelpFile = QStringLiteral("help.CHM");
const QString DesktopTools::kWebSite = QStringLiteral("https://www.korrin-soft.example/");

QStringList DesktopTools::calculatorCandidates()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
            QStringLiteral("qalculate-gtk"), QStringLiteral("mate-calc"), QStringLiteral("xcalc")};
}

QStringList DesktopTools::textEditorCandidates()
{
    return {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kate"),
            QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("xed"),
            QStringLiteral("pluma"), QStringLiteral("leafpad")};
}

QString DesktopTools::findProgram(const QStringList &candidates)
{
    // Names are tried in list order and the first one found on the executable search path wins;
    // the result is empty when none is found.
    for (const QString &name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

bool DesktopTools::start(const QStringList &candidates, const QString &missingMessage)
{
    const QString program = findProgram(candidates);
    // The program is started detached with no arguments; a missing program and a failed start both
    // give the same warning.
    if (program.isEmpty() || !QProcess::startDetached(program, {})) {
        ShowMess(missingMessage, MessWarning);
        return false;
    }
    return true;
}

bool DesktopTools::startCalculator()
{
    return start(calculatorCandidates(), QStringLiteral("没有找到计算器程序，请先安装一个计算器。"));
}

bool DesktopTools::startTextEditor()
{
    return start(textEditorCandidates(), QStringLiteral("没有找到文本编辑程序，请先安装一个文本编辑器。"));
}

QString DesktopTools::findHelpFile(const QString &programFolder)
{
    const QDir folder(programFolder);
    // An exact-case match is tried first, and only then is every file compared ignoring case, so
    // "HELP.chm" is still found on a case-sensitive file system.
    const QStringList chm = folder.entryList({kHelpFile}, QDir::Files | QDir::CaseSensitive);
    if (!chm.isEmpty())
        return folder.filePath(chm.first());
    // Names are compared without regard to letter case, as the program always did.
    const QStringList all = folder.entryList(QDir::Files);
    for (const QString &name : all) {
        if (name.compare(kHelpFile, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    }
    // Without the CHM file, HTML help is the fallback: first in the folder itself, then in a help
    // subfolder.
    for (const QString &name : {QStringLiteral("help.html"), QStringLiteral("help/index.html")}) {
        if (QFileInfo::exists(folder.filePath(name)))
            return folder.filePath(name);
    }
    return QString();
}

bool DesktopTools::openHelp(const QString &programFolder)
{
    const QString file = findHelpFile(programFolder);
    if (!file.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        return true;
    // The warning names the CHM file even when an HTML fallback was found but failed to open.
    ShowMess(QStringLiteral("无法打开帮助文件 ") + kHelpFile + QStringLiteral("。"), MessWarning);
    return false;
}

bool DesktopTools::openWebSite()
{
    return QDesktopServices::openUrl(QUrl(kWebSite));
}
