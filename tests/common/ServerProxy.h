#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// The network between the program and the test server, in the test's hands: it listens on a
// socket of its own and forwards every byte both ways between each client and the server,
// until told to go silent (nothing is forwarded any more, as a link that stopped answering;
// the bytes wait), to cut every connection (as a server restart does), or to cut a connection
// when the client sends a text, the text delivered (a commit whose answer never comes back) or
// not (a commit lost on its way). The server is
// the one a URI with "host=<socket folder>&port=<n>" names (scripts/with-postgres.sh).
class ServerProxy {
public:
    explicit ServerProxy(const QString& serverUri);
    ~ServerProxy();
    ServerProxy(const ServerProxy&) = delete;
    ServerProxy& operator=(const ServerProxy&) = delete;

    // False when it cannot listen (the reason in error()).
    bool isListening() const;
    QString error() const;
    // The URI, through the proxy, of what `serverUri` names.
    QString through(const QString& serverUri) const;

    void setSilent(bool silent);
    void cutAll();
    // Once: the connection whose client sends `text` is cut, once what the client sent with it
    // went to the server (`delivered`) or without sending it on.
    void cutWhenClientSends(const QByteArray& text, bool delivered);
    // Connections made through the proxy so far.
    int connectionsMade() const;

private:
    struct Loop;
    std::unique_ptr<Loop> m_loop;
};
