#pragma once

#include <QString>

// Text direction of what the app shows. In a right-to-left page a run without right-to-left
// letters (a file size, a time stamp, a phone number, "WiFi 42ms") is laid out left to right as
// a whole: taken as part of the page's right-to-left paragraph, "1.5 MB" would read "MB 1.5"
// and "5.3. 09:05" would read "09:05 .5.3".
namespace BidiText {

// Whether the text holds a letter or digit written right to left (Arabic, Hebrew and their
// digits) or a mark that starts a right-to-left run.
bool hasRightToLeft(const QString &text);

} // namespace BidiText
