#pragma once

// Connects the kit's hooks to the pages and services above them: the footers' update check
// and dialogs, the in-app web view for the association's pages, the viewer of saved files, the
// video call page, and the app root that takes a signed-in member and signs the member out. The
// host, the tests and the gallery install it once, before the first page is built.
namespace AppWiring {
void install();
}
