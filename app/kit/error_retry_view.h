#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;

namespace orvex {

// The filled "retry" button of error states: refresh icon and the "retry" text on the accent.
class RetryButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit RetryButton(qreal iconSize = 18, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_iconSize;
};

// The centred error state of a list screen: icon, the screen's message and a retry button that
// runs the screen's load again.
class ErrorRetryView final : public QWidget
{
    Q_OBJECT
public:
    // The router settings screen shows a smaller, tighter copy than the monitored devices list.
    enum class Look { compact, roomy };

    explicit ErrorRetryView(const QString& message = {}, std::function<void()> onRetry = {}, Look look = Look::compact,
        QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    void setOnRetry(std::function<void()> onRetry) { m_onRetry = std::move(onRetry); }
    RetryButton* retryButton() const { return m_button; }

private:
    QLabel* m_message;
    RetryButton* m_button;
    std::function<void()> m_onRetry;
};

} // namespace orvex
