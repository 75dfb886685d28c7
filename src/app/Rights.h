#pragma once

#include <QList>
#include <QSet>
#include <QString>

class Connection;

// Which right of an operator record opens which window. Windows that no right names are open
// to everybody; the operator "system" (and everybody, while no operator exists) has every right.
namespace Rights {

struct Right {
    QString column;      // the flag column of the operator record (baseinfo kind 9)
    QString caption;     // its caption on the operator page
    QList<int> kinds;    // form kinds it opens
    QStringList windows; // windows opened without the dispatcher, by class name
};

// Form kind of the forced change of the paid-until date, a window of its own.
constexpr int kForcedChangeKind = 120;
// Commands of the control panel that are no window of their own.
inline QString dataTidy() {
    return QStringLiteral("DataTidy");
}

const QList<Right>& table();
const Right* forKind(int kind);
const Right* forWindow(const QString& className);

// The rights of the logged-in operator.
class Session {
public:
    static Session& current();
    // Reads the operator record `operatorId` (0: nobody logged in as an operator).
    void load(Connection& connection, qint64 operatorId);
    void grantAll(); // before any login, and while no operator exists

    bool has(const Right& right) const;
    bool mayOpenKind(int kind) const;
    bool mayOpenWindow(const QString& className) const;

private:
    bool m_all = true;
    QSet<QString> m_columns;
};

// What a control the operator may not use says about it.
QString deniedText(const Right& right);

} // namespace Rights
