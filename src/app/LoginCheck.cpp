/*
 * Carries out one press of the login dialog's confirm button. It trims the operator name, connects
 * the database again, refreshes the home page, and then decides who is logged in and with which
 * rights. The checks run in a fixed order, and the first one that fails shows its message and
 * returns its outcome. Only an accepted login that matched an operator record fills the status
 * texts. Cancel closes every Dataset child of dm before it closes the connection.
 */
#include "app/LoginCheck.h"
#include "app/Rights.h"
#include "services/Clock.h"

#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "services/Prompt.h"

#include <QDateTime>

LoginCheck::Result LoginCheck::Confirm(TDM& dm, const QString& operatorText,
                                       const QString& passwordText,
                                       const HomeRefresh& refreshHome) {
    Result result;
    const QString login = operatorText.trimmed();
    if (login.isEmpty()) {
        showInfo(QStringLiteral("请选择登录用户!"));
        result.outcome = Outcome::EmptyOperator;
        return result;
    }

    // Every try connects again, so a database put right meanwhile is picked up.
    QString error;
    // The connection must come first: both the operator-table test and FindOperator query through
    // dm, so a failure here stops the login before any rights are touched.
    if (!dm.ConnectDatabase(dm.settings().ip, &error)) {
        if (!error.isEmpty())
            AllClasses().fileBase.WriteErrorLog(error);
        // The reason names the file and what is wrong with it, so the operator can act on it.
        showInfo(error.isEmpty() || error == QStringLiteral("连接不上数据库!")
                     ? QStringLiteral("连接不上数据库!")
                     : QStringLiteral("连接不上数据库!\n") + error);
        result.outcome = Outcome::NoConnection;
        return result;
    }

    if (refreshHome)
        refreshHome();

    RuntimeSettings& s = dm.settings();
    // Without any operator record everybody gets in, as nobody.
    if (!AllClasses().dataType.HasRows(QStringLiteral("select * from baseinfo where flag=9"),
                                       *dm.cdsPublic)) {
        s.operatorName.clear();
        s.operatorId = 0;
        Rights::Session::current().grantAll();
        result.outcome = Outcome::Accepted;
        return result;
    }

    const TDM::OperatorMatch match = dm.FindOperator(login, passwordText.trimmed());
    // An empty foundDate is the only sign of no match, so an unknown login and a wrong password
    // both end as WrongPassword.
    if (match.foundDate.isEmpty()) {
        showInfo(QStringLiteral("密码错误!"));
        result.outcome = Outcome::WrongPassword;
        return result;
    }

    // A record without a name falls back to the typed login, so the status panel never shows an
    // empty operator.
    s.operatorName = match.name.isEmpty() ? login : match.name;
    s.operatorId = int(match.id);
    Rights::Session::current().load(dm.connection(), match.id);
    // The password is trimmed both for the lookup and for this test, so one made only of spaces
    // counts as empty.
    result.emptyPassword = passwordText.trimmed().isEmpty();
    result.outcome = Outcome::Accepted;
    result.setsStatus = true;
    result.statusForm = QStringLiteral("当前窗体:");
    result.statusOperator = QStringLiteral("操作员：") + s.operatorName;
    result.statusTime =
        QStringLiteral("登录日期：") + Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return result;
}

void LoginCheck::Cancel(TDM& dm) {
    for (Dataset* ds : dm.findChildren<Dataset*>())
        ds->close();
    dm.connection().close();
}
