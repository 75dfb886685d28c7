// Any bytes given to the statement translator: it must answer (a translation or a reason),
// never crash, read out of bounds or hang.
#include "data/AccessSql.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString statement =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const AccessSql::Translation t = AccessSql::translateUncached(statement);
    // A refusal always says why; a translation is never empty.
    if (t.ok ? t.sql.isEmpty() : t.error.isEmpty())
        __builtin_trap();
    return 0;
}
