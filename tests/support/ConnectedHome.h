#pragma once

#include "TestHome.h"

#include "data/TDM.h"

// A fresh data folder with a data module connected to it, as after the login.
struct ConnectedHome {
    TestHome home;
    TDM dm;

    ConnectedHome();
    QVariant scalar(const QString& sql) { return home.scalar(sql); }
    // Writes through the data module's own connection, inside its transactions.
    void exec(const QString& sql);
};
