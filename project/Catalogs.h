// The catalog tables of "korvns.mdb", linked into the open working copy while it is open and unlinked
// before every compaction, so a project file never carries the links.
#pragma once

#include "platform/jet/jet.h"

#include <QStringList>

#include <array>

// The nine linked tables, in the order both procedures handle them.
const QStringList& CatalogTableNames();

// Links the nine tables into gProjectDB (a link, or a table, of that name that already exists
// stays as it is). False when one could not be linked, the first such table and the engine's
// reason in `why`: only the open file can refuse a link (a query of its own by that name, a
// trigger, a damaged list of links), a catalog missing beside the program cannot.
bool AttachCatalogTables();
// Removes the nine links from gProjectDB; the catalog itself is untouched.
void DetachCatalogTables();

// The same on any open database.
bool AttachCatalogTables(jet::Database db, QString* why = nullptr);
void DetachCatalogTables(jet::Database db);

// The cities catalog ("CITIES.MDB" beside the program) for a location written as "City, State": ID,
// StateID, CountryID and TimezoneID of the first catalog city whose name contains the text before the
// first comma, compared without regard to case. All four are 0 when the text has no comma or nothing
// before it (the catalog is then not opened), when no city matches, or when the catalog cannot be read.
std::array<int, 4> CatalogCityIds(const QString& locationName);
