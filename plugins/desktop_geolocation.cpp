/*
 * Gives positions from Qt Positioning's default source and translates its data and errors into the
 * application's own types. A call that needs a source makes its own, so what calls share is
 * m_last, the latest position currentPosition obtained. A single request turns whichever comes
 * first, a position, an error or a timer, into one signal its coroutine waits for. Continuous
 * updates hand their source to a subscription object instead, and destroying that object ends
 * them.
 */
#include "plugins/desktop_geolocation.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

#include <QCoro/QCoroSignal>

namespace orvex {

namespace {

const QString kUnavailable = QStringLiteral("unavailable");

std::unique_ptr<QGeoPositionInfoSource> makeSource()
{
    // Null when Qt finds no usable positioning plugin, so callers test the result before using it.
    std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
    if (source)
        source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    return source;
}

Position toPosition(const QGeoPositionInfo& info)
{
    Position p;
    p.latitude = info.coordinate().latitude();
    p.longitude = info.coordinate().longitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        p.accuracyMeters = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    p.timestamp = info.timestamp();
    return p;
}

PositionError toError(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return {PositionErrorKind::Denied, QStringLiteral("access to the position was denied")};
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return {PositionErrorKind::Timeout, QStringLiteral("no position arrived in time")};
    // The remaining errors, such as ClosedError and UnknownSourceError, are all reported as the
    // service being off.
    default:
        return {PositionErrorKind::ServiceOff, kUnavailable};
    }
}

// Turns the first answer of a source into one signal to wait for.
class FixRelay : public QObject
{
    Q_OBJECT
public:
    void finish(PositionFix value)
    {
        // Position, error and timer can each arrive here; the first one sets the result, and the
        // signal goes out once.
        if (fix)
            return;
        fix = std::move(value);
        emit finished();
    }
    std::optional<PositionFix> fix;

signals:
    void finished();
};

class SourceSubscription final : public PositionSubscription
{
public:
    explicit SourceSubscription(std::unique_ptr<QGeoPositionInfoSource> source) : m_source(std::move(source)) { }
    ~SourceSubscription() override
    {
        // Null when positionUpdates found no source to start.
        if (m_source)
            m_source->stopUpdates();
    }

private:
    std::unique_ptr<QGeoPositionInfoSource> m_source;
};

} // namespace

bool DesktopGeolocation::isServiceEnabled() const
{
    // True means that a source could be created, not that it will deliver a position.
    return makeSource() != nullptr;
}

// Qt 6.4 has no per-application location permission on the desktop.
LocationPermission DesktopGeolocation::checkPermission() const
{
    return LocationPermission::WhileInUse;
}

QCoro::Task<LocationPermission> DesktopGeolocation::requestPermission()
{
    co_return LocationPermission::WhileInUse;
}

QCoro::Task<PositionFix> DesktopGeolocation::currentPosition(std::chrono::milliseconds timeLimit)
{
    auto source = makeSource();
    if (!source)
        co_return PositionFix{std::nullopt, PositionError{PositionErrorKind::ServiceOff, kUnavailable}};

    QGeoPositionInfoSource* raw = source.get();
    // Declared after the source and used as context of the connections and the timer, so they end
    // with it before the source is destroyed.
    FixRelay relay;
    QObject::connect(raw, &QGeoPositionInfoSource::positionUpdated, &relay, [&relay](const QGeoPositionInfo& info) {
        relay.finish(PositionFix{toPosition(info), std::nullopt});
    });
    QObject::connect(raw, &QGeoPositionInfoSource::errorOccurred, &relay, [&relay](QGeoPositionInfoSource::Error e) {
        relay.finish(PositionFix{std::nullopt, toError(e)});
    });
    // Started from the event loop, after the wait below is in place; a source that answered inside
    // requestUpdate would otherwise signal before anyone listens.
    QTimer::singleShot(0, raw, [raw, timeLimit] { raw->requestUpdate(int(timeLimit.count())); });
    // A source is meant to answer a late request with a time-out error; one that stays silent
    // (a position service that is not running) must not keep the caller waiting for ever.
    QTimer::singleShot(timeLimit + std::chrono::seconds(1), &relay, [&relay] {
        // With a limit of 10 s this runs at 11 s, which lets the source's own time-out come first;
        // after an earlier answer it changes nothing.
        relay.finish(PositionFix{
            std::nullopt, PositionError{PositionErrorKind::Timeout, QStringLiteral("no position arrived in time")}});
    });
    co_await qCoro(&relay, &FixRelay::finished);
    std::optional<PositionFix> fix = relay.fix;
    // A failed request leaves the earlier position in place for lastKnownPosition.
    if (fix->position)
        m_last = fix->position;
    co_return *fix;
}

std::optional<Position> DesktopGeolocation::lastKnownPosition() const
{
    if (m_last)
        return m_last;
    if (auto source = makeSource()) {
        const QGeoPositionInfo info = source->lastKnownPosition();
        if (info.isValid())
            return toPosition(info);
    }
    return std::nullopt;
}

std::unique_ptr<PositionSubscription> DesktopGeolocation::positionUpdates(double distanceFilterMeters,
    std::function<void(const Position&)> onPosition, std::function<void(const PositionError&)> onError)
{
    auto source = makeSource();
    if (!source) {
        if (onError)
            onError({PositionErrorKind::ServiceOff, kUnavailable});
        // The caller gets a subscription object even without a source, after onError has already
        // run inside this call.
        return std::make_unique<SourceSubscription>(nullptr);
    }
    // Holds the last position passed on, not the last received. With a filter of 10 m, points 4 m
    // and 8 m away are dropped and one 12 m away is sent and becomes the new reference. The first
    // position passes because nothing is stored yet.
    auto lastSent = std::make_shared<std::optional<QGeoCoordinate>>();
    QObject::connect(source.get(), &QGeoPositionInfoSource::positionUpdated, source.get(),
        [onPosition, lastSent, distanceFilterMeters](const QGeoPositionInfo& info) {
            if (*lastSent && lastSent->value().distanceTo(info.coordinate()) < distanceFilterMeters)
                return;
            *lastSent = info.coordinate();
            if (onPosition)
                onPosition(toPosition(info));
        });
    QObject::connect(
        source.get(), &QGeoPositionInfoSource::errorOccurred, source.get(), [onError](QGeoPositionInfoSource::Error e) {
            if (onError)
                onError(toError(e));
        });
    source->startUpdates();
    return std::make_unique<SourceSubscription>(std::move(source));
}

} // namespace orvex

#include "desktop_geolocation.moc"
