#include "single_instance.h"

#include "handoff.h"
#include "this_user.h"

#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace {

// Generous: a running Tolvane answers as soon as its main thread is free.
constexpr int answerMs = 30000;
constexpr int lockMs = 30000;

SingleInstance::Launch deliver(QLocalSocket& socket, const Handoff& handoff) {
    socket.write(handoff.encode());
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(answerMs)) {
            return SingleInstance::Launch::unanswered;
        }
    }
    if (!socket.waitForReadyRead(answerMs) || socket.read(1) != "\1") {
        return SingleInstance::Launch::unanswered;
    }
    return SingleInstance::Launch::handedOff;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

QString SingleInstance::channelPath() {
    // Qt makes sure this folder belongs to the user and is closed to everyone else.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        return {};
    }
    return folder + "/tolvane-" + thisUser::id();
}

SingleInstance::Launch SingleInstance::start(const QStringList& paths, const QString& token) {
    const QString channel = channelPath();
    if (channel.isEmpty()) {
        return Launch::first;
    }
    // Launches take turns, so two at once never both become the running one. A lock whose
    // launcher is gone is stale at once; a live one is never taken.
    QLockFile turn(channel + ".lock");
    turn.setStaleLockTime(0);
    if (!turn.tryLock(lockMs)) {
        return Launch::first;
    }

    QLocalSocket socket;
    socket.connectToServer(channel);
    if (socket.waitForConnected(answerMs)) {
        return deliver(socket, {token, paths});
    }
    const auto error = socket.error();
    if (error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError) {
        return Launch::first;
    }
    // Nobody listens: what is left is from a Tolvane that is gone.
    QLocalServer::removeServer(channel);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(channel)) {
        connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accepted);
    }
    return Launch::first;
}

void SingleInstance::stop() {
    server_.close();
}

void SingleInstance::accepted() {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!thisUser::isPeerOf(peer->socketDescriptor())) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        connect(peer, &QLocalSocket::readyRead, this, [this, peer, buffer] {
            *buffer += peer->readAll();
            bool broken = false;
            const auto handoff = Handoff::take(*buffer, broken);
            if (broken) {
                peer->abort();
                peer->deleteLater();
                return;
            }
            if (!handoff) {
                return;
            }
            peer->write("\1");
            peer->disconnectFromServer();
            emit received(handoff->paths, handoff->token);
        });
    }
}
