#pragma once

#include <QString>

// Which saved files the app hands to the system's program for them. Only passive documents:
// text, CSV, RTF, PDF, the usual images, TIFF, OpenDocument and office documents (their
// macro-enabled kinds excluded). Both the file's name and its content must say so:
// a program, a script, a desktop entry, HTML or SVG that only carries a harmless name
// ("rechnung.txt") is not one, and neither is a type the system does not know.
class PassiveDocument
{
public:
    static bool isPassive(const QString &path);
};
