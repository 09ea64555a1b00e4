#pragma once

// Where a page has nothing to list: a large muted icon (the kit's `IconLabel`) above a grey,
// centred text, with room above and below.

#include "app/kit/icons.h"

#include <QWidget>

class QLabel;

namespace orvex {

class IconTextNotice final : public QWidget
{
    Q_OBJECT
public:
    IconTextNotice(Icon icon, const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

private:
    void recolour();

    IconLabel* m_icon;
    QLabel* m_text;
};

} // namespace orvex
