// The catalog tables of "korvns.mdb", linked into the open working copy while it is open and unlinked
// before every compaction, so a project file never carries the links.
#pragma once

#include "platform/jet/jet.h"

#include <QStringList>

// The nine linked tables, in the order both procedures handle them.
const QStringList& CatalogTableNames();

// Links the nine tables into gProjectDB (a link that already exists stays as it is).
void AttachCatalogTables();
// Removes the nine links from gProjectDB; the catalog itself is untouched.
void DetachCatalogTables();

// The same on any open database.
void AttachCatalogTables(jet::Database db);
void DetachCatalogTables(jet::Database db);
