#pragma once

#include <QString>

// Where the programs find what they load and what they start, decided from
// the folder of a program. Run from the build folder everything lies beside
// the program (build/bin/Qr, build/bin/sample.xls, build/bin/Config.ini).
// Installed, the programs are in <prefix>/bin, what they load is in
// <prefix>/share/velmora, and each user keeps Config.ini and the embedded
// database in the user's own folders, never under <prefix>.
class ProgramFolders {
public:
    explicit ProgramFolders(const QString &programFolder);
    // The folders of the running program.
    static ProgramFolders ofRunningProgram();

    const QString &programFolder() const { return m_programFolder; }
    // <prefix>/share/velmora lies beside the program's <prefix>/bin.
    bool isInstalled() const { return !m_installedResources.isEmpty(); }
    // Report templates (Qr/), the import samples and the help file.
    QString resourceFolder() const;
    // Another program of the suite: beside this one first, then on PATH.
    // When neither has it, the path beside, so that a message can name it.
    QString siblingProgram(const QString &name) const;
    // Config.ini when none is given with --config. Installed: the user's.
    // Otherwise beside the program, or the user's when the program folder
    // cannot be written and holds no Config.ini.
    QString defaultConfigFile() const;

    // ~/.config/velmora and ~/.local/share/velmora (or where XDG_CONFIG_HOME
    // and XDG_DATA_HOME point).
    static QString userConfigFolder();
    static QString userDataFolder();

private:
    QString m_programFolder;
    QString m_installedResources;
};
