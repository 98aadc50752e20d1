/*
 * Checks a login against OperList and decides what the login dialog does next. confirm looks up an
 * enabled operator by trimmed name and compares the decoded stored password exactly. On success it
 * updates the Session and the config. Wrong passwords are counted across calls on the same object.
 * confirmOnce wraps confirm for one-shot use, and the mode fixed at construction decides between
 * ending the program and keeping the previous operator.
 */
#include "access/rules/loginrules.h"

#include "access/rules/session.h"
#include "app/rules/appconfig.h"
#include "app/rules/dataservices.h"
#include "app/rules/messages.h"
#include "app/rules/passwordcodec.h"

#include <QSqlQuery>

namespace {

const int kAllowedWrongPasswords = 3;

}  // namespace

// Any mode other than ChangeOperator is treated as StartUp.
LoginRules::LoginRules(int mode, AppConfig *config)
    : m_mode(mode == ChangeOperator ? ChangeOperator : StartUp), m_config(config)
{
}

QStringList LoginRules::operatorNames()
{
    DataServices &data = dataServices();
    QSqlQuery query = data.Query();
    QStringList names;
    // A failed query yields an empty list.
    if (!data.OpenQuery(query, QStringLiteral("select F_name from OperList "
                                              "where F_name <> '' and COALESCE(F_flag,0) = 0 order by F_ID")))
        return names;
    while (query.next()) {
        const QString name = query.value(0).toString();
        // Names made only of blanks pass the query's test but are skipped here.
        if (!name.trimmed().isEmpty())
            names.append(name);
    }
    return names;
}

QString LoginRules::lastOperator() const
{
    return m_config ? m_config->curOperName() : QString();
}

LoginRules::Verdict LoginRules::confirm(const QString &typedName, const QString &password)
{
    const QString name = typedName.trimmed();
    // An empty name or an unknown operator does not count as a wrong password.
    if (name.isEmpty())
        return {Result::Stay, QStringLiteral("请选择用户！"), MessInformation, true};

    DataServices &data = dataServices();
    const QVariantMap byName{{QStringLiteral("name"), name}};
    const int id = data.LookupInt(
        QStringLiteral("select F_ID from OperList where (F_name = :name) and (COALESCE(F_flag,0) = 0) "), byName);
    if (id <= 0)
        return {Result::Stay, QStringLiteral("此操作员并不存在，请重新选择操作员！"), MessInformation, true};

    bool read = false;
    const QString stored =
        data.LookupText(QStringLiteral("select f_PassWord from OperList where F_ID = :id"),
                        {{QStringLiteral("id"), id}}, &read);
    // A password that could not be read never matches, not even an empty box.
    if (read && GetPass(stored) == password) {
        Session::current().logIn(name);
        if (m_config)
            m_config->setCurOperName(name);
        return {Result::LoggedIn, QString(), MessInformation, false};
    }

    ++m_wrongPasswords;
    // The counter runs 1, 2, 3 with the dialog staying open. The fourth wrong password (counter 4)
    // writes the log row and ends the attempt.
    if (m_wrongPasswords <= kAllowedWrongPasswords)
        return {Result::Stay, QStringLiteral("用户名或密码不正确，请重新输入！"), MessInformation, false};

    // The log row names the operator logged in at this moment, not the name tried.
    data.WriteLog(failedLogText());
    if (m_mode == ChangeOperator)
        return {Result::GiveUp, QStringLiteral("更换操作员失败!"), MessError, false};
    return {Result::EndProgram, QStringLiteral("非法操作员!"), MessError, false};
}

LoginRules::Verdict LoginRules::confirmOnce(const QString &typedName, const QString &password)
{
    Verdict verdict = confirm(typedName, password);
    // Every verdict other than Stay passes through unchanged, including the fourth-failure one
    // whose log row confirm has already written. A Stay becomes final here, keeps its own message
    // and writes the row.
    if (verdict.result != Result::Stay)
        return verdict;
    dataServices().WriteLog(failedLogText());
    verdict.result = m_mode == ChangeOperator ? Result::GiveUp : Result::EndProgram;
    verdict.kind = MessError;
    return verdict;
}

QString LoginRules::failedLogText() const
{
    return m_mode == ChangeOperator ? QStringLiteral("更换操作员失败！") : QStringLiteral("登录失败！");
}

LoginRules::Verdict LoginRules::cancel() const
{
    return {m_mode == ChangeOperator ? Result::GiveUp : Result::EndProgram, QString(), MessInformation, false};
}
