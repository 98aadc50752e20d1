#pragma once

#include "app/rules/appconfig.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "数据库配置": the setup tool's window over Config.ini. It tests the
// connection the inputs describe, saves them, installs the database (the
// SQLite file, or the PostgreSQL database with its tables and seeds, an
// existing one only after the question and only by moving it aside) and
// starts the client. It never stops or reconfigures a database server: when
// a PostgreSQL server refuses the login it says what the server must allow,
// and an administrator login may create the login role the client uses.
class TFrmConnGl : public QDialog {
    Q_OBJECT
public:
    using ProgramStarter = std::function<bool(const QString &program, const QStringList &arguments)>;

    explicit TFrmConnGl(const QString &configPath, QWidget *parent = nullptr);

    // How "关闭" starts the client; tests record the call instead.
    void setProgramStarter(ProgramStarter starter) { m_startProgram = std::move(starter); }

public slots:
    void useDefaults();     // "启用默认"
    void testConnection();  // "测试"
    bool saveSettings();    // "保存"
    void install();         // "安装"
    void upgradeDatabase(); // "升级"
    void createLogin();     // "创建登录"
    void closeTool();       // "关闭": starts the program setup/MainApp names, when ticked

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static QString mainProgram(const QString &named);
    void showConfig();
    void engineChanged();
    bool postgres() const;
    // The inputs checked as "测试" and "保存" check them; false after a message.
    bool inputsComplete();
    // Config.ini with the inputs in place of its connection keys, unsaved.
    AppConfig withInputs() const;

    QString m_configPath;
    AppConfig m_config;
    QComboBox *m_engine;
    QLineEdit *m_organisation;
    QLineEdit *m_database;
    QComboBox *m_server;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_createLogin;
    QCheckBox *m_startClient;
    ProgramStarter m_startProgram;
};
