#include "data/Guarded.h"

#include "data/SqlError.h"
#include "services/Prompt.h"
#include "services/TclassFileBase.h"

#include <exception>

bool guarded(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const SqlError& error) {
        // Already in the daily log; the operator sees the statement and carries on.
        showInfo(error.statement());
    } catch (const std::exception& error) {
        const QString text = QString::fromLocal8Bit(error.what());
        TclassFileBase().WriteErrorLog(text);
        showInfo(text);
    }
    return false;
}
