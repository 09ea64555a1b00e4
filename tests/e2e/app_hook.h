#pragma once

#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTest>

namespace orvex::test {

// The test's side of the hook: one command socket from the program, and a secret store that
// outlives the program, so a restart finds the session token again.
class Hook final : public QObject
{
public:
    explicit Hook(const QString& name)
    {
        QLocalServer::removeServer(name);
        QLocalServer::removeServer(name + QStringLiteral("-secrets"));
        m_commands.listen(name);
        m_secrets.listen(name + QStringLiteral("-secrets"));
        connect(&m_commands, &QLocalServer::newConnection, this,
            [this] { m_program = m_commands.nextPendingConnection(); });
        connect(&m_secrets, &QLocalServer::newConnection, this, [this] {
            QLocalSocket* s = m_secrets.nextPendingConnection();
            connect(s, &QLocalSocket::readyRead, s, [this, s] {
                while (s->canReadLine())
                    s->write(answerSecret(QString::fromUtf8(s->readLine()).trimmed()).toUtf8() + '\n');
            });
        });
    }

    bool connected() const { return m_program && m_program->state() == QLocalSocket::ConnectedState; }
    void forgetProgram() { m_program = nullptr; }

    QString ask(const QString& command)
    {
        if (!m_program)
            return {};
        m_program->write(command.toUtf8() + '\n');
        QByteArray reply;
        const bool answered = QTest::qWaitFor(
            [&] {
                reply += m_program->readAll();
                return reply.contains('\n');
            },
            10000);
        if (!answered)
            return QStringLiteral("no answer");
        return QString::fromUtf8(reply).trimmed();
    }

    QHash<QString, QString> secrets;

private:
    QString answerSecret(const QString& line)
    {
        const QString op = line.section(QLatin1Char(' '), 0, 0);
        const QString key = line.section(QLatin1Char(' '), 1, 1);
        if (op == QLatin1String("get"))
            return secrets.contains(key) ? secrets.value(key) : QStringLiteral("-");
        if (op == QLatin1String("put"))
            secrets.insert(key, line.section(QLatin1Char(' '), 2, 2));
        else if (op == QLatin1String("del"))
            secrets.remove(key);
        return QStringLiteral("ok");
    }

    QLocalServer m_commands;
    QLocalServer m_secrets;
    QPointer<QLocalSocket> m_program;
};

} // namespace orvex::test
