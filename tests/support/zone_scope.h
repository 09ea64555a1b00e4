#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace orvex::test {

// A time zone for the length of a test; the program's conversions read TZ each time.
class ZoneScope
{
public:
    explicit ZoneScope(const QByteArray& zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace orvex::test
