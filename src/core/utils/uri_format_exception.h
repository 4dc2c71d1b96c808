#pragma once

#include <QString>

#include <stdexcept>

namespace calyra {

// A text that had to be read as an absolute URI but is not one.
class UriFormatException : public std::runtime_error
{
public:
    explicit UriFormatException(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

} // namespace calyra
