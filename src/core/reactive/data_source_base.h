#pragma once

#include <QObject>
#include <QString>

#include <exception>

namespace calyra {

// What QML and signal connections see of any data source, whatever its value type.
class DataSourceBase : public QObject
{
    Q_OBJECT
    /// True while a load runs (also while a previous value or error is still shown).
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    /// True when a value is held (possibly from before a reload that is running).
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY stateChanged)
    /// True when the last completed load failed (and no newer value replaced it).
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    /// The failure's text form, empty without one.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    using QObject::QObject;

    [[nodiscard]] virtual bool loading() const = 0;
    [[nodiscard]] virtual bool hasValue() const = 0;
    [[nodiscard]] virtual bool hasError() const = 0;
    [[nodiscard]] virtual std::exception_ptr errorPointer() const = 0;
    [[nodiscard]] QString errorText() const;

    // Loads again; the current value or error stays readable meanwhile.
    Q_INVOKABLE virtual void invalidate() = 0;

Q_SIGNALS:
    void stateChanged();
};

// Completion of loads, shared with awaiting refresh() calls so that they can tell a disposed
// source without touching it.
class LoadProgress : public QObject
{
    Q_OBJECT
public:
    quint64 completed = 0;
    bool disposed = false;
Q_SIGNALS:
    void changed();
};

// The text form of a failure held by a data source or a controller.
[[nodiscard]] QString errorTextOf(const std::exception_ptr &error);

} // namespace calyra
