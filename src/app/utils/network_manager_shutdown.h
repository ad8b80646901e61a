#pragma once

class QNetworkAccessManager;

// Deletes a network manager when the application quits. A manager runs its connections on a
// worker thread of its own; one that outlives the application object (the services that own
// them live for the whole run) can still be closing a TLS connection on that thread while the
// process tears down Qt's plug-in loaders at exit, and the process then crashes as it ends.
// Deleted at quit, the manager stops its thread while everything it uses still exists. Owners
// hold it through a QPointer, which the deletion clears.
void deleteNetworkManagerAtQuit(QNetworkAccessManager *manager);
