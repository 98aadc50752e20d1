#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class AppConfig;
class QButtonGroup;
class QLineEdit;
class QPushButton;

// "系统备份及恢复": the backup folder and the automatic backup mode, a
// backup on request and the restore of a backup file (DatabaseRestore).
class TFrmDataBack : public QDialog {
    Q_OBJECT
public:
    // config: the run's Config.ini, which keeps the automatic backup mode.
    explicit TFrmDataBack(AppConfig *config, QWidget *parent = nullptr);

    // The access code box and the file dialog, replaceable for tests. The
    // prompt gives nothing when the operator cancels; the chooser an empty text.
    void setAccessCodePrompt(std::function<std::optional<QString>()> prompt) { m_askCode = std::move(prompt); }
    void setFileChooser(std::function<QString(const QString &folder)> chooser) { m_chooseFile = std::move(chooser); }
    // What happens when the operator wants the program started again.
    void setRestartProgram(std::function<void()> restart) { m_restart = std::move(restart); }

    void backUp();          // "备份"
    void recover();         // "恢复"
    bool storeSettings();   // "确定"

private:
    enum class FolderUse { Backup, Settings };
    bool folderReady(FolderUse use);
    QString folder() const;

    AppConfig *m_config;
    QLineEdit *m_folder;
    QButtonGroup *m_mode;
    QPushButton *m_recover;
    std::function<std::optional<QString>()> m_askCode;
    std::function<QString(const QString &folder)> m_chooseFile;
    std::function<void()> m_restart;
};
