#pragma once

#include <QString>

#include <stdexcept>

namespace calyra {

// A source the engine could not load; the text is the engine's reason.
class AudioSourceError : public std::runtime_error
{
public:
    explicit AudioSourceError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// No audio output could be opened (no sound device, the sound server gone). Trying again or
// moving on to another file cannot help until the user starts playback anew.
class AudioOutputUnavailable : public AudioSourceError
{
public:
    using AudioSourceError::AudioSourceError;
};

// A load that a newer one replaced before it finished. It never becomes the current source.
class AudioLoadInterrupted : public std::runtime_error
{
public:
    explicit AudioLoadInterrupted(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// An operation that found the player in a state it cannot work from.
class AudioStateError : public std::logic_error
{
public:
    explicit AudioStateError(const QString &message)
        : std::logic_error(message.toStdString())
    {
    }
};

} // namespace calyra
