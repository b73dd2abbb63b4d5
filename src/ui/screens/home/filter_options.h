#pragma once

#include <QStringList>

/// The fixed genre and country names of the catalogue filter; flag i of
/// a flag list belongs to name i.
namespace FilterOptions {
const QStringList &genreNames(); ///< 15 names
const QStringList &countryNames(); ///< 70 names
} // namespace FilterOptions
