#pragma once

#include <QString>

class QWidget;

// Windows open at the size they were designed for or, once the operator has resized one, at
// the size it last had; never smaller than their contents need nor larger than the screen.
// Sizes are kept per window in window.ini in the data folder.
namespace WindowSizes {

// The name a window's size is kept under: its class, and its form kind when it has one
// (the dictionary editor has a different list on each page).
QString key(const QWidget* window);

// Gives `window` its size before it is shown.
void restore(QWidget* window);
// Keeps the size `window` has now.
void remember(const QWidget* window);

QString settingsFile();

} // namespace WindowSizes
