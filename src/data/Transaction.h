#pragma once

class Connection;

// All or nothing for an operation of several statements. Rolls back when it goes out of scope
// uncommitted. Inside another transaction on the same connection it becomes a savepoint, so
// operations can be combined.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    bool run(const char* sql);
    Connection& m_connection;
    bool m_active = false;
    bool m_nested = false;
    int m_level = 0;
};
