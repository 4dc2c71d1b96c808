#pragma once

#include "support/fake_response.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <functional>

namespace calyra::test {

// One client connection of the fake server: reads requests one after another, hands each to
// `dispatch` and writes its answer with back-pressure before reading the next.
class FakeConnection : public QObject
{
    Q_OBJECT
public:
    using Dispatch = std::function<FakeResponse(const RecordedRequest &)>;

    FakeConnection(QTcpSocket *socket, Dispatch dispatch, QObject *parent);

    void drop();

private:
    void onReadyRead();
    void processBuffer();
    bool takeRequest(RecordedRequest &request, bool &closeAfter);
    void respond(const FakeResponse &response, bool headOnly, bool closeAfter);
    void startWriting(const FakeResponse &response, bool headOnly, bool closeAfter);
    void pump();
    void finishResponse();
    void failRequest(int status);

    enum class After { NextRequest, Close, StaySilent };

    QPointer<QTcpSocket> m_socket;
    Dispatch m_dispatch;
    QByteArray m_buffer;
    bool m_busy = false;
    bool m_silent = false;
    QByteArray m_out;
    qsizetype m_outPos = 0;
    qsizetype m_outEnd = 0;
    After m_after = After::NextRequest;
};

} // namespace calyra::test
