#pragma once

#include <QList>
#include <QString>

// A kind of connection the platform reports; a report is a list of them.
enum class ConnectivityKind { bluetooth, wifi, ethernet, mobile, vpn, satellite, other, none };

// "bluetooth", "wifi", ... as the system writes them.
QString connectivityKindName(ConnectivityKind kind);
