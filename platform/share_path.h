#pragma once

#include <QString>

namespace velkoran {

// The system reaches its station folders through a Windows share, "\\server\share\rest". Here
// every share maps to one local folder, the share root, whose default is the program folder
// (the system already takes the program folder to be that share). The share text itself stays
// as the system writes it for whoever passes it on, such as the print program's command line.

bool isSharePath(const QString& path);

// The local file of a share path: the share root followed by the rest, with "/" between the
// parts and each part matched regardless of case against what exists. A rest that climbs
// above the share with ".." names no file and gives an empty text, as does a text that is not
// a share path.
QString localPathOfShare(const QString& sharePath);

QString shareRoot();

// Sets the share root; an empty text goes back to the program folder.
void setShareRoot(const QString& folder);

}  // namespace velkoran
