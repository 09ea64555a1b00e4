#pragma once

#include <QString>
#include <QWidget>

#include <utility>

namespace orvex {

// A SAS4 account key ("user@panel") as its username and panel: the text before the last "@" when
// that stands at the second character or later, else the whole key and no panel.
std::pair<QString, QString> splitSas4AccountKey(const QString& key);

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
