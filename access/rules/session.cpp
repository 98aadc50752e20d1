/*
 * Keeps the login state of the run in one process-wide Session. logIn records the operator with
 * the data module, reads the operator's area restriction from OperList and collects the granted
 * permission codes. clear puts every field back to its default.
 */
#include "access/rules/session.h"

#include "access/rules/permissioncatalog.h"
#include "app/rules/dataservices.h"

#include <QSqlQuery>

Session &Session::current()
{
    // A function-local static, built on the first call; every call returns the same object.
    static Session session;
    return session;
}

bool Session::isAdminName(const QString &name)
{
    // For example " Admin " trims and lowercases to "admin", so it matches.
    return name.trimmed().toLower() == QLatin1String("admin");
}

QString Session::currentOperator() const
{
    return dataServices().CurrentOperator();
}

void Session::logIn(const QString &name)
{
    DataServices &data = dataServices();
    data.SetCurrentOperator(name);

    m_isAdmin = isAdminName(name);
    // Reset first, so an admin login, or an earlier operator's values, leaves flag 0 and an empty
    // list.
    m_areaScopeFlag = 0;
    m_areaScopeList.clear();
    if (!m_isAdmin) {
        // When the operator's row cannot be read the operator sees no area
        // rather than all of them.
        m_areaScopeFlag = 1;
        QSqlQuery query = data.Query();
        if (data.OpenQuery(query, QStringLiteral("select F_XQflag, F_XQname from OperList where F_name = :name"),
                           {{QStringLiteral("name"), name}})
            && query.next()) {
            m_areaScopeFlag = query.value(0).toInt();
            // Only flag 1 keeps the stored list; any other flag leaves it empty.
            if (m_areaScopeFlag == 1)
                m_areaScopeList = query.value(1).toString();
        }
    }
    m_areaScope = AreaScope::parse(m_areaScopeFlag, m_areaScopeList);

    m_permittedCodes.clear();
    for (const QString &code : PermissionCatalog::allCodes()) {
        // The super user gets every catalog code, whatever its stored permissions say.
        if (m_isAdmin || data.HasPermission(code))
            m_permittedCodes.insert(code);
    }
}

void Session::clear()
{
    dataServices().SetCurrentOperator(QString());
    m_isAdmin = false;
    m_areaScopeFlag = 0;
    m_areaScopeList.clear();
    m_areaScope = AreaScope();
    m_permittedCodes.clear();
}
