#pragma once

// Marks what the app library exports: the classes and functions the host program and the
// plug-ins use. The app's code is compiled with hidden visibility, so everything else stays
// inside the library (and out of its dynamic symbol table). A class used across the boundary
// with qobject_cast, dynamic_cast or a catch clause is marked whole, for its meta-object and
// type information.
#define KALVORO_EXPORT __attribute__((visibility("default")))
