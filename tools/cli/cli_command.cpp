#include "cli_command.h"

#include <QFile>
#include <QSet>
#include <cstdio>

namespace {
QList<CliCommand> &registry()
{
    // Created on first use, so a registration that runs during static initialisation of another
    // source file finds a constructed list.
    static QList<CliCommand> commands;
    return commands;
}
} // namespace

bool registerCliCommand(CliCommand command)
{
    registry().append(std::move(command));
    return true;
}

const QList<CliCommand> &cliCommands()
{
    return registry();
}

CliArgs::CliArgs(QStringList args, QStringList flags)
{
    const QSet<QString> flagNames(flags.begin(), flags.end());
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // A bare "--" fails the size test and counts as positional.
        if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            const QString name = a.mid(2);
            if (flagNames.contains(name)) {
                m_flags.insert(name);
                continue;
            }
            if (i + 1 >= args.size())
                throw CliError(QStringLiteral("option %1 needs a value").arg(a));
            // The next argument is taken whatever it looks like: "--speed -5" stores "-5".
            m_options.insert(name, args.at(++i));
        } else {
            m_positional << a;
        }
    }
}

std::optional<QString> CliArgs::option(const QString &name) const
{
    // values() lists the newest first, so "--to a --to b" yields "b".
    const auto values = m_options.values(name);
    if (values.isEmpty())
        return std::nullopt;
    return values.first();
}

QString CliArgs::required(const QString &name) const
{
    const auto v = option(name);
    if (!v)
        throw CliError(QStringLiteral("missing option --%1").arg(name));
    return *v;
}

QStringList CliArgs::options(const QString &name) const
{
    QStringList values = m_options.values(name);
    std::reverse(values.begin(), values.end()); // QMultiHash keeps the newest first
    return values;
}

bool CliArgs::flag(const QString &name) const
{
    return m_flags.contains(name);
}

void cliOut(const QString &line)
{
    const QByteArray b = line.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, b.size(), stdout);
    // Flushed per line, because output to a pipe is otherwise held back in a buffer.
    std::fflush(stdout);
}

void cliErr(const QString &line)
{
    const QByteArray b = line.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, b.size(), stderr);
    std::fflush(stderr);
}

QByteArray cliReadStdin()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw CliError(QStringLiteral("cannot read standard input"));
    return in.readAll();
}
