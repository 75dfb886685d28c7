#pragma once

#include <QString>
#include <functional>

class TDM;

// What happens when the operator presses "确定" in the login dialog: the checks, their
// messages, the connection and the home-page refresh. The dialog only shows the result.
class LoginCheck {
public:
    enum class Outcome {
        Accepted,      // the dialog closes
        EmptyOperator, // "请选择登录用户!"; the operator field gets the focus
        NoConnection,  // "连接不上数据库!"
        WrongPassword, // "密码错误!"
    };

    struct Result {
        Outcome outcome = Outcome::EmptyOperator;
        // Set when an operator record matched: the texts of the three status panels.
        bool setsStatus = false;
        QString statusForm, statusOperator, statusTime;
        // The operator logged in without a password: the program says so once and offers
        // the password dialog.
        bool emptyPassword = false;
    };

    // Runs after the database is connected and before the password is checked, on every try.
    using HomeRefresh = std::function<void()>;

    static Result Confirm(TDM& dm, const QString& operatorText, const QString& passwordText,
                          const HomeRefresh& refreshHome);

    // Cancelling ends the program: nothing is written and the database is closed.
    static void Cancel(TDM& dm);

    // Said once after a login without a password.
    static QString emptyPasswordNotice() {
        return QStringLiteral("当前操作员没有设置密码，任何人都能以此身份登录。现在设置密码吗？");
    }

    static QString presetOperator() { return QStringLiteral("system"); }
};
