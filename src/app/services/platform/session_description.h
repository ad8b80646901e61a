#pragma once

#include <QString>

// An offer or an answer: the SDP text and its type ("offer", "answer").
struct SessionDescription
{
    QString sdp;
    QString type;
};
