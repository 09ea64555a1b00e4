#include "app/kit/initials_avatar.h"

#include "app/kit/app_fonts.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

QString nameInitial(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return u"?"_s;
    // One whole character, also beyond the basic plane.
    const qsizetype length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

InitialsAvatar::InitialsAvatar(const QString& name, qreal diameter, QWidget* parent) : QWidget(parent), m_name(name)
{
    const int d = int(std::round(diameter));
    setFixedSize(d, d);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString InitialsAvatar::initialsOf(const QString& name)
{
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return u"?"_s;
    QString out = nameInitial(words.first());
    if (words.size() > 1)
        out += nameInitial(words.last());
    return out;
}

void InitialsAvatar::paintEvent(QPaintEvent*)
{
    // A stable pair of colours per name, so the same account always looks the same.
    static const QList<std::pair<QColor, QColor>> kPairs = {
        {QColor(0x8B5CF6), QColor(0x6366F1)},
        {QColor(0x06B6D4), QColor(0x3B82F6)},
        {QColor(0x10B981), QColor(0x059669)},
        {QColor(0xF59E0B), QColor(0xEF4444)},
        {QColor(0xEC4899), QColor(0x8B5CF6)},
        {QColor(0x14B8A6), QColor(0x0EA5E9)},
    };
    const auto& pair = kPairs[int(qHash(m_name) % size_t(kPairs.size()))];
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, pair.first);
    g.setColorAt(1, pair.second);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r);
    p.setPen(Qt::white);
    p.setFont(appFont(r.width() * 0.36, 800));
    p.drawText(r, int(Qt::AlignCenter), initialsOf(m_name));
}

} // namespace orvex
