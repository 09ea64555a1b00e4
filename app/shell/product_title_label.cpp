#include "app/shell/product_title_label.h"

#include "app/kit/app_fonts.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QFont titleFont()
{
    return appFont(10.5, 700); // the same unit as every other size of the app
}

} // namespace

ProductTitleLabel::ProductTitleLabel(const QString& suffix, QWidget* parent) : QWidget(parent), m_suffix(suffix)
{
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ProductTitleLabel::setSuffix(const QString& suffix)
{
    if (suffix == m_suffix)
        return;
    m_suffix = suffix;
    updateGeometry();
    update();
}

QString ProductTitleLabel::text() const
{
    return m_suffix.isEmpty() ? u"Orvex Pro"_s : u"Orvex Pro · "_s + m_suffix;
}

QSize ProductTitleLabel::sizeHint() const
{
    const QFontMetricsF fm(titleFont());
    return QSize(qCeil(fm.horizontalAdvance(text())) + 4, qCeil(fm.height()) + 4);
}

void ProductTitleLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(titleFont());
    p.setPen(QColor(0x71, 0x71, 0x7A));
    // Latin text with a middle dot: force left to right so the version never flips in Arabic.
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(Qt::LeftToRight);
    p.drawText(QRectF(rect()), text(), option);
}

} // namespace orvex
