#pragma once

#include <QString>
#include <QtGlobal>

// Who runs this process, as the single-instance channel needs to know it.
namespace thisUser {

// A name for the user, unique on this computer.
QString id();

// The peer on the other end of the connected local socket `descriptor` runs as this user.
bool isPeerOf(qintptr descriptor);

}  // namespace thisUser
