#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

namespace calyra {

class CalyraAudioHandler;
class PlaybackRepository;
class Player;
class SessionState;

// Resumes, when a session begins, the playback the server remembers for the account: at start-up
// with a stored token, or at every completed sign-in (also one that replaces a stored token). A
// token refresh is not a new session and resumes nothing.
// Every failure is swallowed; nothing is shown to the user.
class SessionResume : public QObject
{
    Q_OBJECT

public:
    SessionResume(SessionState &session, CalyraAudioHandler &handler, Player &player, PlaybackRepository &playback,
                  QObject *parent = nullptr);

Q_SIGNALS:
    // A resume task ended, whether it resumed, found nothing to do or failed.
    void resumeFinished();

private:
    void scheduleResume();
    QCoro::Task<> resume();
    QCoro::Task<> resumeSteps();

    SessionState &m_session;
    CalyraAudioHandler &m_handler;
    Player &m_player;
    PlaybackRepository &m_playback;
};

} // namespace calyra
