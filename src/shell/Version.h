#pragma once
// Program version and version comparison.
#include <QString>
#include <string>

namespace kestrova {

// The program's version text (major.minor.release.build, e.g. "0.1.0.0"): the one source of it for the
// status bar, the log, the footers of written files, the about box and the version check.
std::string GetAppVersion();
// GetAppVersion as a QString.
QString AppVersionText();

// Compares dotted versions as tuples of integers ("6.0.10.0" is newer than "6.0.9.0"); missing parts
// count as 0 and a part that is not a number as 0. An empty text is older than any other.
// Returns <0, 0 or >0.
int CompareVersions(const QString& a, const QString& b);

}  // namespace kestrova
