#include "this_user.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

// Linux: the user id, and the peer's credentials as the kernel gives them for a local socket.
QString thisUser::id() {
    return QString::number(geteuid());
}

bool thisUser::isPeerOf(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
        return false;
    }
    return peer.uid == geteuid();
}
