#pragma once

#include <QWidget>

namespace orvex {

// The small product title: "Orvex Pro", or "Orvex Pro · " + a suffix (the version on the sign-in
// screen). Always left to right, in the Arabic interface too.
class ProductTitleLabel final : public QWidget
{
    Q_OBJECT
public:
    explicit ProductTitleLabel(const QString& suffix = {}, QWidget* parent = nullptr);

    void setSuffix(const QString& suffix);
    QString text() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_suffix;
};

} // namespace orvex
