#include "app/core/internet_probe.h"

#include "app/core/clock.h"

#include <QHostInfo>
#include <QPointer>

#include <QCoro/QCoroSignal>

using namespace std::chrono_literals;

namespace orvex {

QString probeHostName()
{
    // Answered by every public resolver; only the answer counts, no connection is made.
    return QStringLiteral("dns.google");
}

namespace {

// Carries the answer of one look-up out of QHostInfo's callback.
class LookupWaiter final : public QObject
{
    Q_OBJECT
public:
    void finish(bool ok)
    {
        if (m_done)
            return;
        m_done = true;
        emit done(ok);
    }

signals:
    void done(bool ok);

private:
    bool m_done = false;
};

} // namespace

QCoro::Task<bool> probeInternet()
{
    LookupWaiter waiter;
    QPointer<LookupWaiter> guard(&waiter);
    const int id = QHostInfo::lookupHost(probeHostName(), &waiter, [guard](const QHostInfo& info) {
        if (!guard)
            return;
        bool ok = false;
        for (const auto& address : info.addresses())
            ok = ok || !address.isNull();
        guard->finish(info.error() == QHostInfo::NoError && ok);
    });
    appClock().noteWait(4s);
    const auto result = co_await qCoro(&waiter, &LookupWaiter::done, appClock().realDuration(4s));
    QHostInfo::abortHostLookup(id);
    co_return result.value_or(false);
}

} // namespace orvex

#include "internet_probe.moc"
