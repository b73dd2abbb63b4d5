#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QMultiHash>
#include <QSet>
#include <functional>
#include <optional>
#include <stdexcept>

/// A failure of a subcommand: the message goes to stderr and the exit code is 1.
class CliError : public std::runtime_error {
public:
    explicit CliError(const QString &message) : std::runtime_error(message.toStdString()) { }
};

struct CliCommand {
    QString name;
    QString usage; ///< one line: arguments
    QString summary; ///< one line: what it does
    /// Runs with the arguments after the subcommand's name; returns the exit code.
    std::function<QCoro::Task<int>(QStringList)> run;
};

/// Registers a subcommand; used through VYX_CLI_COMMAND at file scope.
bool registerCliCommand(CliCommand command);
const QList<CliCommand> &cliCommands();

/// Small argument reader: positional values and "--name value" options.
class CliArgs {
public:
    explicit CliArgs(QStringList args, QStringList flags = {});
    /// The value of --name, or none; throws CliError when given without a value.
    std::optional<QString> option(const QString &name) const;
    QString required(const QString &name) const;
    /// All values of a repeatable option.
    QStringList options(const QString &name) const;
    bool flag(const QString &name) const;
    QStringList positional() const { return m_positional; }

private:
    QMultiHash<QString, QString> m_options;
    QSet<QString> m_flags;
    QStringList m_positional;
};

/// Writes a line to stdout (UTF-8).
void cliOut(const QString &line);
/// Writes a line to stderr (UTF-8).
void cliErr(const QString &line);
/// Reads all of stdin.
QByteArray cliReadStdin();

#define VYX_CLI_CONCAT2(a, b) a##b
#define VYX_CLI_CONCAT(a, b) VYX_CLI_CONCAT2(a, b)
#define VYX_CLI_COMMAND(...)                                                                                                     \
    static const bool VYX_CLI_CONCAT(vyxCliRegistered_, __LINE__) = registerCliCommand(CliCommand{__VA_ARGS__})
