#pragma once

#include <QString>

/// Trims text and restores the double slash of an "https:/host" or
/// "http:/host" address that lost one. Other schemes, and upper-case ones,
/// are only trimmed.
QString normalizeHttpUrl(const QString &text);
