/*
 * Supports running without a display: a message presenter that writes each message to stderr and
 * answers no to every question, and an admin login that reads admin's stored password, decodes it
 * with GetPass, and confirms it through the start-up login rules.
 */
#include "app/headlesssession.h"

#include "access/rules/loginrules.h"
#include "app/datamodule.h"
#include "app/rules/passwordcodec.h"

#include <cstdio>

int PrintedMessages::present(const MessageRequest &request)
{
    std::fprintf(stderr, "message (%d): %s\n", request.kind, qPrintable(request.text));
    return AnswerNo;
}

bool logInAsAdmin(TdmData &data, QString *error)
{
    const QString password = GetPass(data.LookupText(QStringLiteral("select F_PassWord from OperList where F_Name = :name"),
                                                     {{QStringLiteral("name"), QStringLiteral("admin")}}));
    const LoginRules::Verdict verdict = LoginRules(LoginRules::StartUp).confirm(QStringLiteral("admin"), password);
    if (verdict.result == LoginRules::Result::LoggedIn)
        return true;
    *error = QStringLiteral("cannot log in as admin: ") + verdict.message;
    return false;
}
