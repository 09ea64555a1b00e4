#pragma once

#include <QPointer>
#include <QWidget>

namespace orvex {

class CircularSpinner;
class EarthlinkSessionPart;
class ElNoticeBox;
class ElTextButton;

// The strip above the EarthLink shell's tabs while the session notice is set: amber with "Try
// again" and "Sign in", red with "Sign in" alone when the saved password was refused. Takes no
// space without a notice.
class ElSessionNoticeBanner final : public QWidget
{
    Q_OBJECT
public:
    explicit ElSessionNoticeBanner(EarthlinkSessionPart& part, QWidget* parent = nullptr);

    void retry();
    bool isRetrying() const { return m_retrying; }
    // For tests and pictures.
    QString text() const;
    bool offersRetry() const;
    bool isRed() const;
    ElTextButton* retryButton() const { return m_retry; }
    ElTextButton* signInButton() const { return m_signIn; }

signals:
    void retried();

private:
    void refresh();

    QPointer<EarthlinkSessionPart> m_part;
    ElNoticeBox* m_box;
    ElTextButton* m_retry;
    CircularSpinner* m_spinner;
    ElTextButton* m_signIn;
    bool m_retrying = false;
};

} // namespace orvex
