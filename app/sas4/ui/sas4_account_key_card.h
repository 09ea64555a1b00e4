#pragma once

#include <QString>
#include <QWidget>

namespace orvex {

// The account key as a bordered box of a "Username" row and, when there is one, a "Panel" row,
// each an accent icon, a muted label and the value left to right, cut with "…" when too long.
class Sas4AccountKeyCard final : public QWidget
{
    Q_OBJECT
public:
    explicit Sas4AccountKeyCard(const QString& key = {}, QWidget* parent = nullptr);

    void setKey(const QString& key);
    QString username() const { return m_username; }
    QString panel() const { return m_panel; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {160, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_username;
    QString m_panel;
};

} // namespace orvex
