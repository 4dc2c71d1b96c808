#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace calyra {

class CompositionRoot;
class CoverImageCache;

// What QML uses to show covers: the address of a cover, and the image source that loads it
// through the cover cache with the token of the moment. The first use installs the
// "image://cover" provider in the engine.
class CoverSources : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Covers)
    QML_SINGLETON
    /// Goes up whenever the token (or the services) change: sources built with it load again.
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged)

public:
    static CoverSources *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    ~CoverSources() override;

    [[nodiscard]] int generation() const { return m_generation; }

    // The cover's address from a cover file and a cover address as QML holds them: undefined or
    // null is absent, any text (even empty) is present. Empty when there is no cover.
    Q_INVOKABLE QString address(const QVariant &coverFile, const QVariant &coverUrl) const;
    // The same for a row of a track or album list model, where absence is known exactly.
    Q_INVOKABLE QString trackAddress(QObject *trackListModel, int row) const;
    Q_INVOKABLE QString albumAddress(QObject *albumListModel, int row) const;
    Q_INVOKABLE QString playlistAddress(QObject *playlistListModel, int row) const;
    // The source an Image loads `address` from, its corners rounded to `radius` at width `size`;
    // empty for no address. Pass `generation` so the binding runs again when it changes.
    Q_INVOKABLE QString imageSource(const QString &address, int generation, qreal radius, qreal size) const;

    // Null until the services exist.
    [[nodiscard]] CoverImageCache *cache();

Q_SIGNALS:
    void generationChanged();

private:
    explicit CoverSources(QObject *parent = nullptr);
    void rebuild();

    QPointer<CompositionRoot> m_root;
    CoverImageCache *m_cache = nullptr;
    int m_generation = 0;
};

} // namespace calyra
