#pragma once

#include <QLocale>

// The programs speak Chinese whatever the process's locale: their own texts are Chinese, and so
// are Qt's (buttons, file dialogs), the types' names, sizes and dates.
QLocale ChineseLocale();
// Loads Qt's Chinese catalogue and makes the Chinese locale the default one; once, at start-up
// (before the first window of a program that has one).
void UseChineseTexts();
