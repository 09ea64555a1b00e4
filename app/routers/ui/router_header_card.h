#pragma once

#include <QWidget>

namespace orvex {

// The picture of the current router's board with its CPU load and uptime along the bottom.
class RouterHeaderCard final : public QWidget
{
    Q_OBJECT
public:
    explicit RouterHeaderCard(QWidget* parent = nullptr);

    void setValues(const QString& boardName, const QString& cpuLoad, const QString& uptime);
    QString cpuText() const { return m_cpu; }
    QString uptimeText() const { return m_uptime; }
    bool showsStrip() const { return !m_cpu.isEmpty() || !m_uptime.isEmpty(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_board;
    QString m_cpu;
    QString m_uptime;
};

} // namespace orvex
