/*
 * Sizes windows from a per-window entry in window.ini. restore starts from the window's own size
 * if it was resized, or else from its size hint, and lets a kept entry replace that. It then
 * raises the result to the size and minimum-size hints and clips it to the screen. remember writes
 * the current size back under the same key().
 */
#include "services/ui/WindowSizes.h"

#include "services/AppPaths.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace WindowSizes {

QString key(const QWidget* window) {
    QString name = QString::fromLatin1(window->metaObject()->className());
    const QVariant kind = window->property("formKind");
    // A kind of 0, or no formKind property, leaves the bare class name; a kind of 3 appends "_3".
    if (kind.isValid() && kind.toInt() != 0)
        name += QLatin1Char('_') + QString::number(kind.toInt());
    return name;
}

QString settingsFile() {
    return AppPaths::path(AppFile::Home, QStringLiteral("window.ini"));
}

void restore(QWidget* window) {
    if (QLayout* layout = window->layout())
        layout->activate();
    // A window that set its own size keeps it; the others start from what they need.
    const QSize hint = window->sizeHint();
    QSize size = window->testAttribute(Qt::WA_Resized) || !hint.isValid() ? window->size() : hint;
    if (!AppPaths::home().isEmpty()) {
        const QSettings settings(settingsFile(), QSettings::IniFormat);
        const QSize kept = settings.value(QStringLiteral("size/") + key(window)).toSize();
        if (kept.isValid())
            size = kept;
    }
    // A kept size smaller than what the contents need now is widened again.
    size = size.expandedTo(hint).expandedTo(window->minimumSizeHint());
    if (const QScreen* screen =
            window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    window->resize(size);
}

void remember(const QWidget* window) {
    // Maximized and minimized sizes are not written, so the kept entry stays the last normal size.
    if (AppPaths::home().isEmpty() || window->isMaximized() || window->isMinimized())
        return;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("size/") + key(window), window->size());
}

} // namespace WindowSizes
