#pragma once

#include <QString>

#include <chrono>

// A call's running time as the call bars and the video page show it: "mm:ss" below an hour,
// "hh:mm:ss" from an hour on, two digits each.
QString callTimeText(std::chrono::seconds elapsed);
