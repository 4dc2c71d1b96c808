/*
 * Generates placeholder lyrics from a fixed pool of verse lines. A QRandomGenerator seeded by the
 * caller picks both the lines and the timings, so the same seed always gives the same text.
 * syncedLyrics writes three tag lines followed by timed verses, and plainLyrics writes three
 * untimed stanzas.
 */
#include "demo_lyrics.h"

#include <QRandomGenerator>
#include <QStringList>

namespace calyra::demo {

namespace {

const QStringList &verses()
{
    static const QStringList lines{
        QStringLiteral("La nuit s'allume au bord du ciel"), QStringLiteral("On marche encore sans savoir où"),
        QStringLiteral("Les ondes dansent sur la ville"),   QStringLiteral("Je garde un peu de ta lumière"),
        QStringLiteral("Le vent efface nos empreintes"),    QStringLiteral("Tout recommence au point du jour"),
        QStringLiteral("Un écho passe entre les murs"),     QStringLiteral("Et la mer répond doucement"),
        QStringLiteral("Nos voix se mêlent au silence"),    QStringLiteral("Il reste un feu sous la glace"),
        QStringLiteral("Le temps se plie comme une carte"), QStringLiteral("On compte les étoiles éteintes"),
        QStringLiteral("Le monde tourne un peu plus lent"), QStringLiteral("Rien ne presse, rien ne manque"),
    };
    return lines;
}

// For 83450 ms this gives "[01:23.45]": whole minutes, then the seconds within the minute, then
// hundredths.
QString timeTag(qint64 ms)
{
    return QStringLiteral("[%1:%2.%3]")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 10) % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QString syncedLyrics(const QString &title, const QString &artist, qint64 durationMs, quint32 seed)
{
    QRandomGenerator random(seed);
    QStringList out{QStringLiteral("[ti:%1]").arg(title), QStringLiteral("[ar:%1]").arg(artist),
                    QStringLiteral("[length:%1]").arg(timeTag(durationMs).mid(1, 8))};
    const auto &pool = verses();
    // The first verse lands between 2000 and 3499 ms, and each later one follows 3500 to 5999 ms
    // after the previous. No verse starts in the last 3 s, so a track of 5000 ms or less gets only
    // the tag lines.
    qint64 at = 2000 + random.bounded(1500);
    int stanzaLine = 0;
    while (at < durationMs - 3000) {
        out.append(timeTag(at) + pool[random.bounded(static_cast<int>(pool.size()))]);
        at += 3500 + random.bounded(2500);
        // After every fourth verse, a bare time tag plus an extra 5 s leave a gap.
        if (++stanzaLine == 4) {
            stanzaLine = 0;
            out.append(timeTag(at)); // an empty tag marks the instrumental break
            at += 5000;
        }
    }
    return out.join(QLatin1Char('\n'));
}

QString plainLyrics(quint32 seed)
{
    QRandomGenerator random(seed);
    const auto &pool = verses();
    QStringList out;
    for (int stanza = 0; stanza < 3; ++stanza) {
        for (int line = 0; line < 4; ++line)
            out.append(pool[random.bounded(static_cast<int>(pool.size()))]);
        out.append(QString());
    }
    // trimmed removes the newline left by the final empty entry, so stanzas are separated by one
    // blank line and none follows the last stanza.
    return out.join(QLatin1Char('\n')).trimmed();
}

} // namespace calyra::demo
