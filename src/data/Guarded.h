#pragma once

#include <functional>

// The one boundary where a command's failure stops: every slot or command handler of a window
// runs its work through `guarded`, so that a statement that fails (SqlError, already in the
// daily log) or any other exception is shown to the operator and never travels through Qt's
// signal handling. The window stays usable. Returns false when the work was stopped.
bool guarded(const std::function<void()>& work);

// The same for work that answers a value; `fallback` when it was stopped.
template <class T> T guarded(const std::function<T()>& work, T fallback) {
    T result = fallback;
    if (guarded([&] { result = work(); }))
        return result;
    return fallback;
}
